/*
 * Supplies the answers of the thermal configuration pages as fixed key=value lists and loads them
 * into the fake camera. All pages but the alarm areas have a single answer. The areas are computed
 * from their id and stored as separate records, so a query gets the area it names. Points and
 * regions are flat runs of repeated keys, so the order of the entries is part of the data.
 */
#include "simulated_thermal_pages.h"

#include <string>

namespace test {

// Switches come in two spellings, "true" or "false" and "1" or "0", and temperatures may be
// negative, fractional or whole ("-20.55", "45.5", "150"), so a reader has to cope with all of
// these. Of the three colour bands, Large, Range and Small, only the first is enabled.
ParamList simulatedTemperatureParameters()
{
    return {{"IsOpenTemperatureMeasure", "true"}, {"TemperatureUnit", "0"}, {"lengthUnit", "0"},
        {"CavityTemoperature", "36.6"}, {"Physicsinfo", "0.5"}, {"areaIdDisplayMode", "1"},
        {"tempConsumeMode", "2"}, {"Transmissivity", "95"}, {"DisplayMode", "3"},
        {"OSDFontBorderEnable", "1"}, {"FontSizeMode", "2"}, {"AreaFeatureTemprShowMode", "5"},
        {"ThermalMeasureMode", "0"}, {"IsDisplayAlarmArea", "true"}, {"AlarmInterval", "30"},
        {"AlarmDelay", "2"}, {"TemperatureMin", "-20.55"}, {"TemperatureMax", "150"},
        {"MaptoOpticalMode", "1"}, {"PreventOverheatMode", "2"}, {"AutoMasking", "60"},
        {"DrcMode", "2"}, {"DrcModeTemperatureMin", "20"}, {"DrcModeTemperatureMax", "45.5"},
        {"LargeEnable", "true"}, {"LargeTemperature", "60"}, {"LargeColor_R", "255"},
        {"LargeColor_G", "0"}, {"LargeColor_B", "0"}, {"RangeEnable", "false"},
        {"RangeMinTemperature", "30"}, {"RangeMaxTemperature", "40"}, {"RangeColor_R", "0"},
        {"RangeColor_G", "255"}, {"RangeColor_B", "0"}, {"SmallEnable", "false"},
        {"SmallTemperature", "5"}, {"SmallColor_R", "0"}, {"SmallColor_G", "0"},
        {"SmallColor_B", "255"}, {"RawUploadInterval", "2"}};
}

// Apart from the id, the name and the shape with its points, the areas are alike.
ParamList simulatedAlarmArea(int areaId)
{
    // Area 0 gets shape 3, odd ids shape 4 and the other even ids shape 2: area 1 gives 4 and area
    // 2 gives 2.
    const int shape = areaId == 0 ? 3 : areaId % 2 == 1 ? 4 : 2;
    ParamList list = {{"temperAlarmParamCount", "1"}, {"temperAlarmParamStart", "1"},
        {"measureID", "0"}, {"areaId", std::to_string(areaId)}, {"areaFlag", "true"},
        {"areaName", "Area" + std::to_string(areaId)}, {"areaShapeType", std::to_string(shape)},
        {"alarmType", "1"}, {"warningValue", "48"}, {"alarmValue", "50"},
        {"alarmMaxValue", "60"}, {"timeDuration", "1"}, {"emissivity", "0.95"},
        {"targetSpace", "15"}, {"reflectTempEnable", "0"}, {"reflectTempValue", "50"},
        {"ignoreObjectMode", "1"}, {"alarmFlag", "1"}, {"maskEnable", "0"}, {"groupId", "2"}};
    // Only shapes 4 and 2 carry points; area 0 goes on straight to the end entry.
    if (shape == 4)
    {
        list.insert(list.end(), {{"QZPointCoordinateCount", "4"},
            {"QZPointCoordinateStart", "1"}, {"PointX", "10"}, {"PointY", "10"},
            {"QZPointCoordinateNext", "2"}, {"PointX", "60"}, {"PointY", "10"},
            {"QZPointCoordinateNext", "3"}, {"PointX", "60"}, {"PointY", "50"},
            {"QZPointCoordinateNext", "4"}, {"PointX", "10"}, {"PointY", "50"},
            {"QZPointCoordinateEnd", "1"}});
    }
    else if (shape == 2)
    {
        list.insert(list.end(), {{"QZPointCoordinateCount", "2"},
            {"QZPointCoordinateStart", "1"}, {"PointX", "20"}, {"PointY", "30"},
            {"QZPointCoordinateNext", "2"}, {"PointX", "80"}, {"PointY", "70"},
            {"QZPointCoordinateEnd", "2"}});
    }
    // Added last, because the end entry has to follow the points when there are any.
    list.emplace_back("temperAlarmParamEnd", "1");
    return list;
}

// One region holds three points, (10, 10), (50, 10) and (30, 40). "next_pointURL" announces points
// 2 and 3, and the region is closed after its points.
ParamList simulatedPrivacyMasks()
{
    return {{"shieldEnable", "1"}, {"showShieldEnable", "0"}, {"regionCount", "1"},
        {"regionBegin", "1"}, {"pointCount", "3"}, {"pointBegin", "1"}, {"pointX", "10"},
        {"pointY", "10"}, {"next_pointURL", "2"}, {"pointX", "50"}, {"pointY", "10"},
        {"next_pointURL", "3"}, {"pointX", "30"}, {"pointY", "40"}, {"pointEnd", "3"},
        {"regionEnd", "1"}};
}

// The two temperatures differ, so a mix-up of the keys shows in a test.
ParamList simulatedAmbientTemperature()
{
    return {{"environmentTemperature", "23.5"}, {"selfAdaptiveEnvironmentTemperature", "21"}};
}

ParamList simulatedVersionInformation()
{
    return {{"Version", "V2.1.7"}, {"Sequence", "123"}};
}

// Loads the five configuration pages; playThermalCamera calls it after its own answers.
void playThermalPages(FakeCamera& camera)
{
    camera.setParams(
        FakeCamera::kParamCgi, "thermalImagerConfigureParam", simulatedTemperatureParameters());
    // Each area answers with its own id and values; the query names the area "areaID", the
    // set command "areaId".
    camera.setRecordKeys(FakeCamera::kParamCgi, "temperAlarmParam", "areaID", "areaId");
    // The loop's number is both the key under which the record is stored and the id inside the
    // record, so the two cannot drift apart.
    for (int area = 0; area < kSimulatedAlarmAreaCount; ++area)
    {
        camera.setRecordParams(FakeCamera::kParamCgi, "temperAlarmParam", std::to_string(area),
            simulatedAlarmArea(area));
    }
    camera.setParams(FakeCamera::kParamCgi, "shieldArea", simulatedPrivacyMasks());
    camera.setParams(
        FakeCamera::kParamCgi, "environmentTemperature", simulatedAmbientTemperature());
    camera.setParams(
        FakeCamera::kParamCgi, "AIThermalVersionInfo", simulatedVersionInformation());
}

} // namespace test
