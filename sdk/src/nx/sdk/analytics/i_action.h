/*
 * Declares what an engine receives when it is asked to run an action, and the struct it answers
 * with. Public inline getters wrap protected virtual ones: ids come back through an out-parameter,
 * objects through a raw pointer that is put into a Ptr. IEngine0::executeAction() takes this
 * interface and returns the nested struct inside a Result.
 */
#pragma once

#include <cstdint>

#include <nx/sdk/analytics/i_object_track_info.h>
#include <nx/sdk/i_string.h>
#include <nx/sdk/i_string_map.h>
#include <nx/sdk/interface.h>
#include <nx/sdk/uuid.h>

namespace nx::sdk::analytics {

/** The user triggered one of the engine's actions on an object track. */
class IAction: public Interface<IAction>
{
public:
    static auto interfaceId() { return makeId("nx::sdk::analytics::IAction"); }

    /** What an executed action answers; either text may stay null. */
    struct Result
    {
        Ptr<IString> actionUrl;
        Ptr<IString> messageToUser;
        bool useProxy = false;
        bool useDeviceCredentials = false;
    };

    virtual const char* actionId() const = 0;

    Uuid objectTrackId() const
    {
        Uuid value;
        getObjectTrackId(&value);
        return value;
    }

    Uuid deviceId() const
    {
        Uuid value;
        getDeviceId(&value);
        return value;
    }

    Ptr<IObjectTrackInfo> objectTrackInfo() const { return Ptr(getObjectTrackInfo()); }

    Ptr<const IStringMap> params() const { return Ptr(getParams()); }

protected:
    virtual void getObjectTrackId(Uuid* outValue) const = 0;
    virtual void getDeviceId(Uuid* outValue) const = 0;
    virtual IObjectTrackInfo* getObjectTrackInfo() const = 0;

public:
    // Placed between two protected groups because virtual methods take their table slots in
    // declaration order; regrouping by access would shift slots and break binaries already built
    // against this id.
    virtual int64_t timestampUs() const = 0;

protected:
    virtual const IStringMap* getParams() const = 0;
};
using IAction0 = IAction;

} // namespace nx::sdk::analytics
