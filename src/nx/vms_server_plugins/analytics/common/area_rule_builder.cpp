#include "area_rule_builder.h"

#include <algorithm>
#include <cmath>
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
    return "/cgi-bin/param.cgi?action=set&type=" + m_rule.paramType + "&cameraID="
        + std::to_string(deviceParam.channel) + ruleQueryParams()
        + addRegionToStr(param.regions, param.regionCount)
        + addScheduleToStr(param.schedules, param.scheduleCount);
}

int AreaRuleBuilder::parseGetReqCommand(const std::string& answer)
{
    if (isCameraRefusal(answer))
    {
        RULE_PRINT << m_rule.className << "::parseGetReqCommand urlResponse fail, urlResponse:"
            << answer;
        return -1;
    }

    int region = -1;
    int point = -1;
    ScheduleAnswerReader schedule(param);

    // Positions come from the camera: they only ever index the records once within bounds.
    const auto positionNumber =
        [](std::string_view value, int capacity)
        {
            int number = 0;
            if (!readLeadingInt(value, number) || number < 1 || number > capacity)
                return -1;
            return number - 1;
        };

    forEachAnswerLine(answer,
        [&](const std::string& key, std::string_view value)
        {
            if (region >= 0 && region >= param.regionCount)
            {
                RULE_PRINT << m_rule.className << "::parseGetReqCommand fail regionId:" << region
                    << " count:" << param.regionCount;
                return false;
            }
            if (region >= 0 && point >= 0 && point >= param.regions[region].pointCount)
            {
                RULE_PRINT << m_rule.className << "::parseGetReqCommand fail regionId:" << region
                    << " pointId:" << point << " count:" << param.regions[region].pointCount;
                return false;
            }
            if (!schedule.checkPosition(m_rule))
                return false;

            if (readRuleAnswerLine(key, value))
                return true;
            if (schedule.readLine(key, value))
            {
                noteRuleKeyRead();
                return true;
            }

            if (key == kRegionCount)
            {
                if (readLeadingInt(value, param.regionCount))
                    param.regionCount = std::clamp(param.regionCount, 0, kMaxRegionCount);
            }
            else if (key == kRegionRegin || key == kRegionNextURL)
            {
                region = positionNumber(value, kMaxRegionCount);
                point = -1;
                if (region >= 0)
                    param.regions[region].pointCount = 0;
            }
            else if (key == kPointCount)
            {
                if (region >= 0)
                {
                    int& count = param.regions[region].pointCount;
                    if (readLeadingInt(value, count))
                        count = std::clamp(count, 0, kMaxRegionPointCount);
                }
            }
            else if (key == kPointBegin || key == kPointNextURL)
            {
                point = positionNumber(value, kMaxRegionPointCount);
            }
            else if (key == kPointX || key == kPointY)
            {
                if (region >= 0 && point >= 0)
                {
                    const int axis = key == kPointX ? 0 : 1;
                    float& coordinate = param.regions[region].points[point][axis];
                    if (readLeadingFloat(value, coordinate))
                    {
                        coordinate = withinCameraRange(
                            coordinate, axis == 0 ? m_figures.width : m_figures.height);
                    }
                }
            }
            else
            {
                return true;
            }
            noteRuleKeyRead();
            return true;
        });

    schedule.finish();
    return 0;
}

//-------------------------------------------------------------------------------------------------
// Host values.

int AreaRuleBuilder::getReginPoint(
    const std::string& figureText, regionConfig& region, std::string& err) const
{
    std::string parseError;
    const Json value = Json::parse(figureText, parseError);
    if (!parseError.empty())
    {
        err += parseError;
        return -1;
    }

    const Json& figure = value[kFigureJsonSetting];
    if (figure.is_null())
    {
        region.pointCount = 0;
    }
    else
    {
        const Json::array& points = figure[kPointsJsonSetting].array_items();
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

    // Drawn polygons are packed at the front in slot order. A slot the host did not send is
    // an empty one; a slot whose figure does not parse stops the write.
    int regionCount = 0;
    for (int slot = 1; slot <= kMaxRegionCount; ++slot)
    {
        const auto it = values.find(
            settingId(m_figures.settingSuffix) + std::to_string(slot) + kFigureSetting);
        if (it == values.end())
            continue;
        const int result = getReginPoint(it->second, param.regions[regionCount], err);
        if (result < 0)
            return result;
        if (result > 0)
            ++regionCount;
    }
    param.regionCount = regionCount;

    applyDefaultSchedule(param.regionCount);
    return postSetReqCommand(err);
}

int AreaRuleBuilder::updateCurrentSetting(SettingValues& values)
{
    if (!supported)
        return 0;

    updateRuleValues(values);
    for (int slot = 1; slot <= kMaxRegionCount; ++slot)
    {
        std::string& figure =
            values[settingId(m_figures.settingSuffix) + std::to_string(slot) + kFigureSetting];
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
