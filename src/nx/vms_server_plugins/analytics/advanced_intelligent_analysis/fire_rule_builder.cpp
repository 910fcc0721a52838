/*
 * Holds what the fire and smoke rules have in common: a starting description and the handling of a
 * notification's items. Each rule copies the description, adds its own texts and may change the
 * switches; onDataItem reads them again for every item of a message.
 */
#include "fire_rule_builder.h"

#include <utility>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/log.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>

namespace nx::vms_server_plugins::analytics::advanced_intelligent_analysis {

RuleDescription fireRuleDescription()
{
    RuleDescription rule;
    rule.sectionPrefix = kAdvancedIntelligent;
    rule.reportSwitchDefault = false;
    rule.stateItem = kXmlNodeValueState;
    rule.logsKeyObjectId = false;
    rule.checksOperation = false;
    rule.targetTypeFilter = false;
    rule.snapshot = false;
    rule.logsHostValues = false;
    return rule;
}

FireRuleBuilder::FireRuleBuilder(RuleDescription rule, FigureFamily figures):
    AreaRuleBuilder(std::move(rule), std::move(figures))
{
}

FireRuleBuilder::ItemWalk FireRuleBuilder::onDataItem(
    const char* name, const char* value, NotificationData& data)
{
    // check_str_equal is compared with 0 for a match, in the manner of strcmp, so the test must
    // not be read as a boolean.
    if (check_str_equal(name, m_rule.stateItem.c_str()) == 0)
    {
        if (!m_rule.firstDataItemOnly)
            PLUGIN_LOG_WITH_PREFIX(m_rule.logPrefix) << "parse state:" << value;
        fillEvent(data, toBool(value));
    }
    else if (!m_rule.firstDataItemOnly
        && check_str_equal(name, kXmlNodeValueClassTypes.c_str()) == 0)
    {
        PLUGIN_LOG_WITH_PREFIX(m_rule.logPrefix) << "parse ClassType:" << value;
        addObjectAttributes(value, data);
    }
    // The walk is never ended here, not even after the state item.
    return ItemWalk::next;
}

} // namespace nx::vms_server_plugins::analytics::advanced_intelligent_analysis
