/*
 * Converts fire spot boxes between the camera's form, a corner with width and height, and the
 * plugin's form, two opposite corners. createSetReqCommand writes the boxes into the set command,
 * and readFigures fills them from an answer. Both directions hold coordinates to the same grid
 * limits. Reading works on a copy of the regions, so the builder's own parameters change only
 * after every box has been read and the caller has asked to take them.
 */
#include "fire_spot_setting_builder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/log.h>
#include <nx/vms_server_plugins/analytics/common/number_text.h>

namespace nx::vms_server_plugins::analytics::advanced_intelligent_analysis {

namespace {

// These limits serve twice, as the scale of the box figures given to the base class and as the
// bounds in both conversions, so the two uses must stay equal.
constexpr float f_max_area_width = 384.0F;
constexpr float f_max_area_height = 240.0F;

const std::string kAlarmOutRegularSettingsModel1 =
    nx::vms_server_plugins::analytics::makeAlarmOutModel(fireSpotKey, 1);
const std::string kAlarmOutRegularSettingsModel2 =
    nx::vms_server_plugins::analytics::makeAlarmOutModel(fireSpotKey, 2);

RuleDescription fireSpotRule()
{
    // The shared description comes first, because assigning it later would wipe out the texts set
    // below.
    RuleDescription rule = fireRuleDescription();
    rule.className = "fireSpotSettingsBuilder";
    rule.logPrefix = logPrefixOf(__FILE__);
    rule.key = fireSpotKey;
    rule.displayName = "Fire Spot Detection";
    rule.eventType = kFireSpotAdvancedEventType;
    rule.reportSwitchId = kFireSpotEventEnable;
    rule.abilityType = "smallFireParamAbility";
    rule.paramType = "smallFireParam";
    rule.abilityLabel = "GetSmallFireParamAbility:";
    rule.paramLabel = "GetSmallFireParam:";
    rule.setLabel = "SetSmallFireParam:";
    rule.topic = kFireSpotTopic;
    rule.defaultColor = kRedColorJsonSetting;
    rule.alarmOutModel1 = kAlarmOutRegularSettingsModel1;
    rule.alarmOutModel2 = kAlarmOutRegularSettingsModel2;
    rule.sensitivityMax = 100;
    rule.firstDataItemOnly = true;
    rule.logsExchange = true;
    return rule;
}

FigureFamily boxes()
{
    return FigureFamily{kBoxIntelligentSetting, f_max_area_width, f_max_area_height};
}

/** A grid distance cut toward zero to an integer; what no int holds stops at its limits. */
std::string gridInteger(float value)
{
    // NaN compares false with both limits below and would reach the cast to int, which is
    // undefined for it.
    if (std::isnan(value))
        return "0";
    const float cut = std::trunc(value);
    // As a float INT_MAX rounds up to 2147483648, which no int holds, so equality must be caught
    // here as well. The next smaller float, 2147483520, converts without loss.
    if (cut >= (float) INT_MAX)
        return std::to_string(INT_MAX);
    if (cut <= (float) INT_MIN)
        return std::to_string(INT_MIN);
    return std::to_string((int) cut);
}

void appendPair(std::string& query, const std::string& key, const std::string& value)
{
    query += "&" + key + "=" + value;
}

} // namespace

fireSpotSettingsBuilder::fireSpotSettingsBuilder(): FireRuleBuilder(fireSpotRule(), boxes())
{
}

std::string fireSpotSettingsBuilder::figureTemplate() const
{
    // The same quoted id names the figure and stands in the list of filled check items, so both
    // places must keep using one text.
    const std::string figureId =
        "\"" + settingId(kBoxIntelligentSetting) + "#" + kFigureSetting + "\"";
    return R"({"type": "GroupBox", "caption": "Box #", "filledCheckItems": [)" + figureId
        + R"(], "items": [{"type": "BoxFigure", "name": )" + figureId + "}]}";
}

std::string fireSpotSettingsBuilder::addFireSpotRegionToStr(const regionConfig* regions, int count)
{
    // Bounds the reads from the array. With a count of 0 or less the regions are not touched at
    // all.
    count = std::clamp(count, 0, kMaxRegionCount);
    std::string query;
    // All boxes travel inside a single region, so the region's count, begin and end stay 1 while
    // the boxes are counted apart. Without boxes the query still carries this frame with an area
    // count of 0.
    appendPair(query, kRegionCount, "1");
    appendPair(query, kRegionRegin, "1");
    appendPair(query, kMotionDetectionAreaCount, std::to_string(count));
    if (count > 0)
    {
        appendPair(query, kMotionDetectionAreaAction, "cover");
        appendPair(query, kMotionDetectionAreaBegin, "1");
    }
    for (int i = 0; i < count; ++i)
    {
        const regionConfig& box = regions[i];
        // A box drawn as a single point has no extent. Corners stay on the grid, and a box
        // drawn from any corner is sent from its top left with a size of 0 or more.
        const int corner = box.pointCount >= 2 ? 1 : 0;
        const float x1 = withinCameraRange(box.points[0][0], f_max_area_width);
        const float x2 = withinCameraRange(box.points[corner][0], f_max_area_width);
        const float y1 = withinCameraRange(box.points[0][1], f_max_area_height);
        const float y2 = withinCameraRange(box.points[corner][1], f_max_area_height);
        const float left = std::min(x1, x2);
        const float right = std::max(x1, x2);
        const float top = std::min(y1, y2);
        const float bottom = std::max(y1, y2);
        // Each number is cut on its own, the size after the subtraction. Corners (100.7, 50) and
        // (20.9, 90) give left 20, top 50, width 79 from 79.8, and height 40.
        appendPair(query, kTopX, gridInteger(left));
        appendPair(query, kTopY, gridInteger(top));
        appendPair(query, kWidth, gridInteger(right - left));
        appendPair(query, kHeight, gridInteger(bottom - top));
        // Boxes are chained by one-based numbers: with three boxes the first two name 2 and 3 as
        // their next, and the last closes the list with 3.
        if (i + 1 < count)
            appendPair(query, kMotionDetectionAreaNextURL, std::to_string(i + 2));
        else
            appendPair(query, kMotionDetectionAreaEnd, std::to_string(count));
    }
    appendPair(query, kRegionEnd, "1");
    return query;
}

std::string fireSpotSettingsBuilder::createSetReqCommand() const
{
    // Boxes the camera did not describe and the user did not draw stay the camera's.
    return "/cgi-bin/param.cgi?action=set&type=" + m_rule.paramType + "&cameraID="
        + std::to_string(deviceParam.channel) + ruleQueryParams()
        + (figuresKnown() ? addFireSpotRegionToStr(param.regions, param.regionCount) : "")
        + scheduleQueryParams();
}

CountedBlock::State fireSpotSettingsBuilder::readFigures(const CameraAnswer& answer, bool take)
{
    // The loop below dereferences the values of these same four keys without a check, so the two
    // lists of keys must change together.
    static const BlockGrammar kBoxes{kMotionDetectionAreaCount,
        {kMotionDetectionAreaBegin, kMotionDetectionAreaNextURL}, {kMotionDetectionAreaEnd},
        {kTopX, kTopY, kWidth, kHeight}, {}, kMaxRegionCount};
    const CountedBlock block = readCountedBlock(answer, kBoxes);
    if (!block.described())
        return block.state;

    regionConfig boxes[kMaxRegionCount];
    // Only the points and the point count are overwritten below; starting from the present regions
    // keeps their other fields.
    std::copy(std::begin(param.regions), std::end(param.regions), std::begin(boxes));
    for (size_t i = 0; i < block.entries.size(); ++i)
    {
        const BlockEntry& entry = block.entries[i];
        float left = 0.0F;
        float top = 0.0F;
        float width = 0.0F;
        float height = 0.0F;
        if (!readLeadingFloat(*entry.value(kTopX), left)
            || !readLeadingFloat(*entry.value(kTopY), top)
            || !readLeadingFloat(*entry.value(kWidth), width)
            || !readLeadingFloat(*entry.value(kHeight), height))
        {
            return CountedBlock::State::broken;
        }
        // A box's width and height count from its own corner, in whatever order the camera
        // gives them; every corner stays on the camera's grid.
        float (&corners)[kMaxRegionPointCount][2] = boxes[i].points;
        corners[0][0] = withinCameraRange(left, f_max_area_width);
        corners[0][1] = withinCameraRange(top, f_max_area_height);
        // The size is added to the corner already brought onto the grid, and as a double, so two
        // large floats cannot overflow. A left of 380 with a width of 10 ends at 384; a left of -5
        // with a width of 20 runs from 0 to 20.
        corners[1][0] = withinCameraRange((double) width + corners[0][0], f_max_area_width);
        corners[1][1] = withinCameraRange((double) height + corners[0][1], f_max_area_height);
        boxes[i].pointCount = 2;
    }
    // Without take the caller learns only whether the list can be read, and the parameters stay as
    // they were.
    if (take)
    {
        // Colours and show-on-camera flags are the builder's own: the camera keeps neither.
        std::copy(std::begin(boxes), std::end(boxes), std::begin(param.regions));
        param.regionCount = (int) block.entries.size();
    }
    return CountedBlock::State::described;
}

} // namespace nx::vms_server_plugins::analytics::advanced_intelligent_analysis
