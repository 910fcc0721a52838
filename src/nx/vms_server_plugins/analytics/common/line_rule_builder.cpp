#include "line_rule_builder.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "json_text.h"
#include "log.h"
#include <nx/kit/json.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/number_text.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>

namespace nx::vms_server_plugins::analytics {

using nx::kit::detail::json11::Json;

#define RULE_PRINT PLUGIN_LOG_WITH_PREFIX(m_rule.logPrefix)

namespace {

/** Figures are fractions of the picture; the camera counts 0 to 100 on both axes. */
constexpr float kLineScale = 100.0F;

/** "&key=value" with the camera-unit coordinate in fixed notation with six decimals. */
std::string coordinateParam(const std::string& key, float value)
{
    return "&" + key + "=" + fixedSixDecimals(value);
}

/** What every line rule has in common: no sensitivity, no snapshot, the line colour. */
RuleDescription lineRule(RuleDescription rule)
{
    rule.defaultColor = kSapphireColorJsonSetting;
    rule.sensitivity = false;
    rule.snapshot = false;
    rule.logsHostValues = false;
    rule.logsKeyObjectId = false;
    return rule;
}

} // namespace

LineRuleBuilder::LineRuleBuilder(RuleDescription rule, LineRuleShape shape):
    RuleBuilderCore(lineRule(std::move(rule))),
    m_shape(std::move(shape))
{
}

std::string LineRuleBuilder::figureId(int slot) const
{
    return settingId(kLineIntelligentSetting) + std::to_string(slot) + kFigureSetting;
}

std::string LineRuleBuilder::figureTemplate() const
{
    const std::string id = jsonString(settingId(kLineIntelligentSetting) + "#" + kFigureSetting);
    std::string group = R"({"type": "GroupBox", "caption": "Line #", )";
    if (!m_shape.figureDescription.empty())
        group += R"("description": )" + jsonString(m_shape.figureDescription) + ", ";
    return group + R"("filledCheckItems": [)" + id + R"(], "items": [{"type": "LineFigure", )"
        + R"("name": )" + id + R"(, "minPoints": 2, "maxPoints": 2, "allowedDirections": )"
        + jsonString(m_shape.allowedDirections) + "}]}";
}

//-------------------------------------------------------------------------------------------------
// Figure values.

std::string LineRuleBuilder::getLineDirection(int direction) const
{
    switch (direction)
    {
        case 0: return kAbsertDirection;
        case 1: return kLeftDirection;
        case 2: return kRightDirection;
        default: return "";
    }
}

int LineRuleBuilder::directionCode(const std::string& direction) const
{
    if (direction == kLeftDirection)
        return 1;
    if (direction == kRightDirection)
        return 2;
    return 0;
}

int LineRuleBuilder::getReginPoint(
    const std::string& figureText, lineConfig& line, std::string& err) const
{
    Json value;
    if (!parseFigureValue(figureText, value, err))
        return -1;

    // No figure, or one that is not a line: nothing drawn, the record stays as it is.
    const Json& figure = value[kFigureJsonSetting];
    if (figure.is_null())
        return 0;
    const Json::array& points = figure[kPointsJsonSetting].array_items();
    if (points.size() != (size_t) kMaxLinePointCount)
        return 0;

    line.pointCount = kMaxLinePointCount;
    for (int i = 0; i < kMaxLinePointCount; ++i)
    {
        line.points[i][0] = fractionToCameraUnits(points[i][0].number_value(), kLineScale);
        line.points[i][1] = fractionToCameraUnits(points[i][1].number_value(), kLineScale);
    }
    line.color = figure[kColorJsonSetting].string_value();
    line.direction = directionCode(figure[kDirectionJsonSetting].string_value());
    line.showOnCamera = value[kShowOnCameraJsonSetting].bool_value();
    return kMaxLinePointCount;
}

int LineRuleBuilder::setReginPoint(int slot, std::string& figureText, const lineConfig& line) const
{
    if (slot < 0 || line.pointCount == 0)
    {
        figureText = emptyFigureValue();
        return 0;
    }

    Json::array points;
    for (int i = 0; i < kMaxLinePointCount; ++i)
    {
        points.push_back(Json(Json::array{
            Json(cameraUnitsToFraction(line.points[i][0], kLineScale)),
            Json(cameraUnitsToFraction(line.points[i][1], kLineScale)),
        }));
    }
    const bool hasColor = line.color.find('#') != std::string::npos;
    figureText = valueJsonText(Json(Json::object{
        {kFigureJsonSetting, Json(Json::object{
            {kColorJsonSetting, Json(hasColor ? line.color : m_rule.defaultColor)},
            {kDirectionJsonSetting, Json(getLineDirection(line.direction))},
            {kPointsJsonSetting, Json(points)},
        })},
        {kLabelJsonSetting, Json(m_rule.key + "#" + std::to_string(slot) + "#")},
        {kShowOnCameraJsonSetting, Json(line.showOnCamera)},
    }));
    return 0;
}

//-------------------------------------------------------------------------------------------------
// Camera exchange.

std::string LineRuleBuilder::lineCoordinateParams(const lineConfig& line, const std::string& suffix)
{
    return coordinateParam(kLineCrossingStartX + suffix, line.points[0][0])
        + coordinateParam(kLineCrossingStartY + suffix, line.points[0][1])
        + coordinateParam(kLineCrossingEndX + suffix, line.points[1][0])
        + coordinateParam(kLineCrossingEndY + suffix, line.points[1][1]);
}

bool LineRuleBuilder::readLineCoordinate(const std::string& key, std::string_view value,
    lineConfig& line, const std::string& suffix)
{
    float* coordinate = nullptr;
    if (key == kLineCrossingStartX + suffix)
        coordinate = &line.points[0][0];
    else if (key == kLineCrossingStartY + suffix)
        coordinate = &line.points[0][1];
    else if (key == kLineCrossingEndX + suffix)
        coordinate = &line.points[1][0];
    else if (key == kLineCrossingEndY + suffix)
        coordinate = &line.points[1][1];
    else
        return false;

    if (readLeadingFloat(value, *coordinate))
    {
        if (*coordinate != 0.0F)
            line.pointCount = kMaxLinePointCount;
        *coordinate = withinCameraRange(*coordinate, kLineScale);
    }
    return true;
}

void LineRuleBuilder::logPositionFail(int position) const
{
    RULE_PRINT << m_rule.className << "::parseGetReqCommand fail regionId:" << position
        << " count:" << param.regionCount;
}

std::string LineRuleBuilder::createSetReqCommand() const
{
    const std::string& type = m_rule.setParamType.empty() ? m_rule.paramType : m_rule.setParamType;
    return "/cgi-bin/param.cgi?action=set&type=" + type + "&cameraID="
        + std::to_string(deviceParam.channel) + ruleQueryParams()
        + addLineRegionToStr(param.lines, param.regionCount)
        + addScheduleToStr(param.schedules, param.scheduleCount);
}

int LineRuleBuilder::parseGetReqCommand(const std::string& answer)
{
    if (isCameraRefusal(answer))
    {
        RULE_PRINT << m_rule.className << "::parseGetReqCommand urlResponse fail, urlResponse:"
            << answer;
        return -1;
    }

    ScheduleAnswerReader schedule(param, m_shape.scheduleStartsAtFirstEntry);
    LineAnswerState state;
    forEachAnswerLine(answer,
        [&](const std::string& key, std::string_view value)
        {
            // The count read so far bounds the current position; the rule's own reader keeps
            // every position within the slots.
            if (state.position >= 0 && state.position >= param.regionCount)
            {
                logPositionFail(state.position);
                return false;
            }
            if (readRuleAnswerLine(key, value))
                return true;
            switch (readLineAnswerLine(key, value, state))
            {
                case LineKey::read: noteRuleKeyRead(); return true;
                case LineKey::stop: return false;
                case LineKey::notOne: break;
            }
            if (schedule.readLine(key, value))
                noteRuleKeyRead();
            return true;
        });

    schedule.finish();
    return 0;
}

//-------------------------------------------------------------------------------------------------
// Host values.

int LineRuleBuilder::applyCurrentSetting(SettingValues& values, std::string& err)
{
    if (!supported)
        return 0;

    applyRuleValues(values);

    // The lines as the host was shown them, slot by slot.
    lineConfig shown[kMaxRegionCount];
    std::copy(std::begin(param.lines), std::end(param.lines), std::begin(shown));
    const int shownCount =
        std::clamp(heldLineCount(), 0, std::min(m_shape.lineSlots, kMaxRegionCount));

    // Drawn lines are packed at the front in slot order. A slot the host did not send is an
    // empty one; a figure that does not parse stops the write.
    int lineCount = 0;
    for (int slot = 1; slot <= m_shape.lineSlots && lineCount < kMaxRegionCount; ++slot)
    {
        const auto it = values.find(figureId(slot));
        if (it == values.end())
            continue;
        const int result = getReginPoint(it->second, param.lines[lineCount], err);
        if (result < 0)
            return result;
        if (result > 0)
        {
            if (slot <= shownCount)
                keepUnshownDirection(it->second, shown[slot - 1], param.lines[lineCount]);
            ++lineCount;
        }
    }
    param.regionCount = lineCount;

    applyDefaultSchedule(heldLineCount());
    return postSetReqCommand(err);
}

void LineRuleBuilder::keepUnshownDirection(
    const std::string& figureText, const lineConfig& shown, lineConfig& line) const
{
    if (shown.pointCount == 0)
        return; //< The host was shown no line there.
    const std::string shownDirection = getLineDirection(shown.direction);
    if (directionCode(shownDirection) == shown.direction)
        return; //< The figure shows the code itself.
    std::string ignored;
    Json value;
    if (parseFigureValue(figureText, value, ignored)
        && value[kFigureJsonSetting][kDirectionJsonSetting].string_value() == shownDirection)
    {
        line.direction = shown.direction;
    }
}

int LineRuleBuilder::updateCurrentSetting(SettingValues& values)
{
    if (!supported)
        return 0;

    updateRuleValues(values);
    const int held = std::clamp(heldLineCount(), 0, std::min(m_shape.lineSlots, kMaxRegionCount));
    for (int slot = 1; slot <= m_shape.lineSlots; ++slot)
    {
        std::string& figure = values[figureId(slot)];
        if (slot <= held)
            setReginPoint(slot, figure, param.lines[slot - 1]);
        else
            setReginPoint(-1, figure, param.lines[0]);
    }
    return 0;
}

//-------------------------------------------------------------------------------------------------
// Notifications.

RuleBuilderCore::ItemWalk LineRuleBuilder::onDataItem(
    const char* name, const char* value, NotificationData& data)
{
    if (check_str_equal(name, m_rule.stateItem.c_str()) == 0)
    {
        fillEvent(data, toBool(value));
    }
    else if (check_str_equal(name, kXmlNodeValueClassTypes.c_str()) == 0)
    {
        RULE_PRINT << "parse ClassType:" << value;
        addObjectAttributes(value, data);
    }
    return ItemWalk::next;
}

} // namespace nx::vms_server_plugins::analytics
