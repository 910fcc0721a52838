// What the tests of the thermal configuration pages share: the page's settings section as
// JSON, expected section items, camera answers, and an alarm area as a page the fixture of
// thermal_test_support.h can hold.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <nx/vms_server_plugins/analytics/thermal/alarm_configuration_setting_builder.h>

#include <support/simulated_thermal_pages.h>

#include "thermal_test_support.h"

namespace test::thermal_pages {

using Json = nlohmann::json;
using Values = std::map<std::string, std::string>;

/** The section piece without its trailing comma and line feed, parsed. */
inline Json sectionOf(const std::string& piece)
{
    EXPECT_GE(piece.size(), 2U);
    if (piece.size() < 2)
        return Json();
    EXPECT_EQ(piece.substr(piece.size() - 2), ",\n");
    return Json::parse(piece.substr(0, piece.size() - 2));
}

inline Json checkBox(const std::string& caption, const std::string& name)
{
    return {{"type", "CheckBox"}, {"caption", caption}, {"name", name}, {"defaultValue", false}};
}

/** A combo box; its items are given as (suffix after `name`, caption). */
inline Json comboBox(const std::string& caption, const std::string& name,
    const std::string& defaultItem, const std::vector<std::pair<std::string, std::string>>& items)
{
    Json range = Json::array();
    Json captions = Json::object();
    for (const auto& [suffix, itemCaption]: items)
    {
        range.push_back(name + suffix);
        captions[name + suffix] = itemCaption;
    }
    return {{"type", "ComboBox"}, {"caption", caption}, {"name", name},
        {"defaultValue", name + defaultItem}, {"range", range}, {"itemCaptions", captions}};
}

inline Json textField(const std::string& caption, const std::string& name,
    const std::string& defaultValue)
{
    return {{"type", "TextField"}, {"caption", caption}, {"name", name},
        {"defaultValue", defaultValue}};
}

/** The same item with a validation: regex (as the expression itself), message, flags "i". */
inline Json validated(Json item, const std::string& regex, const std::string& message)
{
    item["validationRegex"] = regex;
    item["validationErrorMessage"] = message;
    item["validationRegexFlags"] = "i";
    return item;
}

inline Json described(Json item, const std::string& description)
{
    item["description"] = description;
    return item;
}

inline Json groupBox(const std::string& caption, Json items)
{
    return {{"type", "GroupBox"}, {"caption", caption}, {"items", std::move(items)}};
}

inline Json section(const std::string& name, const std::string& caption, Json items)
{
    return {{"type", "Section"}, {"name", name}, {"caption", caption}, {"items", std::move(items)}};
}

/** An answer of key=value lines. */
inline std::string answerOf(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line: lines)
        text += line + "\n";
    return text;
}

/** Alarm area `Id` as a page with a default constructor. */
template<int Id>
struct Area: nx::vms_server_plugins::analytics::thermal::alarmConfigurationSettingsBuilder
{
    Area(): alarmConfigurationSettingsBuilder(Id) {}
};

/** A page on a thermal camera that also answers the configuration pages. */
template<typename Page>
struct ConfiguredPage: PageOnCamera<Page>
{
    ConfiguredPage() { playThermalPages(this->camera); }

    /** Reads the page with the camera answering `body` to its parameter query. */
    bool readAnswer(const std::string& type, const std::string& body)
    {
        this->camera.setAnswer(FakeCamera::kParamCgi, type, body);
        const bool ok = this->read();
        this->camera.removeAnswer(FakeCamera::kParamCgi, type);
        return ok;
    }
};

} // namespace test::thermal_pages
