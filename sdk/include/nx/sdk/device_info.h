/*
 * Holds a camera's identity, address and credentials as the host passes them to engines and
 * agents. DeviceInfo is filled through its setters, then handed on as a const IDeviceInfo, which
 * has getters only. The text getters return pointers into the object's own strings, so the
 * receiver must hold a reference for as long as it uses them.
 */
#pragma once

#include <string>

#include <nx/sdk/ref_countable.h>

namespace nx::sdk {

/** What the host knows of one camera. */
class IDeviceInfo: public IRefCountable
{
public:
    virtual const char* id() const = 0;
    virtual const char* vendor() const = 0;
    virtual const char* model() const = 0;
    virtual const char* firmware() const = 0;
    virtual const char* name() const = 0;
    virtual const char* url() const = 0;
    virtual const char* login() const = 0;
    virtual const char* password() const = 0;
    virtual const char* sharedId() const = 0;
    virtual const char* logicalId() const = 0;
    virtual int channelNumber() const = 0;
};

// A text that was not set reads as empty, not as null, so callers of this class can compare or
// copy the result directly.
class DeviceInfo: public RefCountable<IDeviceInfo>
{
public:
    const char* id() const override { return m_id.c_str(); }
    const char* vendor() const override { return m_vendor.c_str(); }
    const char* model() const override { return m_model.c_str(); }
    const char* firmware() const override { return m_firmware.c_str(); }
    const char* name() const override { return m_name.c_str(); }
    const char* url() const override { return m_url.c_str(); }
    const char* login() const override { return m_login.c_str(); }
    const char* password() const override { return m_password.c_str(); }
    const char* sharedId() const override { return m_sharedId.c_str(); }
    const char* logicalId() const override { return m_logicalId.c_str(); }
    int channelNumber() const override { return m_channelNumber; }

    // Each text setter replaces its string, which may free the old text: a pointer taken from the
    // matching getter before the call must not be used after it.
    void setId(std::string value) { m_id = std::move(value); }
    void setVendor(std::string value) { m_vendor = std::move(value); }
    void setModel(std::string value) { m_model = std::move(value); }
    void setFirmware(std::string value) { m_firmware = std::move(value); }
    void setName(std::string value) { m_name = std::move(value); }
    void setUrl(std::string value) { m_url = std::move(value); }
    void setLogin(std::string value) { m_login = std::move(value); }
    void setPassword(std::string value) { m_password = std::move(value); }
    void setSharedId(std::string value) { m_sharedId = std::move(value); }
    void setLogicalId(std::string value) { m_logicalId = std::move(value); }
    void setChannelNumber(int value) { m_channelNumber = value; }

private:
    std::string m_id;
    std::string m_vendor;
    std::string m_model;
    std::string m_firmware;
    std::string m_name;
    std::string m_url;
    std::string m_login;
    std::string m_password;
    std::string m_sharedId;
    std::string m_logicalId;
    // Reads as 0 until set, which cannot be told apart from a channel numbered 0.
    int m_channelNumber = 0;
};

} // namespace nx::sdk
