// The privacy zone masking page: its section, the reading of the camera's "shieldArea"
// region list, the packing of the host's polygons and the set command.

#include <string>
#include <vector>

#include <nx/vms_server_plugins/analytics/thermal/privacy_zone_masking_setting_builder.h>

#include "thermal_pages_test_support.h"

namespace test::thermal_pages {
namespace {

using nx::vms_server_plugins::analytics::thermal::privacyZoneMaskingSettingsBuilder;
using Page = ConfiguredPage<privacyZoneMaskingSettingsBuilder>;

// The tests follow masks both ways: the camera's numbered regions and points, in units from 0 to
// 100, become host polygons in fractions from 0 to 1, and host polygons laid over that reading
// become one packed list again. Slots the host leaves out keep their mask, while emptied ones drop
// out and later ones move up. Host text that does not parse, or a camera list that does not add
// up, stops the whole operation. A page reads before it applies, since the command combines the
// reading with the host's changes. This string names the parameter group.
const std::string kType = "shieldArea";
// Prefix of the page's setting names; slot numbers follow it counting from 1, as in
// ".polygon1.figure".
const std::string K = "PrivacyZoneMasking";
const std::string kSetPrefix = kSet + kType + "&cameraID=1";
// What a slot without a mask looks like. Sent by the host, it clears the slot, which is different
// from not sending the slot at all.
const std::string kEmpty = R"({"figure": null, "label": "", "showOnCamera": false})";

// Writes the host's JSON for one polygon from points given as fractions. The first point opens
// with "[" and later ones with ", [", so the list has no stray comma. The number of points is not
// checked, which the case with nine points relies on.
std::string polygon(const std::vector<std::pair<double, double>>& points)
{
    std::string text = R"({"figure": {"color": "#ff4081", "points": [)";
    for (size_t i = 0; i < points.size(); ++i)
    {
        text += (i ? ", [" : "[") + std::to_string(points[i].first) + ", "
            + std::to_string(points[i].second) + "]";
    }
    return text + R"(]}, "label": "", "showOnCamera": true})";
}

// The same points as the mask the simulated camera holds, so this polygon stands for both a drawn
// mask and one that was merely kept.
const std::string kTriangle = polygon({{0.1, 0.1}, {0.5, 0.1}, {0.3, 0.4}});
const std::string kTriangleQuery = "&regionBegin=1&pointCount=3&pointBegin=1"
    "&pointX=10.000000&pointY=10.000000&next_pointURL=2&pointX=50.000000&pointY=10.000000"
    "&next_pointURL=3&pointX=30.000000&pointY=40.000000&pointEnd=3";

// Before an ability answer the model offers one slot. Afterwards it offers the camera's number up
// to eight: 4 stays 4 and 20 becomes 8. A number that does not read, such as "x", also gives 8.
TEST(ThermalPrivacyMasks, Section)
{
    Page page;
    const Json expected = section("thermal.PrivacyZoneMasking", "Privacy Zone Masking",
        Json::array({groupBox("Privacy Zone Masking", Json::array({
            checkBox("Status", K + ".shieldEnable"),
            checkBox("Privacy Zone Masking Display", K + ".showShieldEnable"),
            {{"type", "Repeater"}, {"count", 1}, {"template", {{"type", "GroupBox"},
                {"caption", "Polygon #"}, {"filledCheckItems", {K + ".polygon#.figure"}},
                {"items", {{{"type", "PolygonFigure"}, {"name", K + ".polygon#.figure"},
                    {"minPoints", 3}, {"maxPoints", 8}}}}}}},
        }))}));
    EXPECT_EQ(sectionOf(page.page.getDefaultModel()), expected);

    // The camera's count, but never more slots than the page reads and writes.
    for (const auto& [reported, count]: std::vector<std::pair<std::string, int>>{
        {"4", 4}, {"20", 8}, {"x", 8}})
    {
        SCOPED_TRACE(reported);
        page.camera.setAnswer(FakeCamera::kParamCgi, "thermalAbility",
            "maxRegionNum=" + reported + "\n");
        ASSERT_TRUE(page.read());
        // The repeater is the third item of the group box, behind the two check boxes.
        EXPECT_EQ(sectionOf(page.page.getDefaultModel())["items"][0]["items"][2]["count"], count);
    }
}

/** Host polygons and the set command. */
struct SetCase
{
    const char* name;
    // Settings missing here are taken from the reading, so the cases without switches expect the
    // camera's own 1 and 0.
    Values values;
    std::string expected; //< After the path prefix; empty: no set command.
};

// Regions in the command are numbered without gaps, whichever slots they come from. An empty list
// is written as a remove action with a count of 0, and unreadable host text leads to no command at
// all.
TEST(ThermalPrivacyMasks, SetCommands)
{
    // With slots 1 and 3 filled and slot 2 empty, the count is 2 and polygon 3 goes out as region
    // 2. With polygon 5 alone, the camera's triangle stays as region 1 and polygon 5 follows as
    // region 2. Nine points exceed the limit of eight, yet that slot keeps its old mask and the
    // polygon after it is still taken.
    const std::vector<SetCase> cases = {
        {"no polygon", {{K + ".shieldEnable", "true"}, {K + ".showShieldEnable", "false"},
            {K + ".polygon1.figure", kEmpty}},
            "&shieldEnable=1&showShieldEnable=0&areaParamAction=remove&regionCount=0"},
        {"one triangle", {{K + ".shieldEnable", "true"}, {K + ".showShieldEnable", "false"},
            {K + ".polygon1.figure", kTriangle}},
            "&shieldEnable=1&showShieldEnable=0&regionCount=1" + kTriangleQuery + "&regionEnd=1"},
        {"polygons 1 and 3 with 2 empty", {{K + ".shieldEnable", "false"},
            {K + ".showShieldEnable", "true"}, {K + ".polygon1.figure", kTriangle},
            {K + ".polygon2.figure", kEmpty},
            {K + ".polygon3.figure", polygon({{0.25, 0.5}, {0.75, 0.5}, {0.5, 1.0}})}},
            "&shieldEnable=0&showShieldEnable=1&regionCount=2" + kTriangleQuery
            + "&next_regionURL=2&pointCount=3&pointBegin=1&pointX=25.000000&pointY=50.000000"
            "&next_pointURL=2&pointX=75.000000&pointY=50.000000&next_pointURL=3"
            "&pointX=50.000000&pointY=100.000000&pointEnd=3&regionEnd=2"},
        // Nine points cannot be taken: the slot keeps the camera's mask.
        {"nine points keep the slot's mask, later polygons still read",
            {{K + ".polygon1.figure", polygon(std::vector<std::pair<double, double>>(9,
                {0.1, 0.1}))}, {K + ".polygon2.figure", kTriangle}},
            "&shieldEnable=1&showShieldEnable=0&regionCount=2" + kTriangleQuery
            + "&next_regionURL=2" + kTriangleQuery.substr(kTriangleQuery.find("&pointCount"))
            + "&regionEnd=2"},
        // A polygon the host did not send keeps its mask; the masks that are there are packed.
        {"only polygon 5 sent", {{K + ".polygon5.figure", kTriangle}},
            "&shieldEnable=1&showShieldEnable=0&regionCount=2" + kTriangleQuery
            + "&next_regionURL=2" + kTriangleQuery.substr(kTriangleQuery.find("&pointCount"))
            + "&regionEnd=2"},
        {"nothing sent keeps the camera's mask", {},
            "&shieldEnable=1&showShieldEnable=0&regionCount=1" + kTriangleQuery + "&regionEnd=1"},
        // A mask that is not JSON stops the write instead of removing the masks after it.
        {"polygon that is not JSON", {{K + ".polygon1.figure", kTriangle},
            {K + ".polygon2.figure", "not json"}, {K + ".polygon3.figure", kTriangle}}, ""},
        {"empty text", {{K + ".polygon1.figure", ""}}, ""},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        Page page;
        ASSERT_TRUE(page.read()); //< Masking on, display off.
        Values values = c.values;
        std::string err = "earlier;";
        // The error starts with earlier text, to show that success leaves it alone and failure
        // adds to it.
        const int result = page.page.applyCurrentSetting(values, err);
        const auto targets = takeAnsweredTargets(page.camera);
        // The map is passed by reference; apply must neither add settings to it nor remove any.
        EXPECT_EQ(values.size(), c.values.size());
        if (c.expected.empty())
        {
            EXPECT_EQ(result, -1);
            EXPECT_TRUE(targets.empty());
            // Finding the text at position 0 proves that it is still the beginning. The line after
            // it asks just for some addition, without fixing its wording.
            EXPECT_EQ(err.rfind("earlier;", 0), 0U);
            EXPECT_GT(err.size(), std::string("earlier;").size());
        }
        else
        {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(err, "earlier;");
            // One apply sends exactly one request. The assertion also protects the access to the
            // first element below.
            ASSERT_EQ(targets.size(), 1U);
            // The read triangle is in the record; "nothing sent" keeps the packed count 0.
            EXPECT_EQ(targets[0], kSetPrefix + c.expected);
        }
    }
}

// A host returns the slots its model offers, here a single one, while the camera holds three
// masks. Masks 2 and 3 are never mentioned in such a reply and have to survive it, whether the
// user clears, redraws or ignores the first.
TEST(ThermalPrivacyMasks, MasksTheUserDidNotClearStay)
{
    // The camera holds three masks but reports no "maxRegionNum": the model offers one slot.
    const std::string square = polygon({{0.6, 0.6}, {0.8, 0.6}, {0.8, 0.8}, {0.6, 0.8}});
    // The mask texts leave out the region number, because a mask may move: once the first is
    // cleared, mask 2 is written under regionBegin=1.
    const std::string mask1 = "&pointCount=3&pointBegin=1&pointX=10.000000&pointY=10.000000"
        "&next_pointURL=2&pointX=50.000000&pointY=10.000000&next_pointURL=3&pointX=30.000000"
        "&pointY=40.000000&pointEnd=3";
    const std::string mask2 = "&pointCount=3&pointBegin=1&pointX=70.000000&pointY=70.000000"
        "&next_pointURL=2&pointX=90.000000&pointY=70.000000&next_pointURL=3&pointX=80.000000"
        "&pointY=90.000000&pointEnd=3";
    const std::string mask3 = "&pointCount=3&pointBegin=1&pointX=5.000000&pointY=80.000000"
        "&next_pointURL=2&pointX=20.000000&pointY=80.000000&next_pointURL=3&pointX=10.000000"
        "&pointY=95.000000&pointEnd=3";
    const std::string squareQuery = "&pointCount=4&pointBegin=1&pointX=60.000000"
        "&pointY=60.000000&next_pointURL=2&pointX=80.000000&pointY=60.000000&next_pointURL=3"
        "&pointX=80.000000&pointY=80.000000&next_pointURL=4&pointX=60.000000&pointY=80.000000"
        "&pointEnd=4";
    const std::string switches = "&shieldEnable=1&showShieldEnable=0";

    // Changes over the values the host was shown for the model's slot and the switches.
    const HostReply cases[] = {
        {"the model's slot sent back as shown", {}, true,
            switches + "&regionCount=3&regionBegin=1" + mask1 + "&next_regionURL=2" + mask2
            + "&next_regionURL=3" + mask3 + "&regionEnd=3"},
        {"no polygon sent", {}, false,
            switches + "&regionCount=3&regionBegin=1" + mask1 + "&next_regionURL=2" + mask2
            + "&next_regionURL=3" + mask3 + "&regionEnd=3"},
        {"the user clears the first mask", {{K + ".polygon1.figure", kEmpty}}, true,
            switches + "&regionCount=2&regionBegin=1" + mask2 + "&next_regionURL=2" + mask3
            + "&regionEnd=2"},
        {"the user redraws the first mask", {{K + ".polygon1.figure", square}}, true,
            switches + "&regionCount=3&regionBegin=1" + squareQuery + "&next_regionURL=2" + mask2
            + "&next_regionURL=3" + mask3 + "&regionEnd=3"},
        {"a host that sends every slot clears one", {{K + ".polygon2.figure", kEmpty}}, true,
            switches + "&regionCount=2&regionBegin=1" + mask1 + "&next_regionURL=2" + mask3
            + "&regionEnd=2"},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        Page page;
        // An ability answer without "maxRegionNum", which keeps the model at one slot although
        // three masks are read below.
        page.camera.setParams(FakeCamera::kParamCgi, "thermalAbility", {{"IsThermal", "true"}});
        page.camera.setParams(FakeCamera::kParamCgi, kType, {{"shieldEnable", "1"},
            {"showShieldEnable", "0"}, {"regionCount", "3"},
            {"regionBegin", "1"}, {"pointCount", "3"}, {"pointBegin", "1"}, {"pointX", "10"},
            {"pointY", "10"}, {"next_pointURL", "2"}, {"pointX", "50"}, {"pointY", "10"},
            {"next_pointURL", "3"}, {"pointX", "30"}, {"pointY", "40"}, {"pointEnd", "3"},
            {"next_regionURL", "2"}, {"pointCount", "3"}, {"pointBegin", "1"}, {"pointX", "70"},
            {"pointY", "70"}, {"next_pointURL", "2"}, {"pointX", "90"}, {"pointY", "70"},
            {"next_pointURL", "3"}, {"pointX", "80"}, {"pointY", "90"}, {"pointEnd", "3"},
            {"next_regionURL", "3"}, {"pointCount", "3"}, {"pointBegin", "1"}, {"pointX", "5"},
            {"pointY", "80"}, {"next_pointURL", "2"}, {"pointX", "20"}, {"pointY", "80"},
            {"next_pointURL", "3"}, {"pointX", "10"}, {"pointY", "95"}, {"pointEnd", "3"},
            {"regionEnd", "3"}});
        ASSERT_TRUE(page.read());
        EXPECT_EQ(sectionOf(page.page.getDefaultModel())["items"][0]["items"][2]["count"], 1);

        // A host keeps the values of the settings its model offers.
        const Values shown = page.update();
        // Narrows the shown values to the offered settings. Returning all of them would hide the
        // point of the test, because masks 2 and 3 would then be sent explicitly.
        Values offered;
        for (const char* id: {".shieldEnable", ".showShieldEnable", ".polygon1.figure"})
            offered[K + id] = shown.at(K + id);
        EXPECT_EQ(page.apply(c.valuesAfter(offered)), kSetPrefix + c.expected);
    }
}

// Separates an unknown number of masks from a known zero. Without a regionCount in the answer, the
// command must not mention regions, as a remove action could delete masks the page has not seen. A
// mask drawn by the user is reason enough to send the list.
TEST(ThermalPrivacyMasks, MasksGoOnlyOnceTheCameraCountedThemOrTheUserDrewOne)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> answer;
        // The expected text inside starts after the command prefix, which the loop puts in front.
        HostReply reply;
    };
    // A switch missing from the answer is missing from the command as well: "shieldEnable=1" alone
    // yields no showShieldEnable. Emptying a slot that was already empty is no change and triggers
    // no remove action, while a reported count of 0 is written back as one.
    const Case cases[] = {
        // Without the camera's count the page knows nothing of its masks.
        {"switches without a count", {"shieldEnable=1"},
            {"sent back as shown", {}, true, "&shieldEnable=1"}},
        {"switches without a count", {"shieldEnable=1"},
            {"the user draws a mask", {{K + ".polygon1.figure", kTriangle}}, true,
                "&shieldEnable=1&regionCount=1" + kTriangleQuery + "&regionEnd=1"}},
        {"switches without a count", {"shieldEnable=1"},
            {"the user empties a slot that held nothing", {{K + ".polygon1.figure", kEmpty}},
                true, "&shieldEnable=1"}},
        // A count of 0 is the camera's own.
        {"a count of none", {"showShieldEnable=1", "regionCount=0"},
            {"sent back as shown", {}, true,
                "&showShieldEnable=1&areaParamAction=remove&regionCount=0"}},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(std::string(c.name) + ": " + c.reply.name);
        Page page;
        ASSERT_TRUE(page.readAnswer(kType, answerOf(c.answer)));
        // The argument is evaluated first, so update delivers the shown values before apply
        // changes the page.
        EXPECT_EQ(page.apply(c.reply.valuesAfter(page.update())), kSetPrefix + c.reply.expected);
    }

