// What a Veltrix "QVM-F" thermal camera answers for its configuration pages: the thermal
// imager parameters, the temperature alarm areas, the privacy masks, the ambient temperature
// and the version information, in the camera's own key=value form. Shared by the tests and by
// plugin-host.
#pragma once

#include "fake_camera.h"

namespace test {

/** "thermalImagerConfigureParam": measurement on, manual dimming, the greater band on. */
ParamList simulatedTemperatureParameters();

/** The camera's temperature alarm areas, 0 to 19. */
constexpr int kSimulatedAlarmAreaCount = 20;

/**
 * "temperAlarmParam" of one area, as the camera answers a query for it: area 0 a rectangle,
 * an odd area a polygon of four points, an even one a line.
 */
ParamList simulatedAlarmArea(int areaId);

/** "shieldArea": masking on, display off, one triangle. */
ParamList simulatedPrivacyMasks();

/** "environmentTemperature": 23.5 set, 21 self-adaptive. */
ParamList simulatedAmbientTemperature();

/** "AIThermalVersionInfo": version and sequence number. */
ParamList simulatedVersionInformation();

/** Makes the camera answer the configuration pages, each alarm area with its own record. */
void playThermalPages(FakeCamera& camera);

} // namespace test
