/*
 * Defines the single line crossing rule and translates its lines to and from the camera's
 * parameters. lineListParams() writes the lines as a numbered chain of blocks, and readFigures()
 * parses such a chain back. Beside each line goes a record of facts, the values the camera itself
 * gave, which is filled on reading and consulted on writing. Reading works on local copies, so an
 * answer that turns out to be broken changes nothing in the builder.
 */
#include "lineCrossing_setting_builder.h"

#include <algorithm>
#include <iterator>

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
    // Has to agree with the cap used in lineListParams() and the array sizes in readFigures().
    shape.lineSlots = kMaxRegionCount;
    shape.allowedDirections = "any";
    return shape;
}

} // namespace

lineCrossingSettingsBuilder::lineCrossingSettingsBuilder():
    LineRuleBuilder(lineCrossingRule(), lineCrossingShape())
{
}

std::string lineCrossingSettingsBuilder::lineListParams(
    const lineConfig* lines, const LineFacts* facts, int count) const
{
    // Keeps the announced count equal to the number of blocks written: a negative count becomes 0
    // and one above the cap is cut to the cap.
    count = std::clamp(count, 0, kMaxRegionCount);
    std::string query = "&" + kRegionCount + "=" + std::to_string(count);
    // With no lines only the count is sent, without any start or end marker.
    if (count == 0)
        return query;
    query += "&" + kRegionRegin + "=1";
    for (int i = 0; i < count; ++i)
    {
        const lineConfig& line = lines[i];
        // The facts are optional as a whole: without them each helper below gets a null pointer.
        const LineFacts* lineFacts = facts ? &facts[i] : nullptr;
        // Direction 0 is "either way"; any other code is the one direction the camera watches.
        query += directionParam(
            kIsBidirection, lineFacts, &LineFacts::bidirection, line.direction == 0 ? 1 : 0);
        query += directionParam(
            kTriggerDirection, lineFacts, &LineFacts::trigger, line.direction);
        query += lineCoordinateParams(line, lineFacts, "");
        // The marker after a line gives the 1-based number of the next one, hence i + 2. With
        // three lines, the first is followed by next=2, the second by next=3 and the last by
        // end=3.
        if (i < count - 1)
            query += "&" + kRegionNextURL + "=" + std::to_string(i + 2);
        else
            query += "&" + kRegionEnd + "=" + std::to_string(count);
    }
    return query;
}

CountedBlock::State lineCrossingSettingsBuilder::readFigures(const CameraAnswer& answer, bool take)
{
    static const BlockGrammar kLines{kRegionCount, {kRegionRegin, kRegionNextURL}, {kRegionEnd},
        {kLineCrossingStartX, kLineCrossingStartY, kLineCrossingEndX, kLineCrossingEndY},
        {kIsBidirection, kTriggerDirection}, kMaxRegionCount};
    const CountedBlock block = readCountedBlock(answer, kLines);
    if (!block.described())
        return block.state;

    lineConfig lines[kMaxRegionCount];
    LineFacts facts[kMaxRegionCount];
    // Starting from the current lines preserves the fields the camera does not send when the
    // copies are written back. The facts start out empty instead, so none survive from an earlier
    // answer.
    std::copy(std::begin(param.lines), std::end(param.lines), std::begin(lines));
    // A line without its own "isBidirection" follows the line before it.
    bool bidirectional = false;
    // Indexing the local arrays relies on the cap given in the grammar to keep the number of
    // entries within them.
    for (size_t i = 0; i < block.entries.size(); ++i)
    {
        const BlockEntry& entry = block.entries[i];
        lineConfig& line = lines[i];
        line.pointCount = 0;
        if (!readLineCoordinates(
            [&entry](const std::string& key) { return entry.value(key); }, "", line, facts[i]))
        {
            // One unreadable line rejects the whole answer; lines already parsed exist only in the
            // local copies and are dropped.
            return CountedBlock::State::broken;
        }
        if (const std::string* text = entry.value(kIsBidirection))
        {
            facts[i].bidirection = *text;
            bidirectional = toBool(*text);
        }
        // A direction code that is no number tells none: it is not written back.
        line.direction = 0;
        int code = 0;
        if (const std::string* text = entry.value(kTriggerDirection);
            text && readLeadingInt(*text, code))
        {
            // The code is remembered even for a two-way line, whose direction stays 0. With code 2
            // on such a line, the fact holds "2" while the line itself reads as either way.
            facts[i].trigger = std::to_string(code);
            if (!bidirectional)
                line.direction = code;
        }
    }
    // Without take the answer is only checked: the caller gets the same state, but the rule is
    // left as it was.
    if (take)
    {
        // Colours and show-on-camera flags are the builder's own: the camera keeps neither.
        std::copy(std::begin(lines), std::end(lines), std::begin(param.lines));
        std::copy(std::begin(facts), std::end(facts), std::begin(param.lineFacts));
        param.regionCount = (int) block.entries.size();
    }
    return CountedBlock::State::described;
}

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
