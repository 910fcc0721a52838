/*
 * Keeps a rule's lines in step between the host's figure settings and the camera's parameters.
 * Host figures are JSON with points as fractions of the picture, while the shared record, param,
 * holds camera units, a direction code and, for each line, which keys and texts the camera gave.
 * updateCurrentSetting shows the record to the host; applyCurrentSetting takes the host's values
 * back, compares each slot with what was shown, and sends the rule. That comparison lets an
 * untouched line return to the camera with its own keys and direction text, while a changed one is
 * written whole.
 */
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
#include <nx/vms_server_plugins/analytics/common/query_text.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>

namespace nx::vms_server_plugins::analytics {

using nx::kit::detail::json11::Json;

// Expands to code that uses m_rule, so it works only inside member functions.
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
    // These five fields are overwritten whatever the caller's description says, so setting them in
    // a line rule's description has no effect.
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

// Slots count from 1, while param.lines counts from 0: slot 1 is param.lines[0]. The name must
// keep the form used in figureTemplate, where '#' stands in place of the number.
std::string LineRuleBuilder::figureId(int slot) const
{
    return settingId(kLineIntelligentSetting) + std::to_string(slot) + kFigureSetting;
}

std::string LineRuleBuilder::figureTemplate() const
{
    // jsonString already adds the quotes, which is why id is inserted below without any.
    const std::string id = jsonString(settingId(kLineIntelligentSetting) + "#" + kFigureSetting);
    std::string group = R"({"type": "GroupBox", "caption": "Line #", )";
    if (!m_shape.figureDescription.empty())
        group += R"("description": )" + jsonString(m_shape.figureDescription) + ", ";
    // The two-point limits match kMaxLinePointCount; getReginPoint treats a figure with another
    // number of points as not drawn.
    return group + R"("filledCheckItems": [)" + id + R"(], "items": [{"type": "LineFigure", )"
        + R"("name": )" + id + R"(, "minPoints": 2, "maxPoints": 2, "allowedDirections": )"
        + jsonString(m_shape.allowedDirections) + "}]}";
}

//-------------------------------------------------------------------------------------------------
// Figure values.

std::string LineRuleBuilder::getLineDirection(int direction) const
{
    // A code outside 0 to 2 is shown as an empty text. directionCode turns that text into 0, so
    // such a code does not survive the round trip; takeHostLines restores it for a line left as
    // shown.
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

// Returns -1 when the text cannot be parsed, 0 when it holds no line, and 2 when line was filled.
// The record is written only after all checks, so the first two results leave it untouched.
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
        // A point of 0.25 becomes 25 in camera units. A coordinate missing from the JSON reads as
        // 0, since the JSON class gives null, and so 0, for an absent item.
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
    // A negative slot is the caller's way to ask for an empty figure; line is not read in that
    // case.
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
    // A colour without '#' is not taken as one, so a record without a colour is shown in the
    // rule's default.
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

std::string LineRuleBuilder::lineCoordinateParams(
    const lineConfig& line, const LineFacts* facts, const std::string& suffix)
{
    const std::string keys[] = {
        kLineCrossingStartX, kLineCrossingStartY, kLineCrossingEndX, kLineCrossingEndY};
    std::string query;
    // k runs over start x, start y, end x, end y; k / 2 picks the point and k % 2 the axis, so k =
    // 3 is points[1][1]. Once the line came from the camera, a key it did not give is left out of
    // the query.
    for (int k = 0; k < 4; ++k)
    {
        if (!facts || !facts->fromCamera || facts->coordinates[k])
            query += coordinateParam(keys[k] + suffix, line.points[k / 2][k % 2]);
    }
    return query;
}

// A missing key is allowed and only noted in facts. Text that is not a number ends the reading
// with false, when earlier coordinates may already be written and fromCamera has not been set, so
// the caller should not use the record then.
bool LineRuleBuilder::readLineCoordinates(
    const std::function<const std::string*(const std::string&)>& valueOf,
    const std::string& suffix, lineConfig& line, LineFacts& facts)
{
    const std::string keys[] = {
        kLineCrossingStartX, kLineCrossingStartY, kLineCrossingEndX, kLineCrossingEndY};
    for (int k = 0; k < 4; ++k)
    {
        float& coordinate = line.points[k / 2][k % 2];
        facts.coordinates[k] = false;
        const std::string* text = valueOf(keys[k] + suffix);
        if (!text)
            continue;
        if (!readLeadingFloat(*text, coordinate))
            return false;
        facts.coordinates[k] = true;
        // A line whose coordinates are all 0 counts as not drawn; one non-zero value is enough to
        // make it drawn. The test uses the value as read, before it is brought into range.
        // pointCount is never lowered here, so line should start with 0.
        if (coordinate != 0.0F)
            line.pointCount = kMaxLinePointCount;
        coordinate = withinCameraRange(coordinate, kLineScale);
    }
    facts.fromCamera = true;
    return true;
}

// cameraText selects which of the stored texts belongs to key. For a line from the camera that
// text goes back as it came, and a key the camera never gave yields an empty string. Only for a
// user's line is the code written, as in "&key=2".
std::string LineRuleBuilder::directionParam(const std::string& key, const LineFacts* facts,
    const std::optional<std::string> LineFacts::*cameraText, int code)
{
    if (!facts || !facts->fromCamera)
        return "&" + key + "=" + std::to_string(code);
    const std::optional<std::string>& text = facts->*cameraText;
    return text ? "&" + key + "=" + percentEncoded(*text) : std::string();
}

std::string LineRuleBuilder::addLineRegionToStr(const lineConfig* lines, int count) const
{
    // Null facts are what lineCoordinateParams and directionParam take as "not from the camera":
    // every key is written.
    return lineListParams(lines, nullptr, count);
}

std::string LineRuleBuilder::createSetReqCommand() const
{
    // Lines the camera did not describe and the user did not draw stay the camera's.
    const std::string& type = m_rule.setParamType.empty() ? m_rule.paramType : m_rule.setParamType;
    return "/cgi-bin/param.cgi?action=set&type=" + type + "&cameraID="
        + std::to_string(deviceParam.channel) + ruleQueryParams()
        + (figuresKnown() ? lineListParams(param.lines, param.lineFacts, param.regionCount) : "")
        + scheduleQueryParams();
}

const BlockGrammar& LineRuleBuilder::scheduleGrammar() const
{
    return scheduleBlockGrammar(m_shape.scheduleStartsAtFirstEntry);
}

//-------------------------------------------------------------------------------------------------
// Host values.

int LineRuleBuilder::shownLineCount() const
{
    // The result bounds every index into param.lines made from a shown slot. With three lines held
    // and two slots it is 2.
    return std::clamp(heldLineCount(), 0, std::min(m_shape.lineSlots, kMaxRegionCount));
}

// Counts drawn lines only, and is not limited to the host's slots: a line the camera holds beyond
// them still counts.
int LineRuleBuilder::armingLineCount() const
{
    if (!figuresKnown())
        return 0;
    const int held = std::clamp(param.regionCount, 0, kMaxRegionCount);
    return (int) std::count_if(param.lines, param.lines + held,
        [](const lineConfig& line) { return line.pointCount > 0; });
}

// Gives the direction as text, because directionCode would merge an unknown word with "absent".
// The parse error can be dropped: takeHostLines calls this only for a text getReginPoint has
// already accepted.
std::string LineRuleBuilder::figureDirection(const std::string& figureText)
{
    std::string ignored;
    Json value;
    if (!parseFigureValue(figureText, value, ignored))
        return "";
    return value[kFigureJsonSetting][kDirectionJsonSetting].string_value();
}

int LineRuleBuilder::applyCurrentSetting(SettingValues& values, std::string& err)
{
    if (!supported)
        return 0;

    // The order matters: the lines must be taken before armingLineCount counts them for the
    // default schedule, and a figure that fails to parse returns before anything is posted.
    applyRuleValues(values);
    if (const int result = takeHostLines(values, err); result < 0)
        return result;
    applyDefaultSchedule(armingLineCount());
    return postSetReqCommand(err);
}

// Works in three steps: read all slots into a local array, return early if nothing the camera
// stores has changed, else build a new packed list. param is not touched until all slots have
// parsed, so a bad figure leaves the old lines whole.
int LineRuleBuilder::takeHostLines(const SettingValues& values, std::string& err)
{
    const int slots = std::min(m_shape.lineSlots, kMaxRegionCount);
    const int shownCount = shownLineCount();
    const lineConfig noLine;

    // Each slot as the host sends it, and whether it differs from what it was shown in what
    // goes to the camera (points, direction); colours and show flags are the builder's own.
    struct HostSlot
    {
        lineConfig line;
        bool drawn = false;
        bool asShown = true;
    };
    HostSlot host[kMaxRegionCount];
    bool changed = false;
    for (int slot = 1; slot <= slots; ++slot)
    {
        HostSlot& hostSlot = host[slot - 1];
        const lineConfig& shown = slot <= shownCount ? param.lines[slot - 1] : noLine;
        // Starts from the shown line because getReginPoint leaves its argument alone when there is
        // no figure.
        hostSlot.line = shown;
        // A slot the host did not send is an empty one.
        const auto it = values.find(figureId(slot));
        if (it != values.end())
        {
            const int result = getReginPoint(it->second, hostSlot.line, err);
            if (result < 0)
                return result;
            hostSlot.drawn = result > 0;
        }
        if (!hostSlot.drawn)
        {
            // An empty slot is a change only if a line was shown there, which means the user
            // deleted it.
            hostSlot.asShown = shown.pointCount == 0;
        }
        else
        {
            const lineConfig& line = hostSlot.line;
            // The four floats lie next to each other and are compared exactly. This relies on a
            // coordinate coming back unchanged from the trip to a fraction and back; a loss there
            // would make an untouched line look edited.
            hostSlot.asShown = shown.pointCount != 0
                && std::equal(&line.points[0][0], &line.points[0][0] + 4, &shown.points[0][0])
                && figureDirection(it->second) == getLineDirection(shown.direction);
        }
        changed = changed || !hostSlot.asShown;
    }

    if (!changed)
    {
        // The lines go back as the camera holds them (those the host shows empty included);
        // colours and show-on-camera flags are the builder's own.
        for (int slot = 1; slot <= shownCount; ++slot)
        {
            // An empty slot brings no colour or flag, so the record keeps its own.
            if (!host[slot - 1].drawn)
                continue;
            param.lines[slot - 1].color = host[slot - 1].line.color;
            param.lines[slot - 1].showOnCamera = host[slot - 1].line.showOnCamera;
        }
        return 0;
    }

    // Drawn lines are packed at the front in slot order. A line left as it was shown keeps the
    // keys the camera gave and its direction texts; another is the user's, written whole.
    lineConfig lines[kMaxRegionCount];
    LineFacts facts[kMaxRegionCount];
    int count = 0;
    bool inPlace = true;
    for (int slot = 1; slot <= slots; ++slot)
    {
        const HostSlot& hostSlot = host[slot - 1];
        if (!hostSlot.drawn)
            continue;
        // Stays true only while the drawn slots are 1, 2, 3 and so on without a gap. With slots 1
        // and 3 drawn, slot 3 moves to position 1 and inPlace turns false.
        inPlace = inPlace && count == slot - 1;
        lines[count] = hostSlot.line;
        if (hostSlot.asShown)
        {
            // Restores the held code, which may be one that getReginPoint could only read as 0.
            // The copied facts keep absent keys absent.
            lines[count].direction = param.lines[slot - 1].direction;
            facts[count] = param.lineFacts[slot - 1];
        }
        ++count;
    }
    // A slot after the drawn ones that the camera holds undrawn and the host left empty stays
    // the camera's (the second line of a pair keeps its keys).
    for (int position = count; position < slots; ++position)
    {
        // After a gap the positions no longer match the camera's, so nothing more is kept.
        // Example: slot 1 redrawn and slot 2 undrawn on both sides gives count 1, and position 1
        // keeps its record and facts.
        inPlace = inPlace && !host[position].drawn;
        if (inPlace && position < shownCount && host[position].asShown)
        {
            lines[position] = param.lines[position];
            facts[position] = param.lineFacts[position];
        }
    }
    // Whole arrays are copied, so positions past the kept lines are reset too. This must follow
    // the loops above, which still read the old param.lines.
    std::copy(std::begin(lines), std::end(lines), std::begin(param.lines));
    std::copy(std::begin(facts), std::end(facts), std::begin(param.lineFacts));
    param.regionCount = count;
    setFiguresByUser();
    return 0;
}

int LineRuleBuilder::updateCurrentSetting(SettingValues& values)
{
    if (!supported)
        return 0;

    updateRuleValues(values);
    const int shown = shownLineCount();
    // Runs over all slots, not just the shown ones, so that a figure left in the host's values
    // from a line that is gone gets emptied.
    for (int slot = 1; slot <= m_shape.lineSlots; ++slot)
    {
        std::string& figure = values[figureId(slot)];
        if (slot <= shown)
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
    // A result of 0 means the names match. Both branches, and items of other names, end in
    // ItemWalk::next, so the state and the class type may come in either order.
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
