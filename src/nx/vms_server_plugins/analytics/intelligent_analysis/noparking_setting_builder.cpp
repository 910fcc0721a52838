/*
 * Defines the illegal parking rule on top of the shared polygon rule builder. The description
 * built by noParkingRule goes to the base constructor, and the overrides add only what differs.
 * Two values make a round trip: readOwnValues takes them from a camera answer, and the two
 * ownParams methods return them as parameters. Notification items pass through onDataItem until
 * one of them decides the event.
 */
#include "noparking_setting_builder.h"

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/log.h>
#include <nx/vms_server_plugins/analytics/common/number_text.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

namespace {

const std::string kAlarmOutRegularSettingsModel1 = makeAlarmOutModel(noParkingKey, 1);
const std::string kAlarmOutRegularSettingsModel2 = makeAlarmOutModel(noParkingKey, 2);

RuleDescription noParkingRule()
{
    RuleDescription rule;
    rule.className = "noparkingSettingsBuilder";
    rule.logPrefix = logPrefixOf(__FILE__);
    rule.key = noParkingKey;
    rule.displayName = "Illegal Parking";
    rule.eventType = kNopParkingEventType;
    rule.reportSwitchId = kNoParkingEventEnable;
    rule.abilityType = "noParkingAbility";
    rule.paramType = "noParkingParam";
    rule.abilityLabel = "GetNoParkingAbility:";
    rule.paramLabel = "GetNoParkingParam:";
    rule.setLabel = "SetSmartMotionParam:";
    rule.topic = kNoParkingTopic;
    rule.stateItem = kXmlNodeValueObjectId;
    rule.logsKeyObjectId = false;
    rule.defaultColor = kSapphireColorJsonSetting;
    rule.alarmOutModel1 = kAlarmOutRegularSettingsModel1;
    rule.alarmOutModel2 = kAlarmOutRegularSettingsModel2;
    rule.sensitivity = false;
    rule.targetTypeFilter = false;
    rule.logsHostValues = false;
    // Only the host setting is switched off. alarmIntervalOnCamera keeps its default, because the
    // camera still has an interval that has to go back as it was read.
    rule.alarmIntervalSetting = false;
    return rule;
}

} // namespace

noparkingSettingsBuilder::noparkingSettingsBuilder(): AreaRuleBuilder(noParkingRule())
{
}

int noparkingSettingsBuilder::parseGetAbilityReqCommand(const std::string& answer)
{
    // A camera that refuses even the ability of this rule does not have it.
    const int result = AreaRuleBuilder::parseGetAbilityReqCommand(answer);
    // The flag is only cleared here, never set again, and the base result is passed on unchanged
    // so the caller still sees the failure.
    if (result != 0)
        supported = false;
    return result;
}

QueryParams noparkingSettingsBuilder::ownParamsAfterEnable() const
{
    return {{kDraw, draw ? 1 : 0}};
}

QueryParams noparkingSettingsBuilder::ownParamsAfterAlarmInterval() const
{
    return {{kMinLeftTime, minLeftTime}};
}

void noparkingSettingsBuilder::readOwnValues(const CameraAnswer& answer)
{
    takeCameraSwitch(answer, kDraw, draw);
    takeCameraNumber(answer, kMinLeftTime, minLeftTime);
}

void noparkingSettingsBuilder::onOwnTopic()
{
    PLUGIN_LOG << "noparkingSettingsBuilder::parseNotifyMessagePacket";
}

RuleBuilderCore::ItemWalk noparkingSettingsBuilder::onDataItem(
    const char* name, const char* value, NotificationData& data)
{
    // The first object id or time stamp decides the event; nothing after it is read.
    if (check_str_equal(name, kXmlNodeValueObjectId.c_str()) == 0)
    {
        PLUGIN_LOG << "parse objectId:" << value;
        fillEvent(data, toBool(value));
        return ItemWalk::stop;
    }
    if (check_str_equal(name, kXmlNodeValueTimeStamp.c_str()) == 0)
    {
        // Only the exact text "0" means inactive: "0" ends the event state, while a text such as
        // "1700" makes it active.
        fillEvent(data, std::string_view(value) != "0");
        return ItemWalk::stop;
    }
    return ItemWalk::next;
}

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
