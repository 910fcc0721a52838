#include "led_control_setting_builder.h"

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/camera_answer.h>
#include <nx/vms_server_plugins/analytics/common/log.h>

namespace nx::vms_server_plugins::analytics::thermal {

namespace {

constexpr int kFlickerMode = 3;
constexpr int kTimerMode = 4;
constexpr int kDefaultFlickerIntervalMs = 100;

const Validation kIntervalCheck{R"(^(0|[1-9][0-9]{2,3}|10000)$)",
    "Only numbers values can be entered,limit input from 100 to 10000."};
const Validation kBrightnessCheck{R"(^(100|[1-9]?[0-9])$)",
    "Only numbers values can be entered,limit input from 0 to 100."};

/** A display mode item: its suffix after the mode's own setting id. */
Choice displayMode(const std::string& settingSuffix, const char* caption, int code)
{
    return {settingSuffix.substr(kLedDisplayTypeSetting.size()), caption, code};
}

FieldTable table()
{
    FieldTable table;
    table.rows = {
        comboRow(kLedControlIdSetting, "ID", ".0", {{".0", "0", 0}}, kLedID).asNumbered(),
        // In the order the host offers them; any other code shows as "open".
        comboRow(kLedDisplayTypeSetting, "Display Mode", ".open",
            {displayMode(kLedDisplayOpenTypeSetting, "Open", 1),
                displayMode(kLedDisplayCloseTypeSetting, "Close", 2),
                displayMode(kLedDisplayFlickerTypeSetting, "Flicker", kFlickerMode),
                displayMode(kLedDisplayTimerTypeSetting, "Timer", kTimerMode),
                displayMode(kLedDisplayAlwaysOnTypeSetting, "Alarm always on", 8)},
            kDisplayMode),
        textRow(kFlickerIntervalSetting, "Flicker Interval(ms)", FieldType::integer, "0",
            kFlickerInterval)
            .describedAs("The setting can only take effect when the Display mode is Flicker,"
                "limit input from 100 to 10000.")
            .validatedBy(kIntervalCheck),
        textRow(kBrightnessSetting, "Brightness", FieldType::integer, "0", kBrightness)
            .validatedBy(kBrightnessCheck),
    };
    table.layout = {groupNode("Settings", {rowNode(kLedControlIdSetting),
        rowNode(kLedDisplayTypeSetting), rowNode(kFlickerIntervalSetting),
        rowNode(kBrightnessSetting)})};
    // The LED number, the flicker interval and the schedule go by rules of their own.
    table.setCommand = {{kLedDisplayTypeSetting}, {kBrightnessSetting}};
    return table;
}

PageDescription ledPage()
{
    PageDescription page;
    page.className = "ledControlSettingsBuilder";
    page.logPrefix = logPrefixOf(__FILE__);
    page.key = ledControlKey;
    page.caption = "Settings";
    page.paramType = "ledControlParam";
    page.paramLabel = "GetLedControlParam:";
    page.setLabel = "SetLedControlParam:";
    return page;
}

} // namespace

ledControlSettingsBuilder::ledControlSettingsBuilder(): FieldTablePage(ledPage(), table())
{
}

std::string ledControlSettingsBuilder::hostValueOf(const std::string& suffix) const
{
    SettingValues values;
    FieldTablePage::giveHostValues(values);
    return values[settingId(suffix)];
}

std::string ledControlSettingsBuilder::getLedIDType() const
{
    return hostValueOf(kLedControlIdSetting);
}

std::string ledControlSettingsBuilder::getLedDisplayType() const
{
    return hostValueOf(kLedDisplayTypeSetting);
}

std::string ledControlSettingsBuilder::recordFault(const CameraAnswer& answer) const
{
    if (const std::string fault = scheduleFault(answer); !fault.empty())
        return fault;
    return FieldTablePage::recordFault(answer);
}

void ledControlSettingsBuilder::readParamAnswer(const CameraAnswer& answer)
{
    FieldTablePage::readParamAnswer(answer);
    // An answer without a schedule leaves none: the timer then runs all week.
    const CountedBlock schedule = readCountedBlock(answer, scheduleBlockGrammar());
    if (!takeScheduleBlock(schedule, m_scheduleCount, m_schedules))
        m_scheduleCount = 0;
}

void ledControlSettingsBuilder::takeHostValues(const SettingValues& values)
{
    // The record's number is the one the camera described: the values read from one LED go
    // back to that LED, whatever number the host shows.
    const FieldValue cameraLed = value(kLedControlIdSetting);
    FieldTablePage::takeHostValues(values);
    value(kLedControlIdSetting) = cameraLed;
    fillWholeWeekIfEmpty(m_scheduleCount, m_schedules);
}

std::string ledControlSettingsBuilder::setQueryParams() const
{
    std::string query = "&LedControlCount=1&LedControlBegin=1&ID=";
    // A camera that named no LED has the one LED, number 0.
    const FieldValue& led = value(kLedControlIdSetting);
    if (!led.cameraText.empty())
        query += percentEncoded(led.cameraText);
    else
        query += std::to_string(led.known ? led.number : 0);
    query += tableQueryParams();

    const FieldValue& mode = value(kLedDisplayTypeSetting);
    const bool modeRead = mode.known && mode.cameraText.empty();
    const FieldValue& interval = value(kFlickerIntervalSetting);
    if (modeRead && mode.number == kFlickerMode && interval.known)
    {
        // An interval of 0 is none set: the camera is given its least.
        appendQueryParam(query, kFlickerInterval,
            interval.number == 0 ? kDefaultFlickerIntervalMs : interval.number);
    }
    if (modeRead && mode.number == kTimerMode)
        query += addScheduleToStr(m_schedules, m_scheduleCount);
    query += "&LedControlEnd=1";
    return query;
}

} // namespace nx::vms_server_plugins::analytics::thermal
