// The JSON pieces the six area rules give the host: report switch, settings section and the
// supported event type, alone and joined as the manager joins them.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "area_builder_cases.h"

namespace test::area_rules {
namespace {

using Json = nlohmann::ordered_json;

/** The piece without its trailing comma and line feed, parsed. */
Json parsePiece(const std::string& piece)
{
    // The manager joins pieces by appending them, so each one must bring its own separator, here a
    // comma and a line feed. JSON allows no comma after the last value, so both characters are cut
    // before parsing: {"a":1},\n is parsed as {"a":1}.
    EXPECT_GE(piece.size(), 2U);
    EXPECT_EQ(piece.substr(piece.size() - 2), ",\n");
    return Json::parse(piece.substr(0, piece.size() - 2));
}

// Each inner list is a pair that starts with a string, which makes nlohmann build an object, not
// an array of pairs. The default is false, so a box that starts checked can't be built with this
// helper.
Json checkBox(const std::string& caption, const std::string& name)
{
    return {{"type", "CheckBox"}, {"caption", caption}, {"name", name}, {"defaultValue", false}};
}

/** The section a rule should offer while the camera reports two outputs and eight slots. */
Json expectedSection(const RuleCase& rule)
{
    const std::string& k = rule.key;
    // Used twice below, as the name of the polygon and in filledCheckItems of its group. The two
    // must stay equal for the group to refer to its own figure.
    const std::string figure = k + ".polygon#.figure";

    Json config = Json::array({
        checkBox("Enable", k + ".enable"),
        {{"type", "SpinBox"}, {"caption", "Alarm Interval(1-1800S)"},
            {"name", k + ".alarmInterval"}, {"defaultValue", 1}, {"minValue", 1},
            {"maxValue", 1800}},
    });
    if (rule.sensitivity)
    {
        config.push_back({{"type", "SpinBox"}, {"caption", "Sensitivity"},
            {"name", k + ".sensitivity"}, {"defaultValue", 1}, {"minValue", 1}, {"maxValue", 5}});
    }
    // The values carry the rule key while the captions are plain text, so itemCaptions needs one
    // entry for each value in range. The default is one of those values too.
    config.push_back({{"type", "ComboBox"}, {"caption", "LimitType"}, {"name", k + ".limitType"},
        {"defaultValue", k + ".limitType.close"},
        {"range", {k + ".limitType.close", k + ".limitType.personcar", k + ".limitType.person",
            k + ".limitType.car"}},
        {"itemCaptions", {{k + ".limitType.close", "Close"},
            {k + ".limitType.personcar", "Person Or Car"}, {k + ".limitType.person", "Person"},
            {k + ".limitType.car", "Car"}}}});

    // The two outputs of the camera give the two range entries. The empty array as default means
    // that no output is selected at first.
    Json action = Json::array({
        {{"type", "CheckBoxGroup"}, {"caption", "Output Channel"}, {"name", k + ".outputChannel"},
            {"defaultValue", Json::array()},
            {"range", {k + ".outputChannel1", k + ".outputChannel2"}},
            {"itemCaptions", {{k + ".outputChannel1", "1"}, {k + ".outputChannel2", "2"}}}},
        checkBox("Audible Alarm", k + ".audibleAlarm"),
        checkBox("Flashlight Alarm", k + ".flashlightAlarm"),
        checkBox("Alarm Record", k + ".alarmRecord"),
        checkBox("SMTP", k + ".SMTP"),
        checkBox("FTP Upload", k + ".FTPLoad"),
    });
    if (rule.snapshot)
        action.push_back(checkBox("Snapshot", k + ".snapshot"));

    // The count of 8 stands for the eight slots. Json is the ordered variant, which compares
    // objects as sequences, so the order of the keys written here is part of the expectation.
    return {{"type", "Section"}, {"name", "intelligent." + k}, {"caption", rule.displayName},
        {"items", {{{"type", "GroupBox"}, {"caption", rule.displayName}, {"items", {
            {{"type", "Repeater"}, {"count", 8}, {"template",
                {{"type", "GroupBox"}, {"caption", "Polygon #"}, {"filledCheckItems", {figure}},
                    {"items", {{{"type", "PolygonFigure"}, {"name", figure}, {"minPoints", 3},
                        {"maxPoints", 8}}}}}}},
            {{"type", "GroupBox"}, {"caption", "Config"}, {"items", config}},
            {{"type", "GroupBox"}, {"caption", "Action"}, {"items", action}},
        }}}}}};
}

TEST(AreaBuilderModel, piecesOfEveryRule)
{
    for (const RuleCase& rule: allRules())
    {
        SCOPED_TRACE(rule.name);
        const auto builder = rule.make();

        // The parentheses keep the commas inside the braces from splitting the macro arguments.
        // The switch starts as true, unlike the other check boxes, so checkBox() is not used.
        EXPECT_EQ(parsePiece(builder->getSupportModel()), (Json{{"type", "CheckBox"},
            {"caption", rule.displayName}, {"name", rule.reportSwitch}, {"defaultValue", true}}));
        EXPECT_EQ(parsePiece(builder->buildEventSupport()),
            (Json{{"eventTypeId", rule.eventType}}));
        EXPECT_EQ(parsePiece(builder->getDefaultModel()), expectedSection(rule));
        EXPECT_EQ(builder->ruleKey(), rule.key);
    }
}

TEST(AreaBuilderModel, joinedPiecesAreJsonArrays)
{
    using Piece = std::string (AreaRuleBuilder::*)() const;
    // Each method has the same signature, so one member pointer type lets the loop test the three
    // kinds of piece in the same way.
    for (const Piece piece: {&AreaRuleBuilder::getSupportModel, &AreaRuleBuilder::getDefaultModel,
        &AreaRuleBuilder::buildEventSupport})
    {
        std::string joined;
        for (const RuleCase& rule: allRules())
            joined += (*rule.make().*piece)();
        // The last comma in the text is the separator of the last piece, and JSON would reject it
        // before the closing bracket. The line feed after it may stay, as it is only white space.
        joined.erase(joined.rfind(','), 1);

        const Json array = Json::parse("[" + joined + "]");
        // Each rule must add exactly one array element. A piece holding two values, or none, would
        // change the size.
        EXPECT_EQ(array.size(), allRules().size());
    }
}

TEST(AreaBuilderModel, activeSettingsChangeNothing)
{
    for (const RuleCase& rule: allRules())
    {
        SCOPED_TRACE(rule.name);
        auto builder = rule.make();
        // Kept as raw text, so that even a change in spacing or key order after the two calls
        // would show.
        const std::string before = builder->getDefaultModel();
        Values values{{rule.key + ".enable", "true"}};
        EXPECT_EQ(builder->applyActiveSetting(values, rule.key + ".enable"), 0);
        builder->resetActiveSetting();
        EXPECT_EQ(values, (Values{{rule.key + ".enable", "true"}}));
        EXPECT_EQ(builder->getDefaultModel(), before);
    }
}

} // namespace
} // namespace test::area_rules