    // Nothing of the page's: no reading.
    Page page;
    // Region entries without their count are not enough for a reading, and the page then holds no
    // values.
    EXPECT_FALSE(page.readAnswer(kType, answerOf({"regionBegin=1", "pointCount=3"})));
    EXPECT_FALSE(page.page.holdsCameraValues());
}

// Slot 1 is cleared by valid text and slot 2 holds broken JSON. The clearing must not remain in
// the page's record when the write fails, otherwise the page would show a mask as gone that the
// camera still has.
TEST(ThermalPrivacyMasks, BadPolygonLeavesTheMasksAsTheyWere)
{
    Page page;
    ASSERT_TRUE(page.read());
    std::string err;
    Values values = {{K + ".polygon1.figure", kEmpty}, {K + ".polygon2.figure", "{"}};
    EXPECT_EQ(page.page.applyCurrentSetting(values, err), -1);
    const Values shown = page.update();
    // The triangle from the reading, untouched by the failed call.
    EXPECT_EQ(Json::parse(shown.at(K + ".polygon1.figure"))["figure"]["points"],
        Json::parse("[[0.1, 0.1], [0.5, 0.1], [0.3, 0.4]]"));
}

// After a successful write the page shows the packed order, matching the region numbers the camera
// was sent. Polygon 3 is therefore shown as polygon 2, with a label built from the new number.
TEST(ThermalPrivacyMasks, PackedPolygonsShowWithTheirNewNumbers)
{
    Page page;
    ASSERT_TRUE(page.read());
    // The third polygon has a single point and an empty colour. The page takes it although the
    // model asks for at least three points, and shows it with the colour #536dfe.
    page.apply({{K + ".polygon1.figure", kTriangle}, {K + ".polygon2.figure", kEmpty},
        {K + ".polygon3.figure", R"({"figure": {"color": "", "points": [[0.25, 0.5]]},)"
            R"( "showOnCamera": false})"}});
    const Values values = page.update();
    // Two switches and eight slots: empty slots are listed too.
    EXPECT_EQ(values.size(), 10U);
    EXPECT_EQ(Json::parse(values.at(K + ".polygon1.figure")), Json::parse(
        R"({"figure": {"color": "#ff4081", "points": [[0.1, 0.1], [0.5, 0.1], [0.3, 0.4]]},)"
        R"( "label": "PrivacyZoneMasking#1#", "showOnCamera": true})"));
    EXPECT_EQ(Json::parse(values.at(K + ".polygon2.figure")), Json::parse(
        R"({"figure": {"color": "#536dfe", "points": [[0.25, 0.5]]},)"
        R"( "label": "PrivacyZoneMasking#2#", "showOnCamera": false})"));
    // Slot 3 shows as empty as well, so the moved polygon does not appear twice.
    for (int i = 3; i <= 8; ++i)
        EXPECT_EQ(Json::parse(values.at(K + ".polygon" + std::to_string(i) + ".figure")),
            Json::parse(kEmpty));
}

/** A camera answer and the masks it gives. */
struct ReadCase
{
    const char* name;
    // Empty means that the simulated camera's answer from the first read stays in force.
    std::vector<std::string> lines;
    bool shield;
    // The expected points as host fractions, in the order of the slots.
    std::vector<std::vector<std::pair<double, double>>> regions;
};

// Checks how the camera's texts become host values: both "1" style and "true" style switches,
// several regions, and coordinates outside the range.
TEST(ThermalPrivacyMasks, CameraAnswer)
{
    // Camera units are divided by 100, so 25 and 50 become 0.25 and 0.5. Values outside 0 to 100
    // move to the nearer edge: 250 becomes 1 and -5 becomes 0. The huge ones, up to 3.4e38 near
    // the top of the float range, must end there too. The two-region answer has no pointEnd or
    // regionEnd, and the list is still complete by its counts.
    const std::vector<ReadCase> cases = {
        {"simulated camera", {}, true, {{{0.1, 0.1}, {0.5, 0.1}, {0.3, 0.4}}}},
        {"switch as true", {"shieldEnable=true", "regionCount=0"}, true, {}},
        {"switch as 0", {"shieldEnable=0", "regionCount=0"}, false, {}},
        {"two regions", {"regionCount=2", "regionBegin=1", "pointCount=1", "pointBegin=1",
            "pointX=25", "pointY=50", "next_regionURL=2", "pointCount=2", "pointBegin=1",
            "pointX=1", "pointY=2", "next_pointURL=2", "pointX=3", "pointY=4"},
            true, {{{0.25, 0.5}}, {{0.01, 0.02}, {0.03, 0.04}}}},
        {"coordinates beyond the camera's range are put on its edges", {"regionCount=1",
            "regionBegin=1", "pointCount=3", "pointBegin=1", "pointX=1e30", "pointY=-1e30",
            "next_pointURL=2", "pointX=3.4e38", "pointY=50", "next_pointURL=3", "pointX=-5",
            "pointY=250"},
            true, {{{1, 0}, {1, 0.5}, {0, 1}}}},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        Page page;
        ASSERT_TRUE(page.read());
        if (!c.lines.empty())
        {
            ASSERT_TRUE(page.readAnswer(kType, answerOf(c.lines)));
        }
        const Values values = page.update();
        EXPECT_EQ(values.at(K + ".shieldEnable"), c.shield ? "true" : "false");
        EXPECT_EQ(page.page.regionCount(), (int) c.regions.size());
        for (size_t i = 0; i < c.regions.size(); ++i)
        {
            const Json figure = Json::parse(values.at(K + ".polygon" + std::to_string(i + 1)
                + ".figure"))["figure"];
            // The sizes have to agree before the loop, because indexing a constant JSON array past
            // its end is undefined.
            ASSERT_EQ(figure["points"].size(), c.regions[i].size());
            for (size_t j = 0; j < c.regions[i].size(); ++j)
            {
                // Compares with float precision, which leaves room for the rounding in the
                // conversion from camera units.
                EXPECT_FLOAT_EQ(figure["points"][j][0].get<double>(), c.regions[i][j].first);
                EXPECT_FLOAT_EQ(figure["points"][j][1].get<double>(), c.regions[i][j].second);
            }
        }
    }
}

/** Regions as the set command writes them, each a list of points in camera units. */
std::string regionsQuery(const std::vector<std::vector<std::pair<int, int>>>& regions)
{
    // Works from the inside out: the points of a region are joined into one text first, then the
    // regions are joined the same way.
    std::vector<std::string> regionTexts;
    for (const auto& points: regions)
    {
        std::vector<std::string> pointTexts;
        for (const auto& [x, y]: points)
        {
            // Six zeros behind the whole number match the six decimals in the set command, so 5 is
            // written as 5.000000.
            pointTexts.push_back("&pointX=" + std::to_string(x) + ".000000&pointY="
                + std::to_string(y) + ".000000");
        }
        // A region without points gets a count of 0 and no pointBegin, as there is no first point
        // to announce.
        regionTexts.push_back("&pointCount=" + std::to_string(points.size())
            + (points.empty() ? "" : "&pointBegin=1")
            + cgiList(pointTexts, "next_pointURL", "pointEnd"));
    }
    // Always names region 1, so the list passed in must not be empty. The caller below builds the
    // text just for cases that have regions.
    return "&regionCount=" + std::to_string(regions.size()) + "&regionBegin=1"
        + cgiList(regionTexts, "next_regionURL", "regionEnd");
}

// A list that contradicts itself is refused as a whole, although the two switches in front of it
// are valid. Accepting part of it would mean that the next write removes the masks that were not
// understood.
TEST(ThermalPrivacyMasks, MaskListIsReadWholeOrNotAtAll)
{
    struct Case
    {
        const char* name;
        std::string lines; //< After the two switches.
        std::vector<std::vector<std::pair<int, int>>> regions; //< Written; none: no reading.
    };
    // Counts may come after their entries, but they have to match them: a count of one with two
    // regions fails, as does a count of three with two points. Region and point numbers must lie
    // between 1 and 8, so 0 and 9 are refused. A coordinate such as "left" fails the answer and is
    // not taken as 0.
    const Case cases[] = {
        {"counts after their entries", answerOf({"regionBegin=1", "pointBegin=1", "pointX=1",
            "pointY=2", "next_pointURL=2", "pointX=3", "pointY=4", "pointEnd=2", "pointCount=2",
            "next_regionURL=2", "pointBegin=1", "pointX=5", "pointY=6", "pointCount=1",
            "regionEnd=2", "regionCount=2"}), {{{1, 2}, {3, 4}}, {{5, 6}}}},
        {"a count of twelve", answerOf({"regionCount=12", "regionBegin=1", "pointCount=1",
            "pointBegin=1", "pointX=1", "pointY=2"}), {}},
        {"a region 9", answerOf({"regionCount=1", "regionBegin=9", "pointCount=0"}), {}},
        {"a region 0", answerOf({"regionCount=1", "regionBegin=0", "pointCount=0"}), {}},
        {"a point 9", answerOf({"regionCount=1", "regionBegin=1", "pointCount=1",
            "pointBegin=9", "pointX=1", "pointY=2"}), {}},
        {"two regions under a count of one", answerOf({"regionCount=1", "regionBegin=1",
            "pointCount=0", "next_regionURL=2", "pointCount=0"}), {}},
        {"a point count of three with two points", answerOf({"regionCount=1",
            "regionBegin=1", "pointCount=3", "pointBegin=1", "pointX=1", "pointY=2",
            "next_pointURL=2", "pointX=3", "pointY=4"}), {}},
        {"a region without its point count", answerOf({"regionCount=1", "regionBegin=1",
            "pointBegin=1", "pointX=1", "pointY=2"}), {}},
        {"regions without a count", answerOf({"regionBegin=1", "pointCount=0"}), {}},
        {"a coordinate that is not a number", answerOf({"regionCount=1", "regionBegin=1",
            "pointCount=1", "pointBegin=1", "pointX=left", "pointY=2"}), {}},
        // "50" lost its "0" and the rest of the answer on the wire.
        {"cut inside a point", "regionCount=1\nregionBegin=1\npointCount=3\npointBegin=1\n"
            "pointX=10\npointY=10\nnext_pointURL=2\npointX=5", {}},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        Page page;
        // The switches are the same and valid in each case, so the outcome depends on the list
        // alone.
        EXPECT_EQ(page.readAnswer(kType, "shieldEnable=1\nshowShieldEnable=0\n" + c.lines),
            !c.regions.empty());
        EXPECT_EQ(page.page.holdsCameraValues(), !c.regions.empty());
        // An accepted list must come back with the same points when the shown values are written,
        // with its counts in front wherever they stood in the answer.
        page.expectShownValuesWritten(c.regions.empty() ? std::string()
            : kSetPrefix + "&shieldEnable=1&showShieldEnable=0" + regionsQuery(c.regions));
    }
}

// A switch given as "on" or "1.0" is shown as off, since the host needs some value. Returning that
// "false" unchanged must not write 0; the camera's own text goes back until the user picks a
// different state.
TEST(ThermalPrivacyMasks, SwitchesInAFormNoReaderTakesGoBackAsTheCameraGaveThem)
{
    // Switching masking on replaces "on" with 1, while the other switch, which the user left
    // alone, keeps its "1.0".
    const HostReply cases[] = {
        {"sent back as shown", {}, true, kSetPrefix + "&shieldEnable=on&showShieldEnable=1.0"
            "&areaParamAction=remove&regionCount=0"},
        {"the user switches masking on", {{K + ".shieldEnable", "true"}}, true,
            kSetPrefix + "&shieldEnable=1&showShieldEnable=1.0&areaParamAction=remove"
            "&regionCount=0"},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        Page page;
        ASSERT_TRUE(page.readAnswer(kType,
            answerOf({"shieldEnable=on", "showShieldEnable=1.0", "regionCount=0"})));
        const Values shown = page.update();
        EXPECT_EQ(shown.at(K + ".shieldEnable"), "false");
        EXPECT_EQ(page.apply(c.valuesAfter(shown)), c.expected);
    }
}

// One page goes through three refusals, and their order matters. The refused ability query and the
// refused set leave the page usable, but the refused parameter query withdraws it and so has to
// come last.
TEST(ThermalPrivacyMasks, RefusalsAndFailures)
{
    Page page;
    ASSERT_TRUE(page.read());
    page.camera.setAnswer(FakeCamera::kParamCgi, "thermalAbility", "Error,return=500");
    std::string err = "earlier;";
    EXPECT_EQ(page.page.postGetAbilityReqCommand(err), -1);
    EXPECT_EQ(err, "earlier;GetConverseAbility:Error,return=500");
    EXPECT_TRUE(page.page.isSupported());

    err.clear();
    page.camera.refuseSet(FakeCamera::kParamCgi, kType, "Error,return=-1");
    // An empty map still leads to a set command, because the page writes what it has read. That is
    // how the camera's refusal is reached here.
    Values values;
    EXPECT_EQ(page.page.applyCurrentSetting(values, err), -1);
    EXPECT_EQ(err, "SetPrivacyZoneMaskingParam:Error,return=-1");

    err.clear();
    page.camera.setAnswer(FakeCamera::kParamCgi, kType, "Error,return=-3");
    EXPECT_EQ(page.page.postGetReqCommand(err), -1);
    EXPECT_EQ(err, "GetPrivacyZoneMaskingParam:Error,return=-3");
    // From here on the page offers no section.
    EXPECT_EQ(page.page.getDefaultModel(), "");
    // Forgets the requests made so far, so the last check proves that neither apply nor update
    // contacted the camera.
    page.camera.clearRequests();
    // Returns 0, since for a withdrawn page there is nothing to write and nothing that failed.
    EXPECT_EQ(page.page.applyCurrentSetting(values, err), 0);
    EXPECT_TRUE(page.update().empty());
    EXPECT_TRUE(page.camera.requests().empty());
}

} // namespace
} // namespace test::thermal_pages
