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

std::string doubleLineCrossingSettingsBuilder::lineListParams(
    const lineConfig* lines, const LineFacts* facts, int count) const
{
    count = std::clamp(count, 0, kPairLines);
    std::string query = "&" + kRegionCount + "=" + std::to_string(count == 0 ? 0 : 1);
    if (count == 0)
        return query;

    // Without a second line held its keys carry zeros, unless the camera holds one there that
    // the user left alone: a line deleted on the page must not come back from the slot it
    // used to fill.
    const lineConfig noLine;
    const bool secondHeld = count > 1 || (facts && facts[1].fromCamera);
    const lineConfig& second = secondHeld ? lines[1] : noLine;
    const LineFacts* firstFacts = facts ? &facts[0] : nullptr;
    const LineFacts* secondFacts = facts && secondHeld ? &facts[1] : nullptr;
    int drawn = 0;
    for (int i = 0; i < count; ++i)
        drawn += lines[i].pointCount > 0 ? 1 : 0;

    query += "&" + kRegionRegin + "=1";
    query += directionParam(kTriggerDirection, firstFacts, &LineFacts::trigger, lines[0].direction);
    query += directionParam(kTriggerDirection2, secondFacts, &LineFacts::trigger, second.direction);
    query += lineCoordinateParams(lines[0], firstFacts, "");
    query += lineCoordinateParams(second, secondFacts, kSecondLine);
    query += "&" + kRegionEnd + "=" + std::to_string(std::max(drawn, 1));
    return query;
}

CountedBlock::State doubleLineCrossingSettingsBuilder::readFigures(
    const CameraAnswer& answer, bool take)
{
    static const BlockGrammar kPair{kRegionCount, {kRegionRegin, kRegionNextURL}, {kRegionEnd},
        {kLineCrossingStartX, kLineCrossingStartY, kLineCrossingEndX, kLineCrossingEndY},
        {kTriggerDirection, kTriggerDirection2, kLineCrossingStartX + kSecondLine,
            kLineCrossingStartY + kSecondLine, kLineCrossingEndX + kSecondLine,
            kLineCrossingEndY + kSecondLine},
        /*capacity: the one region*/ 1};

    // The camera counts the one region that holds both lines. A count that does not add up
    // with the block that follows ("regionCount=0" before a whole pair) is no reading, as for
    // every other counted list: taken as no lines, the next save would delete the camera's.
    const CountedBlock block = readCountedBlock(answer, kPair);
    if (!block.described())
        return block.state;
    if (block.entries.empty())
    {
        // A count of none and no pair after it: the rule holds no lines.
        if (take)
        {
            param.regionCount = 0;
            param.lineFacts[0] = LineFacts();
            param.lineFacts[1] = LineFacts();
        }
        return CountedBlock::State::described;
    }

    const BlockEntry& entry = block.entries.front();
    const auto valueOf = [&entry](const std::string& key) { return entry.value(key); };
    lineConfig lines[kPairLines] = {param.lines[0], param.lines[1]};
    LineFacts facts[kPairLines];
    const std::string* directionKeys[kPairLines] = {&kTriggerDirection, &kTriggerDirection2};
    for (int i = 0; i < kPairLines; ++i)
    {
        // The region's lines are drawn as far as the camera gives them coordinates other than
        // 0; those it leaves out keep what the slot held.
        lines[i].pointCount = 0;
        if (!readLineCoordinates(valueOf, i == 0 ? "" : kSecondLine, lines[i], facts[i]))
            return CountedBlock::State::broken;
        // A code read from the camera is stored as it comes; one that is no number tells none.
        lines[i].direction = 0;
        int code = 0;
        if (const std::string* text = entry.value(*directionKeys[i]);
            text && readLeadingInt(*text, code))
        {
            facts[i].trigger = std::to_string(code);
            lines[i].direction = code;
        }
    }
    if (take)
    {
        for (int i = 0; i < kPairLines; ++i)
        {
            param.lines[i] = lines[i];
            param.lineFacts[i] = facts[i];
        }
        param.regionCount = kPairLines;
    }
    return CountedBlock::State::described;
}

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
