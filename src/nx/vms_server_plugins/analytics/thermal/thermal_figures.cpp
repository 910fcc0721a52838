/*
 * Converts figures between the JSON text of a setting, whose points are fractions of the picture,
 * and arrays of camera units. parseFigureValue gives the JSON from which takePolygonFigure fills a
 * region, takeAnsweredPoints fills an array from a camera answer, and figureValue builds the text
 * again from such an array. Target arrays are bare pointers, so their size has to be settled
 * before they are filled.
 */
#include "thermal_figures.h"

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/json_text.h>
#include <nx/vms_server_plugins/analytics/common/number_text.h>

#include "thermal_page_builder.h"

namespace nx::vms_server_plugins::analytics::thermal {

namespace {

/**
 * A figure coordinate within the picture, in camera units; anything but a finite number counts
 * as 0.
 */
float cameraUnits(const Json& coordinate)
{
    return fractionToCameraUnits(coordinate.number_value(), kFigureCameraScale);
}

} // namespace

bool parseFigureValue(const std::string& text, Json& value, std::string& err)
{
    std::string parseError;
    // On failure json11 returns a null value, so the caller's previous content is gone in either
    // case.
    value = Json::parse(text, parseError);
    if (parseError.empty())
        return true;
    err += parseError;
    return false;
}

void figurePointsInCameraUnits(const Json::array& points, float (*target)[2])
{
    // No bound is checked here: the target needs room for points.size() pairs. A point [0.25, 0.5]
    // is stored as 25 and 50.
    for (size_t i = 0; i < points.size(); ++i)
    {
        target[i][0] = cameraUnits(points[i][0]);
        target[i][1] = cameraUnits(points[i][1]);
    }
}

bool takePolygonFigure(const Json& figure, regionConfig& region)
{
    const Json::array& points = figure[kPointsJsonSetting].array_items();
    // Checked before the first write, which keeps the region unchanged on refusal. A figure
    // without a points array reads as an empty one and sets the count to 0.
    if (points.size() > (size_t) kMaxRegionPointCount)
        return false;
    region.pointCount = (int) points.size();
    figurePointsInCameraUnits(points, region.points);
    region.color = figure[kColorJsonSetting].string_value();
    return true;
}

bool takeAnsweredPoints(const std::vector<BlockEntry>& entries, const std::string& xKey,
    const std::string& yKey, float (*points)[2])
{
    // Collected here first, so that a bad coordinate in the last entry cannot leave the caller
    // with half of the new points.
    float read[kMaxRegionPointCount][2] = {};
    if (entries.size() > (size_t) kMaxRegionPointCount)
        return false;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        for (int axis = 0; axis < 2; ++axis)
        {
            const std::string* text = entries[i].value(axis == 0 ? xKey : yKey);
            float coordinate = 0.0F;
            if (!text || !readLeadingFloat(*text, coordinate))
                return false;
            read[i][axis] = withinCameraRange(coordinate, kFigureCameraScale);
        }
    }
    // Rows from entries.size() on keep their old content, so the caller has to keep the count
    // itself.
    for (size_t i = 0; i < entries.size(); ++i)
    {
        points[i][0] = read[i][0];
        points[i][1] = read[i][1];
    }
    return true;
}

std::string figureValue(const float (*points)[2], int count, const std::string& color,
    bool showOnCamera, const std::string& label, bool isLine)
{
    // The label and the show-on-camera flag passed in are dropped along with the figure.
    if (count <= 0)
    {
        return valueJsonText(Json(Json::object{
            {kFigureJsonSetting, Json(nullptr)},
            {kLabelJsonSetting, Json("")},
            {kShowOnCameraJsonSetting, Json(false)},
        }));
    }

    Json::array pairs;
    for (int i = 0; i < count; ++i)
    {
        pairs.push_back(Json(Json::array{
            Json(cameraUnitsToFraction(points[i][0], kFigureCameraScale)),
            Json(cameraUnitsToFraction(points[i][1], kFigureCameraScale)),
        }));
    }
    Json::object figure{
        {kColorJsonSetting,
            Json(color.find('#') != std::string::npos ? color : kSapphireColorJsonSetting)},
        {kPointsJsonSetting, Json(pairs)},
    };
    if (isLine)
        figure[kDirectionJsonSetting] = Json("left");
    return valueJsonText(Json(Json::object{
        {kFigureJsonSetting, Json(figure)},
        {kLabelJsonSetting, Json(label)},
        {kShowOnCameraJsonSetting, Json(showOnCamera)},
    }));
}

std::string figureRepeater(int count, const std::string& groupCaption,
    const std::string& figureType, const std::string& figureId, const std::string& figureMembers)
{
    // figureMembers is inserted as it stands right after the name, so it must be empty or start
    // with a comma; the caption, type and id are quoted by jsonText.
    return R"({"type": "Repeater", "count": )" + std::to_string(count)
        + R"(, "template": {"type": "GroupBox", "caption": )" + jsonText(groupCaption)
        + R"(, "filledCheckItems": [)" + jsonText(figureId) + R"(], "items": [{"type": )"
        + jsonText(figureType) + R"(, "name": )" + jsonText(figureId) + figureMembers + "}]}}";
}

} // namespace nx::vms_server_plugins::analytics::thermal
