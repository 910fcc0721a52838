#include "led_control_setting_builder.h"

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/log.h>
#include <nx/vms_server_plugins/analytics/common/number_text.h>

namespace nx::vms_server_plugins::analytics::thermal {

using nx::vms_server_plugins::analytics::forEachAnswerLine;

namespace {

constexpr int kFlickerMode = 3;
constexpr int kTimerMode = 4;
constexpr int kDefaultFlickerIntervalMs = 100;

struct DisplayMode
{
    int code;
    const std::string& suffix;
    const char* caption;
};

// In the order the host offers them.
const DisplayMode kDisplayModes[] = {
    {1, kLedDisplayOpenTypeSetting, "Open"},
    {2, kLedDisplayCloseTypeSetting, "Close"},
    {kFlickerMode, kLedDisplayFlickerTypeSetting, "Flicker"},
    {kTimerMode, kLedDisplayTimerTypeSetting, "Timer"},
    {8, kLedDisplayAlwaysOnTypeSetting, "Alarm always on"},
};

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

ledControlSettingsBuilder::ledControlSettingsBuilder(): ThermalPageBuilder(ledPage())
{
}

std::string ledControlSettingsBuilder::sectionItems() const
{
    const std::string idName = settingId(kLedControlIdSetting);
    const std::string firstId = idName + ".0";
    Choices modes;
    for (const auto& mode: kDisplayModes)
        modes.emplace_back(settingId(mode.suffix), mode.caption);

    const std::string items =
        R"({"type": "ComboBox", "caption": "ID", "name": )" + jsonText(idName)
            + R"(, "defaultValue": )" + jsonText(firstId) + ", "
            + choiceMembers({{firstId, "0"}}) + "},\n"
        + R"({"type": "ComboBox", "caption": "Display Mode", "name": )"
            + jsonText(settingId(kLedDisplayTypeSetting)) + R"(, "defaultValue": )"
            + jsonText(settingId(kLedDisplayOpenTypeSetting)) + ", " + choiceMembers(modes)
            + "},\n"
        + R"({"type": "TextField", "name": )" + jsonText(settingId(kFlickerIntervalSetting))
            + R"json(, "caption": "Flicker Interval(ms)", "defaultValue": "0", )json"
            R"json("description": "The setting can only take effect when the Display mode is )json"
            R"json(Flicker,limit input from 100 to 10000.", )json"
            R"json("validationErrorMessage": "Only numbers values can be entered,limit input )json"
            R"json(from 100 to 10000.", "validationRegex": "^(0|[1-9][0-9]{2,3}|10000)$", )json"
            R"json("validationRegexFlags": "i"},)json" "\n"
        + R"({"type": "TextField", "name": )" + jsonText(settingId(kBrightnessSetting))
            + R"json(, "caption": "Brightness", "defaultValue": "0", )json"
            R"json("validationErrorMessage": "Only numbers values can be entered,limit input )json"
            R"json(from 0 to 100.", "validationRegex": "^(100|[1-9]?[0-9])$", )json"
            R"json("validationRegexFlags": "i"})json";
    return groupBox("Settings", items);
}

void ledControlSettingsBuilder::readParamAnswer(std::string_view answer)
{
    ScheduleAnswerReader schedule(param.timer);
    forEachAnswerLine(answer,
        [this, &schedule](const std::string& key, std::string_view value)
        {
            // Numbers that do not read keep the value held before.
            if (key == kLedID)
                readLeadingInt(value, param.ledId);
            else if (key == kDisplayMode)
                readLeadingInt(value, param.displayMode);
            else if (key == kBrightness)
                readLeadingInt(value, param.brightness);
            else if (key == kFlickerInterval)
                readLeadingInt(value, param.flickerInterval);
            else
                schedule.readLine(key, value);
            return true;
        });
    schedule.keepDescribedEntries();
}

std::string ledControlSettingsBuilder::getLedIDType() const
{
    return settingId(kLedControlIdSetting) + "." + std::to_string(param.ledId);
}

std::string ledControlSettingsBuilder::getLedDisplayType() const
{
    for (const auto& mode: kDisplayModes)
    {
        if (mode.code == param.displayMode)
            return settingId(mode.suffix);
    }
    return settingId(kLedDisplayOpenTypeSetting);
}

void ledControlSettingsBuilder::takeHostValues(const SettingValues& values)
{
    // What the host did not send, or sent back as it was shown, stays as the camera holds it:
    // a display mode without a choice of its own goes back as it came.
    const auto changed =
        [this, &values](const std::string& suffix)
        {
            return changedHostValue(values, settingId(suffix));
        };
    if (const std::string* id = changed(kLedControlIdSetting))
    {
        const size_t dot = id->rfind('.');
        if (dot != std::string::npos && dot + 1 < id->size())
            readLeadingInt(std::string_view(*id).substr(dot + 1), param.ledId);
    }
    if (const std::string* mode = changed(kLedDisplayTypeSetting))
    {
        for (const auto& known: kDisplayModes)
        {
            if (*mode == settingId(known.suffix))
                param.displayMode = known.code;
        }
    }
    // A text that is not a number keeps the value held before.
    if (const std::string* interval = changed(kFlickerIntervalSetting))
        readLeadingInt(*interval, param.flickerInterval);
    if (const std::string* brightness = changed(kBrightnessSetting))
        readLeadingInt(*brightness, param.brightness);

    fillWholeWeekIfEmpty(param.timer.scheduleCount, param.timer.schedules);
}

void ledControlSettingsBuilder::giveHostValues(SettingValues& values) const
{
    values[settingId(kLedControlIdSetting)] = getLedIDType();
    values[settingId(kLedDisplayTypeSetting)] = getLedDisplayType();
    values[settingId(kFlickerIntervalSetting)] = std::to_string(param.flickerInterval);
    values[settingId(kBrightnessSetting)] = std::to_string(param.brightness);
}

std::string ledControlSettingsBuilder::setQueryParams() const
{
    std::string query = "&LedControlCount=1&LedControlBegin=1";
    // The camera has one LED, number 0, whatever it reported.
    appendQueryParam(query, kLedID, 0);
    appendQueryParam(query, kDisplayMode, param.displayMode);
    appendQueryParam(query, kBrightness, param.brightness);
    if (param.displayMode == kFlickerMode)
    {
        appendQueryParam(query, kFlickerInterval,
            param.flickerInterval == 0 ? kDefaultFlickerIntervalMs : param.flickerInterval);
    }
    if (param.displayMode == kTimerMode)
        query += addScheduleToStr(param.timer.schedules, param.timer.scheduleCount);
    query += "&LedControlEnd=1";
    return query;
}

} // namespace nx::vms_server_plugins::analytics::thermal
