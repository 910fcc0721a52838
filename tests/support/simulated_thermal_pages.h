// What a Veltrix "QVM-F" thermal camera answers for its configuration pages: the thermal
// imager parameters, the temperature alarm areas, the privacy masks, the ambient temperature
// and the version information, in the camera's own key=value form. Shared by the tests and by
// plugin-host.
#pragma once

#include "fake_camera.h"

namespace test {

/** "thermalImagerConfigureParam": measurement on, manual dimming, the greater band on. */
ParamList simulatedTemperatureParameters();

/**
 * "temperAlarmParam" of one area: area 0 a rectangle, an odd area a polygon of four points,
 * an even one a line. The camera answers the group whatever area is asked for, so the fake
 * camera holds one area at a time.
 */
ParamList simulatedAlarmArea(int areaId);

/** "shieldArea": masking on, display off, one triangle. */
ParamList simulatedPrivacyMasks();

/** "environmentTemperature": 23.5 set, 21 self-adaptive. */
ParamList simulatedAmbientTemperature();

/** "AIThermalVersionInfo": version and sequence number. */
ParamList simulatedVersionInformation();

/** Makes the camera answer the configuration pages (area 1 for the alarm areas). */
void playThermalPages(FakeCamera& camera);

} // namespace test
