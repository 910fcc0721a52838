/*
 * Builds the fixed table that maps an alarm kind and its state to the event shown by the host. A
 * row's position is its meaning: the order of the addAlarm calls gives the event index, and each
 * call adds the active row before the inactive one, so index 3 owns rows 6 and 7.
 */
#include "event_descriptor.h"

#include <utility>

namespace nx::vms_server_plugins::analytics::thermal {

EventDescriptor::EventDescriptor(std::string typeId, std::string caption,
    std::string description, EventIsActive isActive, std::string key):
    typeId(std::move(typeId)),
    caption(std::move(caption)),
    description(std::move(description)),
    key(std::move(key)),
    isActive(isActive)
{
}

namespace {

/** The two rows of one alarm kind: its name followed by ":STARTED" and by ":FINISHED". */
void addAlarm(std::vector<EventDescriptor>& rows, const std::string& typeId, const std::string& name)
{
    rows.emplace_back(typeId, name + ":STARTED", "", EventIsActive::active, "");
    rows.emplace_back(typeId, name + ":FINISHED", "", EventIsActive::inactive, "");
}

std::vector<EventDescriptor> makeEventsToFire()
{
    std::vector<EventDescriptor> rows;
    addAlarm(rows, kTheralDiffWarnEventType, "Temperature Diff Warning");
    addAlarm(rows, kTheralDiffEventType, "Temperature Diff Alarm");
    // "Threshould" is how the host's users have always seen these captions.
    addAlarm(rows, kTheralThresholdWarnEventType, "Threshould Warning");
    addAlarm(rows, kTheralThresholdEventType, "Threshould Alarm");
    // Takes index 4, which no topic yields; without these two rows the later alarms would shift to
    // wrong indexes.
    addAlarm(rows, kTheralSectionWarnEventType, "Section Warning");
    addAlarm(rows, kTheralSectionEventType, "Section Alarm");
    addAlarm(rows, kTheralRiseWarnEventType, "Temperature Rise Warning");
    addAlarm(rows, kTheralRiseEventType, "Temperature Rise Alarm");
    return rows;
}

} // namespace

// The type id constants are static in the included header, so this file's copies are constructed
// before the table reads them.
const std::vector<EventDescriptor> kEventsToFire = makeEventsToFire();

} // namespace nx::vms_server_plugins::analytics::thermal
