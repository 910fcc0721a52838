// Figure values of the thermal pages (the JSON text of a drawn line or polygon) and the
// figure repeaters of their settings sections.
#pragma once

#include <string>
#include <vector>

#include <nx/kit/json.h>

#include <nx/vms_server_plugins/analytics/common/camera_answer.h>
#include <nx/vms_server_plugins/analytics/common/intelligent_event_setting.h>

namespace nx::vms_server_plugins::analytics::thermal {

using Json = nx::kit::detail::json11::Json;

/** Camera units across and down the picture of a figure: 0 to 100 on both axes. */
constexpr float kFigureCameraScale = 100.0F;

/**
 * Parses a figure value. When it is not JSON (an empty text is not), the reader's message is
 * appended to `err` and the result is false.
 */
bool parseFigureValue(const std::string& text, Json& value, std::string& err);

/** The figure's points, each a pair of fractions of the picture, as camera units (0 to 100). */
void figurePointsInCameraUnits(const Json::array& points, float (*target)[2]);

/**
 * A polygon figure (not null) into the region: its points in camera units and its colour.
 * False, with the region unchanged, when it has more points than a region holds.
 */
bool takePolygonFigure(const Json& figure, regionConfig& region);

/**
 * The figure value of points in camera units: the colour when it holds "#" (else the default
 * sapphire), for lines the direction "left", the label and the show-on-camera flag; without
 * points the empty figure value.
 */
std::string figureValue(const float (*points)[2], int count, const std::string& color,
    bool showOnCamera, const std::string& label, bool isLine);

/**
 * The points a camera answered, one per entry of a counted block with its `xKey` and `yKey`,
 * in camera units put within the picture; false, with nothing written, when there are more
 * than a region holds or a coordinate is not a number.
 */
bool takeAnsweredPoints(const std::vector<BlockEntry>& entries, const std::string& xKey,
    const std::string& yKey, float (*points)[2]);

/** A repeater of `count` figure slots; `figureMembers` go into the figure item after its name. */
std::string figureRepeater(int count, const std::string& groupCaption,
    const std::string& figureType, const std::string& figureId, const std::string& figureMembers);

} // namespace nx::vms_server_plugins::analytics::thermal
