#pragma once

#include <nx/sdk/interface.h>

namespace nx::sdk {

/** The device as the host knows it; every text is owned by the object and never null. */
class IDeviceInfo: public Interface<IDeviceInfo>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::IDeviceInfo"); }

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

    /** Zero-based. */
    virtual int channelNumber() const = 0;
};
using IDeviceInfo0 = IDeviceInfo;

} // namespace nx::sdk
