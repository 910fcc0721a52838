/*
 * Describes the people limit rule to AreaRuleBuilder, which does the work. quelenRule() fills in
 * the values special to this rule and passes them through behaviourRule() before the constructor
 * hands them to the base class. The only behaviour added here is a log line when the base class's
 * parameter request fails.
 */
#include "quelen_setting_builder.h"

#include <utility>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/log.h>

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

namespace {

const std::string kAlarmOutRegularSettingsModel1 = makeAlarmOutModel(QueLenKey, 1);
const std::string kAlarmOutRegularSettingsModel2 = makeAlarmOutModel(QueLenKey, 2);

RuleDescription quelenRule()
{
    RuleDescription rule;
    rule.className = "quelenSettingsBuilder";
    rule.logPrefix = logPrefixOf(__FILE__);
    rule.key = QueLenKey;
    rule.displayName = "Area People Limit";
    rule.eventType = kQuelenEventType;
    rule.reportSwitchId = kQueLenEventEnable;
    rule.paramType = "queLenDetectParam";
    rule.topic = kQuelenTopic;
    rule.stateItem = kXmlNodeValueIsOverLimit;
    rule.alarmOutModel1 = kAlarmOutRegularSettingsModel1;
    rule.alarmOutModel2 = kAlarmOutRegularSettingsModel2;
    rule.captionPrefix = QueLenAlarmKey;
    return behaviourRule(std::move(rule));
}

} // namespace

quelenSettingsBuilder::quelenSettingsBuilder(): AreaRuleBuilder(quelenRule())
{
}

int quelenSettingsBuilder::postGetReqCommand(std::string& err)
{
    // The base call must come first, because the test below reads `supported` after the request.
    // With a nonzero result and `supported` false nothing is logged here.
    const int result = AreaRuleBuilder::postGetReqCommand(err);
    // A refused answer takes the rule away; one that never came is worth a line of its own.
    if (result != 0 && supported)
        PLUGIN_LOG << "postGetReqCommand Fail nRet:" << result;
    // The caller gets the base class's result unchanged, logged or not.
    return result;
}

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
