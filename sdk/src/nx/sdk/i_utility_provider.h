/*
 * Lets a plugin call back into the host for time, directories, version, identifiers and HTTP
 * requests. The interface grew as a chain in which each class derives from the one before, adds
 * its own virtuals and has its own id. A plugin queries for the link it needs and gets null from a
 * host that implements only older ones. Public wrappers turn raw pointers of the protected
 * virtuals into owned C++ values.
 */
#pragma once

#include <cstdint>
#include <string>

#include <nx/sdk/i_string.h>
#include <nx/sdk/interface.h>
#include <nx/sdk/result.h>

namespace nx::sdk {

/** Services the host offers to a plugin. */
class IUtilityProvider0: public Interface<IUtilityProvider0>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::IUtilityProvider"); }

    virtual int64_t vmsSystemTimeSinceEpochMs() const = 0;

    /** @return Empty when the host names no home directory. */
    std::string homeDir() const
    {
        // The Ptr adopts the returned reference and releases it on leaving the function, so the
        // text has to be copied into the std::string before that.
        const Ptr<const IString> text(getHomeDir());
        return (text && text->str()) ? text->str() : "";
    }

protected:
    virtual const IString* getHomeDir() const = 0;
};

// New virtuals belong in a new link: adding or reordering them in an existing one would shift the
// slots that built binaries call.
class IUtilityProvider1: public Interface<IUtilityProvider1, IUtilityProvider0>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::IUtilityProvider1"); }

    std::string serverSdkVersion() const
    {
        const Ptr<const IString> text(getServerSdkVersion());
        return (text && text->str()) ? text->str() : "";
    }

protected:
    virtual const IString* getServerSdkVersion() const = 0;
};

class IUtilityProvider2: public Interface<IUtilityProvider2, IUtilityProvider1>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::IUtilityProvider2"); }

    // A plain pointer rather than a counted object, so the caller has no reference to release.
    virtual const char* serverId() const = 0;
};

class IUtilityProvider3: public Interface<IUtilityProvider3, IUtilityProvider2>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::IUtilityProvider3"); }

    /** @return One reference. */
    virtual IString* cloudSystemId() const = 0;

    /** @return One reference. */
    virtual IString* cloudAuthKey() const = 0;
};

class IUtilityProvider: public Interface<IUtilityProvider, IUtilityProvider3>
{
public:
    // The unnumbered name stands for the newest link, whose id ends in 4; adding a fifth link
    // means moving this name and keeping this id on a numbered class.
    static auto interfaceId() { return makeId("nx::sdk::IUtilityProvider4"); }

    enum class HttpDomainName: int
    {
        cloud,
        vms,
    };

    /** Receives the answer of an asynchronous request. */
    class IHttpRequestCompletionHandler:
        public nx::sdk::Interface<IHttpRequestCompletionHandler>
    {
    public:
        static auto interfaceId() { return makeId("nx::sdk::IHttpRequestCompletionHandler"); }

        virtual void execute(Result<IString*> response) = 0;
    };
    using IHttpRequestCompletionHandler0 = IHttpRequestCompletionHandler;

    void sendHttpRequest(
        HttpDomainName requestDomainName,
        const char* url,
        const char* httpMethod,
        const char* mimeType,
        const char* requestBody,
        Ptr<IHttpRequestCompletionHandler> callback) const
    {
        // The handler is only lent here: the callback parameter drops its reference when this
        // wrapper returns, so an implementation that answers later must add its own.
        doSendHttpRequest(requestDomainName, url, httpMethod, mimeType, requestBody,
            callback.get());
    }

protected:
    virtual void doSendHttpRequest(
        HttpDomainName requestDomainName,
        const char* url,
        const char* httpMethod,
        const char* mimeType,
        const char* requestBody,
        IHttpRequestCompletionHandler* callback) const = 0;
};
using IUtilityProvider4 = IUtilityProvider;

} // namespace nx::sdk
