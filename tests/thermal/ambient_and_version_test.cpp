// The ambient temperature and version information pages: their sections, what they read of
// the camera's answers, what they send, and the refusal that hides them.

#include <functional>
#include <string>
#include <vector>

#include <nx/vms_server_plugins/analytics/thermal/ambient_temperature_setting_builder.h>
#include <nx/vms_server_plugins/analytics/thermal/version_information_setting_builder.h>

#include "thermal_pages_test_support.h"

namespace test::thermal_pages {
namespace {

using nx::vms_server_plugins::analytics::thermal::ambientTemperatureSettingsBuilder;
using nx::vms_server_plugins::analytics::thermal::versionInformationSettingsBuilder;
using Ambient = ConfiguredPage<ambientTemperatureSettingsBuilder>;
using Version = ConfiguredPage<versionInformationSettingsBuilder>;

const std::string kAmbientType = "environmentTemperature";
const std::string kVersionType = "AIThermalVersionInfo";
// Both ends are anchored, so "30" and "23.5" match while "-2.5", "1." and ".5" do not.
const std::string kNumber = R"(^[0-9]+(\.[0-9]+)?$)";
const std::string kCannotBeSet = "Can only display, cannot be set.";

/** The keys of every object in the text, in the order they stand. */
std::vector<std::string> keyOrder(const std::string& piece)
{
    std::vector<std::string> keys;
    // The last two characters of the piece are cut off because parse accepts one complete JSON
    // value and nothing after it. ordered_json keeps keys in the order they were written; the
    // default json type would sort them and defeat the check.
    const auto ordered = nlohmann::ordered_json::parse(piece.substr(0, piece.size() - 2));
    // A std::function with a declared type is needed because the lambda calls itself by name,
    // which an auto variable cannot do inside its own initializer.
    const std::function<void(const nlohmann::ordered_json&)> walk =
        [&](const nlohmann::ordered_json& node)
        {
            if (node.is_array())
            {
                for (const auto& item: node)
                    walk(item);
            }
            else if (node.is_object())
            {
                for (const auto& [key, value]: node.items())
                {
                    // The key is recorded before its value is walked, so a parent's key comes
                    // ahead of its children's: {"a": {"b": 1}, "c": 2} gives a, b, c.
                    keys.push_back(key);
                    walk(value);
                }
            }
        };
    walk(ordered);
    return keys;
}

TEST(ThermalAmbientTemperaturePage, Section)
{
    const ambientTemperatureSettingsBuilder page;
    const std::string piece = page.getDefaultModel();
    EXPECT_EQ(sectionOf(piece), section("thermal.AmbientTemperature", "Ambient Temperature",
        Json::array({groupBox("Ambient Temperature", Json::array({
            validated(textField("Ambient Temperature", "AmbientTemperature.environmentTemperature",
                "0"), kNumber, "Only numbers or decimal values can be entered."),
            described(validated(textField("Self-adaptive Temperature",
                "AmbientTemperature.selfAdaptiveEnvironmentTemperature", "0"), kNumber,
                kCannotBeSet), kCannotBeSet),
        }))})));
    // This looks at the raw text rather than the parsed value: inside JSON the regex backslash has
    // to be doubled, as a lone "\." is not a valid escape.
    EXPECT_NE(piece.find(R"("^[0-9]+(\\.[0-9]+)?$")"), std::string::npos);
    const std::vector<std::string> field = {"type", "name", "caption", "defaultValue",
        "validationErrorMessage", "validationRegex", "validationRegexFlags"};
    // The expected list starts with the section's four keys and the group box's three, since each
    // "items" key is followed by the keys of what it holds.
    std::vector<std::string> expected = {"type", "name", "caption", "items", "type", "caption",
        "items"};
    expected.insert(expected.end(), field.begin(), field.end());
    // The second field has the same seven keys plus "description", which stands between
    // "defaultValue" and "validationErrorMessage". With the seven container keys and the first
    // field's seven, that makes 22 in all.
    expected.insert(expected.end(), field.begin(), field.begin() + 4);
    expected.push_back("description");
    expected.insert(expected.end(), field.begin() + 4, field.end());
    EXPECT_EQ(keyOrder(piece), expected);
}

TEST(ThermalAmbientTemperaturePage, ReadsAndSends)
{
    Ambient page;
    // With CRLF line endings a carriage return follows each value, and none may show up in the
    // values read below.
    page.camera.setLineEnding("\r\n");
    ASSERT_TRUE(page.read());
    EXPECT_EQ(page.update(), (Values{{"AmbientTemperature.environmentTemperature", "23.5"},
        {"AmbientTemperature.selfAdaptiveEnvironmentTemperature", "21"}}));

    struct Case { const char* name; Values values; std::string sent; Values shown; };
    // The cases share one page and must run in this order: the second stores 25.5, and the last
    // two expect "25.500000" because they leave that value in place. A number is sent with six
    // decimals, so "30" goes out as "30.000000".
    const std::vector<Case> cases = {
        {"a number", {{"AmbientTemperature.environmentTemperature", "30"}}, "30.000000",
            {{"AmbientTemperature.environmentTemperature", "30"}}},
        {"self-adaptive kept but never sent",
            {{"AmbientTemperature.environmentTemperature", "25.5"},
                {"AmbientTemperature.selfAdaptiveEnvironmentTemperature", "19"}},
            "25.500000", {{"AmbientTemperature.selfAdaptiveEnvironmentTemperature", "19"}}},
        {"not a number keeps the value",
            {{"AmbientTemperature.environmentTemperature", "warm"}}, "25.500000",
            {{"AmbientTemperature.environmentTemperature", "25.5"}}},
        {"missing keeps the value", {}, "25.500000", {}},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        Values values = c.values;
        std::string err;
        EXPECT_EQ(page.page.applyCurrentSetting(values, err), 0);
        // Applying must leave the caller's map as it was, even when an entry such as "warm" was
        // not accepted.
        EXPECT_EQ(values, c.values);
        // Comparing the whole list proves that each apply sends exactly one request, even with no
        // values given, and that the self-adaptive temperature is not in it.
        EXPECT_EQ(takeAnsweredTargets(page.camera), (std::vector<std::string>{
            kSet + kAmbientType + "&cameraID=1&environmentTemperature=" + c.sent}));
        const Values shown = page.update();
        // Only the keys a case lists are compared, so the last case, with an empty list, checks
        // just the request.
        for (const auto& [key, value]: c.shown)
            EXPECT_EQ(shown.at(key), value);
    }

    // The leading number is taken and the trailing letters are dropped. A negative reading is
    // accepted from the camera although the field's own pattern would not match it.
    ASSERT_TRUE(page.readAnswer(kAmbientType, answerOf({"environmentTemperature=-2.5abc"})));
    EXPECT_EQ(page.update().at("AmbientTemperature.environmentTemperature"), "-2.5");
    // An answer without the page's fields is no reading: the values stay.
    EXPECT_FALSE(page.readAnswer(kAmbientType, answerOf({"other=1"})));
    EXPECT_EQ(page.update().at("AmbientTemperature.environmentTemperature"), "-2.5");
}

TEST(ThermalAmbientTemperaturePage, OnlyAReportedOrSetTemperatureIsSent)
{
    const test::HostReply cases[] = {
        {"sent back as shown", {}, true, ""},
        {"the user sets the self-adaptive one, which is never sent",
            {{"AmbientTemperature.selfAdaptiveEnvironmentTemperature", "19"}}, true, ""},
        {"the user sets the ambient temperature",
            {{"AmbientTemperature.environmentTemperature", "30"}}, true,
            kSet + kAmbientType + "&cameraID=1&environmentTemperature=30.000000"},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh page for each case keeps a temperature set in one from being known in the next,
        // unlike the shared page of the test above.
        Ambient page;
        // The camera reports the self-adaptive temperature alone.
        ASSERT_TRUE(page.readAnswer(kAmbientType,
            answerOf({"selfAdaptiveEnvironmentTemperature=21"})));
        Values values = c.valuesAfter(page.update());
        std::string err;
        EXPECT_EQ(page.page.applyCurrentSetting(values, err), 0) << err;
        const auto targets = takeAnsweredTargets(page.camera);
        // An empty expected string stands for no request at all, not for a request with empty
        // text; apply still returns 0 then.
        EXPECT_EQ(targets, c.expected.empty()
            ? std::vector<std::string>{} : std::vector<std::string>{c.expected});
    }
}

TEST(ThermalAmbientTemperaturePage, RefusedWriteAndRead)
{
    Ambient page;
    ASSERT_TRUE(page.read());
    page.camera.refuseSet(FakeCamera::kParamCgi, kAmbientType, "Error,return=500");
    Values values = {{"AmbientTemperature.environmentTemperature", "30"}};
    // Text already in err shows that the page appends its message instead of replacing what
    // earlier steps reported.
    std::string err = "earlier;";
    EXPECT_EQ(page.page.applyCurrentSetting(values, err), -1);
    EXPECT_EQ(err, "earlier;SetPerimeterParam:Error,return=500");
    EXPECT_TRUE(page.page.isSupported());

    // Over HTTPS a 404 is a failed request, which says what the camera answered: the page
    // stays.
    auto https = deviceParamOf(page.camera);
    // The flag and the port change together, as the fake camera has a separate port for HTTPS.
    https.isHttps = true;
    https.port = page.camera.httpsPort();
    page.page.setDeviceInfo(https);
    page.camera.setAnswer(FakeCamera::kParamCgi, kAmbientType, "", 404);
    err.clear();
    EXPECT_EQ(page.page.postGetReqCommand(err), -1);
    EXPECT_EQ(err, "Post Get Request Fail: the camera answered with HTTP status 404");
    EXPECT_NE(page.page.getDefaultModel(), "");

    // Over HTTP the same 404 is the camera's refusal: the page goes for good.
    page.page.setDeviceInfo(deviceParamOf(page.camera));
    err.clear();
    EXPECT_EQ(page.page.postGetReqCommand(err), -1);
    EXPECT_EQ(err, "GetAmbientTemperatureParam:Error,return=404");
    EXPECT_EQ(page.page.getDefaultModel(), "");
    // Earlier requests are dropped so that the final check counts only the calls below, which must
    // succeed without contacting the camera.
    page.camera.clearRequests();
    EXPECT_EQ(page.page.postGetAbilityReqCommand(err), 0);
    EXPECT_EQ(page.page.postGetReqCommand(err), 0);
    EXPECT_EQ(page.page.applyCurrentSetting(values, err), 0);
    EXPECT_TRUE(page.update().empty());
    EXPECT_TRUE(page.camera.requests().empty());
}

TEST(ThermalVersionPage, Section)
{
    const versionInformationSettingsBuilder page;
    const auto field = [](const std::string& caption, const std::string& name)
    {
        Json item = described(textField(caption, name, "0"), kCannotBeSet);
        // The message and flags are set by hand, with no validationRegex, because these fields
        // have no pattern to check.
        item["validationErrorMessage"] = kCannotBeSet;
        item["validationRegexFlags"] = "i";
        return item;
    };
    EXPECT_EQ(sectionOf(page.getDefaultModel()), section("thermal.VersionInformation",
        "Version Information", Json::array({groupBox("Version Information", Json::array({
            field("MCU Version", "VersionInformation.Version"),
            field("MCU Sequence Number", "VersionInformation.Sequence"),
        }))})));
}

TEST(ThermalVersionPage, ReadsFirstWordsAndSendsNothing)
{
    Version page;
    // Before any reading both fields are present with empty text, not missing from the map.
    EXPECT_EQ(page.update(), (Values{{"VersionInformation.Version", ""},
        {"VersionInformation.Sequence", ""}}));
    std::string err;
    EXPECT_EQ(page.page.postGetAbilityReqCommand(err), 0);
    EXPECT_EQ(page.page.postGetReqCommand(err), 0);
    EXPECT_EQ(takeAnsweredTargets(page.camera), (std::vector<std::string>{
        kGet + "thermalAbility&cameraID=1", kGet + kVersionType}));
    EXPECT_EQ(page.update(), (Values{{"VersionInformation.Version", "V2.1.7"},
        {"VersionInformation.Sequence", "123"}}));

    // A value ends at the first blank, so "V2.1 beta" gives "V2.1", and the tab and carriage
    // return around 456 are dropped. Keys are case-sensitive: "version=V9" does not overwrite
    // "Version".
    ASSERT_TRUE(page.readAnswer(kVersionType,
        answerOf({"Version=V2.1 beta", "version=V9", "Sequence=\t456\r"})));
    EXPECT_EQ(page.update(), (Values{{"VersionInformation.Version", "V2.1"},
        {"VersionInformation.Sequence", "456"}}));

    // Applying a typed value stores it, so the page shows it afterwards, yet no request goes out
    // and err stays untouched.
    Values values = {{"VersionInformation.Version", "typed"}};
    err = "earlier;";
    EXPECT_EQ(page.page.applyCurrentSetting(values, err), 0);
    EXPECT_EQ(err, "earlier;");
    EXPECT_TRUE(takeAnsweredTargets(page.camera).empty());
    EXPECT_EQ(page.update().at("VersionInformation.Version"), "typed");
}

TEST(ThermalVersionPage, NotFoundOverHttpHidesThePageForGood)
{
    Version page;
    page.camera.setAnswer(FakeCamera::kParamCgi, kVersionType, "", 404);
    std::string err = "earlier;";
    EXPECT_EQ(page.page.postGetReqCommand(err), -1);
    EXPECT_EQ(err, "earlier;GetVersionInformationParam:Error,return=404");
    EXPECT_EQ(page.page.getDefaultModel(), "");
    page.camera.clearRequests();
    Values values;
    // Once hidden, the page reports success without sending a request, and updateCurrentSetting
    // adds no keys to the map, not even empty ones.
    EXPECT_EQ(page.page.postGetReqCommand(err), 0);
    EXPECT_EQ(page.page.updateCurrentSetting(values), 0);
    EXPECT_TRUE(values.empty());
    EXPECT_TRUE(page.camera.requests().empty());
}

} // namespace
} // namespace test::thermal_pages
