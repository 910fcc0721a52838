// The host events a temperature alarm notification can give, one row per alarm kind and state.
#pragma once

#include <string>
#include <vector>

namespace nx::vms_server_plugins::analytics::thermal {

static const std::string kTheralDiffWarnEventType = "thermal.temperature_diff_warn";
static const std::string kTheralDiffEventType = "thermal.temperature_diff";
static const std::string kTheralThresholdWarnEventType = "thermal.threshold_warn";
static const std::string kTheralThresholdEventType = "thermal.threshold";
static const std::string kTheralSectionWarnEventType = "thermal.section_warn";
static const std::string kTheralSectionEventType = "thermal.section";
static const std::string kTheralRiseWarnEventType = "thermal.temperature_rise_warn";
static const std::string kTheralRiseEventType = "thermal.temperature_rise";

enum class EventIsActive
{
    active = 0,
    inactive = 1,
};

struct EventDescriptor
{
    EventDescriptor(std::string typeId, std::string caption, std::string description,
        EventIsActive isActive, std::string key);

    std::string typeId;
    std::string caption;
    std::string description;
    std::string key;
    EventIsActive isActive;
};

/** Row 2i: event index i with the alarm on; row 2i+1: the same alarm off. */
extern const std::vector<EventDescriptor> kEventsToFire;

} // namespace nx::vms_server_plugins::analytics::thermal
