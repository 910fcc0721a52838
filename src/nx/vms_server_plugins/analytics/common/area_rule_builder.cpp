/*
 * Carries a rule's polygon regions between the host's setting texts, where points are fractions of
 * the frame, and param.regions, which holds them in camera units. readFigures fills param.regions
 * from a camera answer, and updateCurrentSetting writes them out as one JSON figure per slot.
 * applyCurrentSetting goes the other way: it parses the slots, decides whether the user changed
 * the regions, and posts the result to the camera. Slots count from 1 in setting names, while
 * param.regions counts from 0, and only its first regionCount entries are in use.
 */
#include "area_rule_builder.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "json_text.h"
#include "log.h"
#include <nx/kit/json.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/number_text.h>

namespace nx::vms_server_plugins::analytics {

using nx::kit::detail::json11::Json;

#define RULE_PRINT PLUGIN_LOG_WITH_PREFIX(m_rule.logPrefix)

namespace {

// The text of a slot with nothing drawn. getReginPoint reads the null figure back as a region with
// zero points.
Json emptyFigure()
{
    return Json(Json::object{
        {kFigureJsonSetting, Json(nullptr)},
        {kLabelJsonSetting, Json("")},
        {kShowOnCameraJsonSetting, Json(false)},
    });
}

} // namespace

AreaRuleBuilder::AreaRuleBuilder(RuleDescription rule, FigureFamily figures):
    RuleBuilderCore(std::move(rule)),
    m_figures(std::move(figures))
{
}

std::string AreaRuleBuilder::figureTemplate() const
{
    // The id carries its own quotes because it is pasted bare into the JSON below, once in
    // filledCheckItems and once as the item's name. Both must be the same id.
    const std::string figureId =
        "\"" + settingId(kPolygonIntelligentSetting) + "#" + kFigureSetting + "\"";
    return R"({"type": "GroupBox", "caption": "Polygon #", "filledCheckItems": [)" + figureId
        + R"(], "items": [{"type": "PolygonFigure", "name": )" + figureId
        + R"(, "minPoints": 3, "maxPoints": 8}]})";
}

//-------------------------------------------------------------------------------------------------
// Camera exchange.

std::string AreaRuleBuilder::createSetReqCommand() const
{
    // Regions the camera did not describe and the user did not draw stay the camera's.
    return "/cgi-bin/param.cgi?action=set&type=" + m_rule.paramType + "&cameraID="
        + std::to_string(deviceParam.channel) + ruleQueryParams()
        + (figuresKnown() ? addRegionToStr(param.regions, param.regionCount) : "")
        + scheduleQueryParams();
}

// Parses the camera's region block and, when take is set, stores it. With take false the answer is
// checked the same way but param stays as it was. A block that is not described returns its own
// state before any region is looked at.
CountedBlock::State AreaRuleBuilder::readFigures(const CameraAnswer& answer, bool take)
{
    const CountedBlock block = readCountedBlock(answer, regionBlockGrammar());
    if (!block.described())
        return block.state;

    // Work happens on a copy so that an unreadable coordinate halfway through leaves param.regions
    // whole. Copying the current regions first also carries their colour and show-on-camera values
    // through, since the loop fills only the points and their count.
    regionConfig regions[kMaxRegionCount];
    std::copy(std::begin(param.regions), std::end(param.regions), std::begin(regions));
    for (size_t i = 0; i < block.entries.size(); ++i)
    {
        regionConfig& region = regions[i];
        const std::vector<BlockEntry>& points = block.entries[i].inner;
        region.pointCount = (int) points.size();
        for (size_t j = 0; j < points.size(); ++j)
        {
            for (int axis = 0; axis < 2; ++axis)
            {
                float& coordinate = region.points[j][axis];
                if (!readLeadingFloat(*points[j].value(axis == 0 ? kPointX : kPointY), coordinate))
                    return CountedBlock::State::broken;
                // Every point stays on the camera's grid, whatever the camera answers.
                coordinate = withinCameraRange(
                    coordinate, axis == 0 ? m_figures.width : m_figures.height);
            }
        }
    }
    if (take)
    {
        // Colours and show-on-camera flags are the builder's own: the camera keeps neither.
        std::copy(std::begin(regions), std::end(regions), std::begin(param.regions));
        // Entries past the new count keep their old contents, so readers must stop at regionCount.
        param.regionCount = (int) block.entries.size();
    }
    return CountedBlock::State::described;
}

//-------------------------------------------------------------------------------------------------
// Host values.

int AreaRuleBuilder::getReginPoint(
    const std::string& figureText, regionConfig& region, std::string& err) const
{
    // Returns the number of points drawn, 0 for an empty slot, or -1 with the parser's message
    // added to err. On -1 the region is untouched.
    std::string parseError;
    const Json value = Json::parse(figureText, parseError);
    if (!parseError.empty())
    {
        err += parseError;
        return -1;
    }

    // json11 yields null for a missing key as well, so text without a figure counts as an empty
    // slot, just like an explicit null.
    const Json& figure = value[kFigureJsonSetting];
    if (figure.is_null())
    {
        region.pointCount = 0;
    }
    else
    {
        const Json::array& points = figure[kPointsJsonSetting].array_items();
        // Too many points would overrun region.points. The figure then counts as not drawn, and
        // the region keeps what the caller put in it.
        if (points.size() > (size_t) kMaxRegionPointCount)
            return 0;
        region.pointCount = (int) points.size();
        for (size_t i = 0; i < points.size(); ++i)
        {
            region.points[i][0] =
                fractionToCameraUnits(points[i][0].number_value(), m_figures.width);
            region.points[i][1] =
                fractionToCameraUnits(points[i][1].number_value(), m_figures.height);
        }
        region.color = figure[kColorJsonSetting].string_value();
    }
    region.showOnCamera = value[kShowOnCameraJsonSetting].bool_value();
    return region.pointCount;
}

int AreaRuleBuilder::setReginPoint(
    int slot, std::string& figureText, const regionConfig& region) const
{
    // A negative slot asks for an empty figure whatever the region holds, so the region argument
    // is then ignored.
    if (slot < 0 || region.pointCount == 0)
    {
        figureText = valueJsonText(emptyFigure());
        return 0;
    }

    Json::array points;
    const int count = std::clamp(region.pointCount, 0, kMaxRegionPointCount);
    for (int i = 0; i < count; ++i)
    {
        points.push_back(Json(Json::array{
            Json(cameraUnitsToFraction(region.points[i][0], m_figures.width)),
            Json(cameraUnitsToFraction(region.points[i][1], m_figures.height)),
        }));
    }
    // A colour counts as set only if it contains '#'. Otherwise the rule's default is shown, for
    // example for a region read from the camera that was never given a colour.
    const bool hasColor = region.color.find('#') != std::string::npos;
    figureText = valueJsonText(Json(Json::object{
        {kFigureJsonSetting, Json(Json::object{
            {kColorJsonSetting, Json(hasColor ? region.color : m_rule.defaultColor)},
            {kPointsJsonSetting, Json(points)},
        })},
        {kLabelJsonSetting, Json(m_rule.key + "#" + std::to_string(slot) + "#")},
        {kShowOnCameraJsonSetting, Json(region.showOnCamera)},
    }));
    return 0;
}

// Returns 0 at once for an unsupported rule, a negative value if a figure does not parse, and
// otherwise the result of posting the command.
int AreaRuleBuilder::applyCurrentSetting(SettingValues& values, std::string& err)
{
    if (!supported)
        return 0;

    if (m_rule.logsHostValues)
    {
        for (const auto& [key, value]: values)
            RULE_PRINT << "applyCurrentSetting Key: " << key << ", Value: " << value;
    }

    applyRuleValues(values);

    // A slot the host did not send is an empty one; a slot whose figure does not parse stops
    // the write, changing no region.
    const regionConfig noRegion;
    // Slots are parsed into this array first, and param.regions changes only after the whole set
    // has been read.
    regionConfig slots[kMaxRegionCount];
    bool drawn[kMaxRegionCount] = {};
    bool asShown = true;
    for (int slot = 1; slot <= kMaxRegionCount; ++slot)
    {
        const regionConfig& shown = slot <= param.regionCount ? param.regions[slot - 1] : noRegion;
        regionConfig& taken = slots[slot - 1];
        taken = shown;
        const auto it = values.find(
            settingId(m_figures.settingSuffix) + std::to_string(slot) + kFigureSetting);
        int result = 0;
        if (it != values.end())
        {
            result = getReginPoint(it->second, taken, err);
            if (result < 0)
                return result;
        }
        drawn[slot - 1] = result > 0;
        // An empty slot matches only a region without points. A drawn one needs the same point
        // count and exactly equal coordinates, compared as one flat run of floats: 4 points make 8
        // numbers. One differing slot makes the whole set count as edited.
        asShown = asShown && (result == 0
            ? shown.pointCount == 0
            : result == shown.pointCount
                && std::equal(&taken.points[0][0], &taken.points[0][0] + 2 * result,
                    &shown.points[0][0]));
    }

    if (asShown)
    {
        // The regions go back as the camera holds them (those the host shows empty included);
        // colours and show-on-camera flags are the builder's own.
        for (int slot = 1; slot <= param.regionCount; ++slot)
        {
            // An undrawn slot here belongs to a region without points, so there is no figure to
            // take a colour or flag from.
            if (!drawn[slot - 1])
                continue;
            param.regions[slot - 1].color = slots[slot - 1].color;
            param.regions[slot - 1].showOnCamera = slots[slot - 1].showOnCamera;
        }
    }
    else
    {
        // The user's regions: the drawn ones packed at the front in slot order.
        int regionCount = 0;
        for (int slot = 1; slot <= kMaxRegionCount; ++slot)
        {
            // With slots 1 and 3 drawn, they land in regions[0] and regions[1] and regionCount
            // becomes 2, so the host's next update shows them in slots 1 and 2. Reading from slots
            // rather than param.regions keeps the packing from overwriting its own source.
            if (drawn[slot - 1])
                param.regions[regionCount++] = slots[slot - 1];
        }
        param.regionCount = regionCount;
        // Has to precede the figuresKnown() check below and the building of the command, which
        // sends regions only when that check holds.
        setFiguresByUser();
    }

    // A region the camera holds without points arms nothing.
    const int held = std::clamp(param.regionCount, 0, kMaxRegionCount);
    // Passes the number of regions that have points, or 0 while the figures are unknown. The clamp
    // on held keeps the count inside the array.
    applyDefaultSchedule(figuresKnown() ? (int) std::count_if(param.regions, param.regions + held,
        [](const regionConfig& region) { return region.pointCount > 0; }) : 0);
    return postSetReqCommand(err);
}

int AreaRuleBuilder::updateCurrentSetting(SettingValues& values)
{
    if (!supported)
        return 0;

    updateRuleValues(values);
    for (int slot = 1; slot <= kMaxRegionCount; ++slot)
    {
        // Indexing creates the setting if the host's map lacks it, so every slot gets a text.
        std::string& figure =
            values[settingId(m_figures.settingSuffix) + std::to_string(slot) + kFigureSetting];
        // Slots past regionCount are written as empty figures, which clears polygons left over in
        // the values. regions[0] is only a placeholder there, because slot -1 makes setReginPoint
        // ignore it.
        if (slot <= param.regionCount)
            setReginPoint(slot, figure, param.regions[slot - 1]);
        else
            setReginPoint(-1, figure, param.regions[0]);
    }
    return 0;
}

//-------------------------------------------------------------------------------------------------

RuleDescription behaviourRule(RuleDescription own)
{
    // Completes a partly filled description. The caller must set paramType, since abilityType is
    // derived from it: "X" gives "XAbility". The fields assigned below override the caller's
    // values, and the rest, such as key, pass through.
    RuleDescription rule = std::move(own);
    rule.abilityType = rule.paramType + "Ability";
    // The camera answers these rules with the labels of its perimeter rule.
    rule.abilityLabel = "GetPerimeterAbility:";
    rule.paramLabel = "GetPerimeterParam:";
    rule.setLabel = "SetPerimeterParam:";
    rule.logsKeyObjectId = false;
    rule.defaultColor = kVioletColorJsonSetting;
    rule.targetTypeFilter = false;
    rule.snapshot = true;
    rule.objectAttributes = false;
    return rule;
}

} // namespace nx::vms_server_plugins::analytics
