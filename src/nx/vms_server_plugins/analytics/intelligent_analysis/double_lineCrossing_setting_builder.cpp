#include "double_lineCrossing_setting_builder.h"

#include <algorithm>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/log.h>
#include <nx/vms_server_plugins/analytics/common/number_text.h>

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

namespace {

/** The two lines of the pair. */
constexpr int kPairLines = 2;
/** Keys of the pair's second line end in this. */
const std::string kSecondLine = "2";

const std::string kAlarmOutRegularSettingsModel1 = makeAlarmOutModel(doubleLineCrossingKey, 1);
const std::string kAlarmOutRegularSettingsModel2 = makeAlarmOutModel(doubleLineCrossingKey, 2);

RuleDescription doubleLineCrossingRule()
{
    RuleDescription rule;
    rule.className = "doubleLineCrossingSettingsBuilder";
    rule.logPrefix = logPrefixOf(__FILE__);
    rule.key = doubleLineCrossingKey;
    rule.displayName = "Double Line Crossing";
    rule.eventType = kDoubleCrossingEventType;
    rule.reportSwitchId = kDoubleCrossingEventEnable;
    rule.abilityType = "multiTripWireAbility";
    rule.paramType = "multiTripWireParam";
    rule.abilityLabel = "GetMultiTripWireAbility:";
    rule.paramLabel = "GetMultiTripWireParam:";
    rule.setLabel = "SetMultiTripWireParam:";
    rule.topic = kDoubleLineTopic;
    rule.stateItem = kXmlNodeValueObjectId;
    rule.alarmOutModel1 = kAlarmOutRegularSettingsModel1;
    rule.alarmOutModel2 = kAlarmOutRegularSettingsModel2;
    return rule;
}

LineRuleShape doubleLineCrossingShape()
{
    LineRuleShape shape;
    shape.lineSlots = kPairLines;
    shape.allowedDirections = "one";
    shape.figureDescription = "You need to set up two zones at the same time!";
    return shape;
}

} // namespace

doubleLineCrossingSettingsBuilder::doubleLineCrossingSettingsBuilder():
    LineRuleBuilder(doubleLineCrossingRule(), doubleLineCrossingShape())
{
    maxRegionNum = kPairLines;
}

int doubleLineCrossingSettingsBuilder::parseGetAbilityReqCommand(const std::string& answer)
{
    const int result = LineRuleBuilder::parseGetAbilityReqCommand(answer);
    maxRegionNum = kPairLines;
    return result;
}

std::string doubleLineCrossingSettingsBuilder::getLineDirection(int direction) const
{
    return direction == 2 ? kRightDirection : kLeftDirection;
}

int doubleLineCrossingSettingsBuilder::directionCode(const std::string& direction) const
{
    return direction == kRightDirection ? 2 : 1;
}

std::string doubleLineCrossingSettingsBuilder::addLineRegionToStr(
    const lineConfig* lines, int count) const
{
    count = std::clamp(count, 0, kPairLines);
    std::string query = "&" + kRegionCount + "=" + std::to_string(count == 0 ? 0 : 1);
    if (count == 0)
        return query;

    // Without a second line drawn its keys carry zeros: a line deleted on the page must not
    // come back from the slot it used to fill.
    const lineConfig noLine;
    const lineConfig& second = count > 1 ? lines[1] : noLine;
    query += "&" + kRegionRegin + "=1";
    query += "&" + kTriggerDirection + "=" + std::to_string(lines[0].direction);
    query += "&" + kTriggerDirection2 + "=" + std::to_string(second.direction);
    query += lineCoordinateParams(lines[0], "");
    query += lineCoordinateParams(second, kSecondLine);
    query += "&" + kRegionEnd + "=" + std::to_string(count);
    return query;
}

LineRuleBuilder::LineKey doubleLineCrossingSettingsBuilder::readLineAnswerLine(
    const std::string& key, std::string_view value, LineAnswerState& state)
{
    if (key == kRegionCount)
    {
        // The camera counts the one region that holds both lines; none means no lines.
        int regions = 0;
        if (readLeadingInt(value, regions))
        {
            param.regionCount = regions > 0 ? kPairLines : 0;
            state.noRegion = regions <= 0;
        }
        return LineKey::read;
    }
    if (key == kRegionRegin || key == kRegionNextURL)
    {
        int number = 0;
        state.position = -1;
        // Some cameras list the region block of a rule they say has none: its lines are not
        // read, and the keys after it are.
        if (state.noRegion || !readLeadingInt(value, number) || number < 1)
            return LineKey::read;
        // The pair fills both slots: only the first region fits.
        if (number > 1)
        {
            logPositionFail(number - 1);
            return LineKey::stop;
        }
        state.position = 0;
        param.lines[0].pointCount = 0;
        param.lines[1].pointCount = 0;
        return LineKey::read;
    }

    lineConfig ignored[kPairLines];
    lineConfig* const pair = state.position >= 0 ? &param.lines[state.position] : ignored;
    if (key == kTriggerDirection || key == kTriggerDirection2)
    {
        readLeadingInt(value, pair[key == kTriggerDirection ? 0 : 1].direction);
        return LineKey::read;
    }
    if (readLineCoordinate(key, value, pair[0], "")
        || readLineCoordinate(key, value, pair[1], kSecondLine))
    {
        return LineKey::read;
    }
    return LineKey::notOne;
}

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
