#include "lineCrossing_setting_builder.h"

#include <algorithm>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/log.h>
#include <nx/vms_server_plugins/analytics/common/number_text.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

namespace {

const std::string kAlarmOutRegularSettingsModel1 = makeAlarmOutModel(lineCrossingKey, 1);
const std::string kAlarmOutRegularSettingsModel2 = makeAlarmOutModel(lineCrossingKey, 2);

RuleDescription lineCrossingRule()
{
    RuleDescription rule;
    rule.className = "lineCrossingSettingsBuilder";
    rule.logPrefix = logPrefixOf(__FILE__);
    rule.key = lineCrossingKey;
    rule.displayName = "Single Line Crossing";
    rule.eventType = kLineCrossingEventType;
    rule.reportSwitchId = kLineCrossingEventEnable;
    rule.abilityType = "tripWireAbility";
    rule.paramType = "tripWireParam";
    rule.abilityLabel = "GetTripWireAbility:";
    rule.paramLabel = "GetTripWireParam:";
    rule.setLabel = "SetTripWireParam:";
    rule.topic = kLineDetectTopic;
    rule.stateItem = kXmlNodeValueObjectId;
    rule.alarmOutModel1 = kAlarmOutRegularSettingsModel1;
    rule.alarmOutModel2 = kAlarmOutRegularSettingsModel2;
    return rule;
}

LineRuleShape lineCrossingShape()
{
    LineRuleShape shape;
    shape.lineSlots = kMaxRegionCount;
    shape.allowedDirections = "any";
    return shape;
}

} // namespace

lineCrossingSettingsBuilder::lineCrossingSettingsBuilder():
    LineRuleBuilder(lineCrossingRule(), lineCrossingShape())
{
}

std::string lineCrossingSettingsBuilder::addLineRegionToStr(
    const lineConfig* lines, int count) const
{
    count = std::clamp(count, 0, kMaxRegionCount);
    std::string query = "&" + kRegionCount + "=" + std::to_string(count);
    if (count == 0)
        return query;
    query += "&" + kRegionRegin + "=1";
    for (int i = 0; i < count; ++i)
    {
        const lineConfig& line = lines[i];
        // Direction 0 is "either way"; any other code is the one direction the camera watches.
        query += "&" + kIsBidirection + "=" + (line.direction == 0 ? "1" : "0");
        query += "&" + kTriggerDirection + "=" + std::to_string(line.direction);
        query += lineCoordinateParams(line, "");
        if (i < count - 1)
            query += "&" + kRegionNextURL + "=" + std::to_string(i + 2);
        else
            query += "&" + kRegionEnd + "=" + std::to_string(count);
    }
    return query;
}

LineRuleBuilder::LineKey lineCrossingSettingsBuilder::readLineAnswerLine(
    const std::string& key, std::string_view value, LineAnswerState& state)
{
    if (key == kRegionCount)
    {
        if (readLeadingInt(value, param.regionCount))
            param.regionCount = std::clamp(param.regionCount, 0, kMaxRegionCount);
        return LineKey::read;
    }
    if (key == kRegionRegin || key == kRegionNextURL)
    {
        int number = 0;
        state.position = -1;
        if (!readLeadingInt(value, number) || number < 1)
            return LineKey::read;
        if (number > kMaxRegionCount)
        {
            logPositionFail(number - 1);
            return LineKey::stop;
        }
        state.position = number - 1;
        param.lines[state.position].pointCount = 0;
        return LineKey::read;
    }

    lineConfig* const line = state.position >= 0 ? &param.lines[state.position] : nullptr;
    if (key == kIsBidirection)
    {
        if (line)
        {
            state.bidirectional = toBool(std::string(value));
            if (state.bidirectional)
                line->direction = 0;
        }
        return LineKey::read;
    }
    if (key == kTriggerDirection)
    {
        if (line && !state.bidirectional)
            readLeadingInt(value, line->direction);
        return LineKey::read;
    }
    lineConfig ignored;
    return readLineCoordinate(key, value, line ? *line : ignored, "")
        ? LineKey::read
        : LineKey::notOne;
}

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
