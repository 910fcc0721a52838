/*
 * Turns a JSON settings model into a flat list of settings grouped by page, and checks, describes
 * and formats value texts against it. parse() starts walk(), which carries the current page down
 * the tree, expands repeaters and hands the items that hold a value to add(); add() fills the
 * list, the id index and the pages together. The free functions after the class work from one
 * SettingItem, choosing by its type string and reading limits and choices from its JSON. Values
 * are passed as strings, so each check parses the text itself. Text that is not valid JSON gives
 * an empty model or a value that does not fit, not an exception.
 */
#include "settings_model.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <set>

namespace plugin_host {

namespace {

using nlohmann::json;

// Types in one set share a value form, and fits() and allowedValues() branch on the set instead of
// the single type.
const std::set<std::string> kBooleanTypes = {"CheckBox", "SwitchButton"};
const std::set<std::string> kChoiceTypes = {"ComboBox", "RadioButtonGroup"};
const std::set<std::string> kTextTypes = {"TextField", "TextArea", "PasswordField"};
const std::set<std::string> kFigureTypes = {"PolygonFigure", "BoxFigure", "LineFigure"};

// Decides which items become settings: walk() and addTemplates() pass over a type not listed here.
// A new type needs its own branch in fits() and allowedValues() too, as both fall back to
// accepting any text.
bool isValueType(const std::string& type)
{
    return kBooleanTypes.count(type) || kChoiceTypes.count(type) || kTextTypes.count(type)
        || kFigureTypes.count(type) || type == "SpinBox" || type == "DoubleSpinBox"
        || type == "CheckBoxGroup";
}

// A missing key and a value that is not a string both read as "", so callers need only test for
// empty.
std::string text(const json& node, const char* key)
{
    const auto it = node.find(key);
    return it != node.end() && it->is_string() ? it->get<std::string>() : std::string();
}

/** The repeater's template for item `number`: "#" in names and captions becomes the number. */
json instantiate(const json& node, int number)
{
    if (node.is_array())
    {
        json result = json::array();
        for (const auto& item: node)
            result.push_back(instantiate(item, number));
        return result;
    }
    if (!node.is_object())
        return node;
    json result = json::object();
    for (const auto& [key, value]: node.items())
    {
        // Only string values under these two keys are rewritten, at any depth; a "#" in a default
        // value, for instance, stays as it is.
        if ((key == "name" || key == "caption") && value.is_string())
        {
            std::string replaced = value.get<std::string>();
            // Replaces every "#": for number 12, "Line#.Name#" becomes "Line12.Name12". The search
            // resumes at the inserted digits, which hold no "#", so the loop ends.
            for (size_t at = replaced.find('#'); at != std::string::npos;
                at = replaced.find('#', at))
            {
                replaced.replace(at, 1, std::to_string(number));
            }
            result[key] = replaced;
        }
        else
        {
            result[key] = instantiate(value, number);
        }
    }
    return result;
}

/** The number as a model writes it: "5", "0.5". */
std::string numberText(const json& number)
{
    if (number.is_number_integer())
        return std::to_string(number.get<long long>());
    return number.dump();
}

// Takes a text only when all of it is one integer: "5" gives 5, while "", " 5", "+5", "5.0" and a
// number too large for long long give nothing.
std::optional<long long> wholeNumber(const std::string& value)
{
    long long number = 0;
    const char* end = value.data() + value.size();
    const auto [next, error] = std::from_chars(value.data(), end, number);
    if (value.empty() || error != std::errc() || next != end)
        return std::nullopt;
    return number;
}

std::optional<double> decimalNumber(const std::string& value)
{
    // strtod skips leading white space, so a text such as " 0.5" has to be refused before the
    // call.
    if (value.empty() || std::isspace((unsigned char) value.front()))
        return std::nullopt;
    char* end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    // strtod stops at the first character it cannot use, so "0.5x" is caught by the end pointer.
    // The finite test refuses "inf", "nan" and an overflow such as "1e999".
    if (end != value.c_str() + value.size() || !std::isfinite(number))
        return std::nullopt;
    return number;
}

// Both bounds are inclusive, and a bound that is missing or not a number sets no limit. With
// minValue 1 and maxValue 5, 1 and 5 pass and 6 does not.
bool withinRange(const json& item, double number)
{
    const auto minimum = item.find("minValue");
    const auto maximum = item.find("maxValue");
    return (minimum == item.end() || !minimum->is_number() || number >= minimum->get<double>())
        && (maximum == item.end() || !maximum->is_number() || number <= maximum->get<double>());
}

// Applies the same rule for usable bounds as withinRange(), so the text and the check agree. The
// result starts with a space because it is appended straight to "a whole number" or "a number".
std::string rangeText(const json& item)
{
    const auto minimum = item.find("minValue");
    const auto maximum = item.find("maxValue");
    const bool hasMinimum = minimum != item.end() && minimum->is_number();
    const bool hasMaximum = maximum != item.end() && maximum->is_number();
    if (hasMinimum && hasMaximum)
        return " from " + numberText(*minimum) + " to " + numberText(*maximum);
    if (hasMinimum)
        return " from " + numberText(*minimum);
    if (hasMaximum)
        return " up to " + numberText(*maximum);
    return "";
}

// Entries that are not strings are dropped. Without a usable "range" the list is empty, and
// isChoice() then refuses every value.
std::vector<std::string> choices(const json& item)
{
    std::vector<std::string> result;
    const auto range = item.find("range");
    if (range == item.end() || !range->is_array())
        return result;
    for (const auto& choice: *range)
    {
        if (choice.is_string())
            result.push_back(choice.get<std::string>());
    }
    return result;
}

bool isChoice(const json& item, const std::string& value)
{
    for (const auto& choice: choices(item))
    {
        if (choice == value)
            return true;
    }
    return false;
}

// For the range ["a", "b"] with a caption "First" for "a" only, the result is "a (First), b".
std::string choicesText(const json& item)
{
    const auto captions = item.find("itemCaptions");
    std::string result;
    for (const auto& choice: choices(item))
    {
        if (!result.empty())
            result += ", ";
        result += choice;
        // The contains() test must come before the lookup: operator[] on a const JSON object
        // requires the key to exist.
        if (captions != item.end() && captions->is_object() && captions->contains(choice)
            && (*captions)[choice].is_string())
        {
            result += " (" + (*captions)[choice].get<std::string>() + ")";
        }
    }
    return result;
}

/** The bounds of a figure's point count. */
std::pair<int, int> pointCounts(const SettingItem& setting)
{
    // A box is given by two points whatever minPoints and maxPoints the model states.
    if (setting.type == "BoxFigure")
        return {2, 2};
    // These apply only where the model gives no count of its own: exactly 2 points for a line, 3
    // to 8 for a polygon.
    const int fallbackMinimum = setting.type == "LineFigure" ? 2 : 3;
    const int fallbackMaximum = setting.type == "LineFigure" ? 2 : 8;
    return {setting.item.value("minPoints", fallbackMinimum),
        setting.item.value("maxPoints", fallbackMaximum)};
}

bool fitsFigure(const SettingItem& setting, const std::string& value)
{
    // With exceptions off, a failed parse gives a discarded value, which is not an object and so
    // is refused by the next test.
    const json figureValue = json::parse(value, nullptr, /*allow_exceptions*/ false);
    if (!figureValue.is_object() || !figureValue.contains("figure"))
        return false;
    if (figureValue.contains("label") && !figureValue["label"].is_string())
        return false;
    if (figureValue.contains("showOnCamera") && !figureValue["showOnCamera"].is_boolean())
        return false;
    const json& figure = figureValue["figure"];
    // An explicit null means no figure and fits whatever the point bounds are; a missing "figure"
    // key was refused above.
    if (figure.is_null())
        return true;
    if (!figure.is_object() || !figure.contains("points") || !figure["points"].is_array())
        return false;
    if (figure.contains("color") && !figure["color"].is_string())
        return false;
    if (figure.contains("direction"))
    {
        const json& direction = figure["direction"];
        // Only a line may carry a direction, so the key alone makes a box or polygon value unfit,
        // even with "absent".
        if (setting.type != "LineFigure" || !direction.is_string()
            || (direction != "absent" && direction != "left" && direction != "right"))
        {
            return false;
        }
    }
    const auto [minimum, maximum] = pointCounts(setting);
    const json& points = figure["points"];
    if ((int) points.size() < minimum || (int) points.size() > maximum)
        return false;
    for (const auto& point: points)
    {
        if (!point.is_array() || point.size() != 2)
            return false;
        for (const auto& coordinate: point)
        {
            // Coordinates are fractions from 0 to 1, both ends included: [0.5, 1] passes, [0.5,
            // 1.2] does not.
            if (!coordinate.is_number() || coordinate.get<double>() < 0
                || coordinate.get<double>() > 1)
            {
                return false;
            }
        }
    }
    return true;
}

// An empty list fits, and so does one that names a choice twice; oddity() reports the latter.
bool fitsCheckBoxGroup(const SettingItem& setting, const std::string& value)
{
    const json selected = json::parse(value, nullptr, /*allow_exceptions*/ false);
    if (!selected.is_array())
        return false;
    for (const auto& choice: selected)
    {
        if (!choice.is_string() || !isChoice(setting.item, choice.get<std::string>()))
            return false;
    }
    return true;
}

bool fitsText(const SettingItem& setting, const std::string& value)
{
    const std::string pattern = text(setting.item, "validationRegex");
    if (pattern.empty())
        return true;
    auto flags = std::regex::ECMAScript;
    // Of the model's regex flags only "i" has an effect here.
    if (text(setting.item, "validationRegexFlags").find('i') != std::string::npos)
        flags |= std::regex::icase;
    try
    {
        // A search, not a full match: the pattern "[0-9]" accepts "a1" unless the model anchors it
        // with ^ and $.
        return std::regex_search(value, std::regex(pattern, flags));
    }
    catch (const std::regex_error&)
    {
        // A pattern this host cannot read is left to the plugin, as a server would show it.
        return true;
    }
}

bool isWordCharacter(char c)
{
    return std::isalnum((unsigned char) c) || c == '.' || c == '_';
}

} // namespace

SettingsModel SettingsModel::parse(const std::string& text)
{
    SettingsModel model;
    const json root = json::parse(text, nullptr, /*allow_exceptions*/ false);
    // The walk starts on the unnamed page, where settings stay that no named section encloses.
    if (root.is_object())
        model.walk(root, "", "");
    return model;
}

SettingsModel SettingsModel::ofEngineManifest(const std::string& manifest)
{
    const json root = json::parse(manifest, nullptr, /*allow_exceptions*/ false);
    if (!root.is_object() || !root.contains("deviceAgentSettingsModel"))
        return {};
    return parse(root["deviceAgentSettingsModel"].dump());
}

// Goes depth first in document order, which becomes the order of m_items and m_pages. The page is
// handed down as an argument, so a section's name reaches what is inside it but not its siblings.
void SettingsModel::walk(const json& node, const std::string& page, const std::string& caption)
{
    if (node.is_array())
    {
        for (const auto& item: node)
            walk(item, page, caption);
        return;
    }
    if (!node.is_object())
        return;
    const std::string type = text(node, "type");
    std::string itemPage = page;
    std::string itemCaption = caption;
    // A named section replaces the page for everything below it, also when nested in another; an
    // unnamed one leaves its settings on the enclosing page.
    if (type == "Section" && !text(node, "name").empty())
    {
        itemPage = text(node, "name");
        itemCaption = text(node, "caption");
    }
    if (type == "Repeater" && node.contains("template"))
    {
        // Recorded before the count is looked at, so mayHold() knows the repeater's ids even when
        // the count is 0 and no item is created.
        addTemplates(node["template"]);
        const int count = node.value("count", 0);
        // Items are numbered from 1: "Line#.Name" with a count of 2 gives "Line1.Name" and
        // "Line2.Name".
        for (int number = 1; number <= count; ++number)
            walk(instantiate(node["template"], number), itemPage, itemCaption);
        return;
    }
    if (!text(node, "name").empty() && isValueType(type))
        add(node, itemPage, itemCaption);
    for (const char* children: {"items", "sections"})
    {
        if (node.contains(children))
            walk(node[children], itemPage, itemCaption);
    }
}

void SettingsModel::addTemplates(const json& node)
{
    if (node.is_array())
    {
        for (const auto& item: node)
            addTemplates(item);
        return;
    }
    if (!node.is_object())
        return;
    // Only names with a "#" are kept; mayHold() relies on finding one when it splits them.
    if (const std::string name = text(node, "name");
        name.find('#') != std::string::npos && isValueType(text(node, "type")))
    {
        m_templates.push_back(name);
    }
    // Unlike walk(), this also descends into "template", to reach repeaters nested in the
    // template.
    for (const char* children: {"items", "sections", "template"})
    {
        if (node.contains(children))
            addTemplates(node[children]);
    }
}

void SettingsModel::add(const json& item, const std::string& page, const std::string& caption)
{
    const std::string id = text(item, "name");
    // Comes before the duplicate check, so a repeated id can still mark its page as active.
    if (item.value("isActive", false))
        m_activePages.insert(page);
    // The first item with an id wins; a later one is dropped from both the list and the pages.
    if (m_byId.count(id))
        return;
    // The index is taken just before the push, so it is the new item's position. Indexes stay
    // right when the vector grows, where pointers would not. Items must not be removed or
    // reordered without rebuilding this map.
    m_byId[id] = m_items.size();
    m_items.push_back({id, text(item, "type"), page, item});

    // Puts the unnamed page first, even if no setting ends up on it; pageCount() leaves it out.
    if (m_pages.empty())
        m_pages.push_back({});
    // A page name met again later in the model adds to the existing page, which keeps its first
    // caption.
    auto it = m_pages.begin();
    while (it != m_pages.end() && it->name != page)
        ++it;
    if (it == m_pages.end())
        it = m_pages.insert(m_pages.end(), SettingsPage{page, caption, {}});
    it->ids.push_back(id);
}

// The pointer leads into m_items, so it must not outlive the model.
const SettingItem* SettingsModel::find(const std::string& id) const
{
    const auto it = m_byId.find(id);
    return it == m_byId.end() ? nullptr : &m_items[it->second];
}

bool SettingsModel::mayHold(const std::string& id) const
{
    if (find(id))
        return true;
    for (const auto& name: m_templates)
    {
        const size_t mark = name.find('#');
        const std::string head = name.substr(0, mark);
        const std::string tail = name.substr(mark + 1);
        // The strict size test demands at least one digit and keeps the ranges below valid. For
        // "Line#.Name" the head and tail take 4 + 5 characters: "Line12.Name" (11) passes with
        // "12" as its digits, "Line.Name" (9) does not.
        if (id.size() > head.size() + tail.size() && id.rfind(head, 0) == 0
            && id.compare(id.size() - tail.size(), tail.size(), tail) == 0
            && std::all_of(id.begin() + (long) head.size(), id.end() - (long) tail.size(),
                [](char c) { return std::isdigit((unsigned char) c); }))
        {
            return true;
        }
    }
    // A page's ids share their first word ("PeopleCount."): one of an active page may come.
    const size_t dot = id.find('.');
    if (dot == std::string::npos)
        return false;
    // The dot stays in the word, so "People.X" is not taken for a relative of "PeopleCount.Y".
    const std::string word = id.substr(0, dot + 1);
    for (const auto& page: m_pages)
    {
        if (!m_activePages.count(page.name))
            continue;
        for (const auto& held: page.ids)
        {
            if (held.rfind(word, 0) == 0)
                return true;
        }
    }
    return false;
}

size_t SettingsModel::pageCount() const
{
    size_t count = 0;
    for (const auto& page: m_pages)
    {
        if (!page.name.empty())
            ++count;
    }
    return count;
}

test::StringMap SettingsModel::hostValues(const test::StringMap& stored) const
{
    // Starting from a copy of the stored values keeps ids unknown to the model and lets a stored
    // value win over a default.
    test::StringMap values = stored;
    for (const SettingItem* setting: withoutValue(stored))
        values[setting->id] = defaultText(*setting);
    return values;
}

std::vector<const SettingItem*> SettingsModel::withoutValue(const test::StringMap& stored) const
{
    std::vector<const SettingItem*> settings;
    for (const auto& setting: m_items)
    {
        // An id stored with an empty text counts as having a value, so its default is not used.
        if (!stored.count(setting.id) && setting.item.contains("defaultValue"))
            settings.push_back(&setting);
    }
    return settings;
}

std::string defaultText(const SettingItem& setting)
{
    const auto it = setting.item.find("defaultValue");
    if (it == setting.item.end())
        return "";
    // dump() would put quotes around a string, so a string default is returned bare; others keep
    // their JSON form, such as true, 0.5 or ["a"].
    return it->is_string() ? it->get<std::string>() : it->dump();
}

bool takesTrueOrFalse(const SettingItem& setting)
{
    return kBooleanTypes.count(setting.type) != 0;
}

std::string typeName(const SettingItem& setting)
{
    static const std::map<std::string, std::string> kNames = {
        {"CheckBox", "check box"}, {"SwitchButton", "switch"}, {"SpinBox", "spin box"},
        {"DoubleSpinBox", "number box"}, {"ComboBox", "combo box"},
        {"RadioButtonGroup", "radio buttons"}, {"CheckBoxGroup", "check-box group"},
        {"TextField", "text field"}, {"TextArea", "text area"},
        {"PasswordField", "password field"}, {"PolygonFigure", "polygon figure"},
        {"BoxFigure", "box figure"}, {"LineFigure", "line figure"},
    };
    const auto it = kNames.find(setting.type);
    // A type without a name here is shown by its raw type string.
    return it == kNames.end() ? setting.type : it->second;
}

// The branches follow those of fits(); a change to what one accepts needs the same change in the
// other, or the user is told the wrong thing.
std::string allowedValues(const SettingItem& setting, bool detailed)
{
    const json& item = setting.item;
    if (kBooleanTypes.count(setting.type))
        return "true or false";
    if (setting.type == "SpinBox")
        return "a whole number" + rangeText(item);
    if (setting.type == "DoubleSpinBox")
        return "a number" + rangeText(item);
    if (kChoiceTypes.count(setting.type))
        return "one of " + choicesText(item);
    if (setting.type == "CheckBoxGroup")
    {
        const auto all = choices(item);
        // The sample value uses the first choice, so for the choices a and b it reads ["a"].
        return "a JSON list of any of " + choicesText(item) + ", as "
            + (all.empty() ? std::string("[]") : "[\"" + all.front() + "\"]");
    }
    if (kTextTypes.count(setting.type))
    {
        const std::string pattern = text(item, "validationRegex");
        return pattern.empty() ? "any text" : "text matching " + pattern;
    }
    if (kFigureTypes.count(setting.type))
    {
        const auto [minimum, maximum] = pointCounts(setting);
        // Equal bounds print as one number: "2" for a box, "3 to 8" for a polygon with the default
        // counts.
        const std::string count = minimum == maximum ? std::to_string(minimum)
            : std::to_string(minimum) + " to " + std::to_string(maximum);
        const std::string shape = "a figure of " + count + " points, x and y from 0 to 1";
        if (!detailed)
            return shape + ", as JSON";
        const std::string direction = setting.type == "LineFigure"
            ? R"(, "direction": "absent", "left" or "right")" : "";
        return shape + R"(, as {"figure": {"color": "#RRGGBB", "points": [[x, y], ...])"
            + direction + R"(}, "label": "", "showOnCamera": true}, or {"figure": null} for none)";
    }
    return "any text";
}

bool fits(const SettingItem& setting, const std::string& value)
{
    if (kBooleanTypes.count(setting.type))
        return value == "true" || value == "false";
    if (setting.type == "SpinBox")
    {
        const auto number = wholeNumber(value);
        // `number` on its own tests whether the parse succeeded, not whether the value is nonzero,
        // so "0" can fit.
        return number && withinRange(setting.item, (double) *number);
    }
    if (setting.type == "DoubleSpinBox")
    {
        const auto number = decimalNumber(value);
        return number && withinRange(setting.item, *number);
    }
    if (kChoiceTypes.count(setting.type))
        return isChoice(setting.item, value);
    if (setting.type == "CheckBoxGroup")
        return fitsCheckBoxGroup(setting, value);
    if (kTextTypes.count(setting.type))
        return fitsText(setting, value);
    if (kFigureTypes.count(setting.type))
        return fitsFigure(setting, value);
    return true;
}

// Call it only with a value fits() has accepted: the box branch indexes into the points without
// checking their shape again.
std::string oddity(const SettingItem& setting, const std::string& value)
{
    const json parsed = json::parse(value, nullptr, /*allow_exceptions*/ false);
    if (setting.type == "BoxFigure" && parsed.is_object())
    {
        const json figure = parsed.value("figure", json());
        const json points =
            figure.is_object() ? figure.value("points", json::array()) : json::array();
        // Corners [0.1, 0.2] and [0.1, 0.9] share their x, so the box has no width. A null figure
        // has no points and is not odd.
        if (points.size() == 2 && (points[0][0] == points[1][0] || points[0][1] == points[1][1]))
            return "the box has no area: its corners share an x or a y";
    }
    if (setting.type == "CheckBoxGroup" && parsed.is_array())
    {
        std::set<std::string> seen;
        for (const auto& choice: parsed)
        {
            // insert() reports false for a text already in the set, so the first repeated choice
            // is the one named.
            if (choice.is_string() && !seen.insert(choice.get<std::string>()).second)
                return "it lists " + choice.get<std::string>() + " more than once";
        }
    }
    return {};
}

// Copies the text through and rewrites only numbers with more than three decimals: "[0.123456,
// 2.50000]" becomes "[0.123, 2.5]". A minus sign is copied like other text, ahead of its number.
std::string roundedForDisplay(const std::string& value)
{
    std::string result;
    size_t i = 0;
    while (i < value.size())
    {
        // Digits that follow a word character do not start a number, so the "2" of "v2" is copied
        // unchanged.
        const bool starts = std::isdigit((unsigned char) value[i])
            && (i == 0 || !isWordCharacter(value[i - 1]));
        if (!starts)
        {
            result += value[i++];
            continue;
        }
        size_t end = i;
        while (end < value.size() && std::isdigit((unsigned char) value[end]))
            ++end;
        size_t decimals = 0;
        // A dot belongs to the number only when a digit follows it, so the full stop after "5."
        // stays ordinary text.
        if (end + 1 < value.size() && value[end] == '.'
            && std::isdigit((unsigned char) value[end + 1]))
        {
            const size_t point = end++;
            while (end < value.size() && std::isdigit((unsigned char) value[end]))
                ++end;
            decimals = end - point - 1;
        }
        const std::string number = value.substr(i, end - i);
        // A part of a longer word ("1.0.3.10", "v2") stays as it is.
        if (decimals <= 3 || (end < value.size() && isWordCharacter(value[end])))
        {
            result += number;
        }
        else
        {
            char buffer[64];
            std::snprintf(buffer, sizeof(buffer), "%.3f", std::strtod(number.c_str(), nullptr));
            std::string rounded = buffer;
            // The zeros go first and then a dot left bare: "100.0000" is formatted as "100.000",
            // cut to "100." and then to "100". The dot stops the loop before it reaches the zeros
            // of the whole part.
            while (rounded.back() == '0')
                rounded.pop_back();
            if (rounded.back() == '.')
                rounded.pop_back();
            result += rounded;
        }
        i = end;
    }
    return result;
}

} // namespace plugin_host
