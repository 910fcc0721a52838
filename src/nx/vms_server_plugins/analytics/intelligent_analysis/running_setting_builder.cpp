/*
 * Describes the running rule to AreaRuleBuilder and adds no behaviour of its own, so requests and
 * notifications are handled by the base class from the values set here.
 */
#include "running_setting_builder.h"

#include <utility>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/log.h>

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

namespace {

const std::string kAlarmOutRegularSettingsModel1 = makeAlarmOutModel(RunningKey, 1);
const std::string kAlarmOutRegularSettingsModel2 = makeAlarmOutModel(RunningKey, 2);

RuleDescription runningRule()
{
    RuleDescription rule;
    rule.className = "runningSettingsBuilder";
    rule.logPrefix = logPrefixOf(__FILE__);
    rule.key = RunningKey;
    rule.displayName = "Running Detection";
    rule.eventType = kRunningEventType;
    rule.reportSwitchId = kRunningEventEnable;
    rule.paramType = "runningDetectParam";
    rule.topic = kRunningTopic;
    // The base class is told here which data item carries the state, as this class has no
    // onDataItem() of its own.
    rule.stateItem = kXmlNodeValueIsRunning;
    rule.alarmOutModel1 = kAlarmOutRegularSettingsModel1;
    rule.alarmOutModel2 = kAlarmOutRegularSettingsModel2;
    // The local description is moved, not copied, and must not be read after this call.
    return behaviourRule(std::move(rule));
}

} // namespace

runningSettingsBuilder::runningSettingsBuilder(): AreaRuleBuilder(runningRule())
{
}

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
