/*
 * Runs a settings page from its table: rows say what a field is, the layout says where it is
 * shown, and the set command says what is sent and when. Row i keeps its current value in
 * m_values[i]; camera answers and host settings both write there, and the host values and the
 * camera query are both produced from there. The known mark links the two directions: a field
 * gains it when a camera or host value is taken, and without it the field is left out of the
 * query.
 */
#include "field_table_page.h"

#include <algorithm>

#include <optional>
#include <utility>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/camera_answer.h>
#include <nx/vms_server_plugins/analytics/common/number_text.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>

namespace nx::vms_server_plugins::analytics::thermal {

namespace {

const char* flagWord(bool on)
{
    return on ? "true" : "false";
}

const char* flagDigit(bool on)
{
    return on ? "1" : "0";
}

// Looks through hidden choices too, so a code whose item is not listed still finds its own suffix.
// With duplicate codes the first row wins; null means no item has the code.
const Choice* choiceOfCode(const FieldRow& row, int code)
{
    for (const auto& choice: row.choices)
    {
        if (choice.code == code)
            return &choice;
    }
    return nullptr;
}

} // namespace

// The default text stays empty because rowJson writes a fixed false for check boxes.
FieldRow checkBoxRow(std::string suffix, std::string caption, std::string cameraKey)
{
    FieldRow row;
    row.suffix = std::move(suffix);
    row.control = Control::checkBox;
    row.caption = std::move(caption);
    row.type = FieldType::flag;
    row.cameraKey = std::move(cameraKey);
    return row;
}

// The default item doubles as the fallback for codes without an item, unless the row is later
// changed with withFallback.
FieldRow comboRow(std::string suffix, std::string caption, std::string defaultItem,
    std::vector<Choice> choices, std::string cameraKey)
{
    FieldRow row;
    row.suffix = std::move(suffix);
    row.control = Control::comboBox;
    row.caption = std::move(caption);
    row.type = FieldType::integer;
    // Copied, not moved, because the same string is still needed for the fallback two lines below.
    row.defaultValue = defaultItem;
    row.choices = std::move(choices);
    row.fallback = std::move(defaultItem);
    row.cameraKey = std::move(cameraKey);
    return row;
}

FieldRow textRow(std::string suffix, std::string caption, FieldType type,
    std::string defaultValue, std::string cameraKey)
{
    FieldRow row;
    row.suffix = std::move(suffix);
    row.control = Control::textField;
    row.caption = std::move(caption);
    row.type = type;
    row.defaultValue = std::move(defaultValue);
    row.cameraKey = std::move(cameraKey);
    return row;
}

ModelNode rowNode(std::string suffix)
{
    return {ModelNode::Kind::row, std::move(suffix), {}};
}

ModelNode groupNode(std::string caption, std::vector<ModelNode> items)
{
    return {ModelNode::Kind::group, std::move(caption), std::move(items)};
}

ModelNode figuresNode()
{
    return {ModelNode::Kind::figures, {}, {}};
}

// With rows a, b, c, d, asking from b to c gives b and c. An unknown first suffix, or a last one
// that stands before the first, gives no nodes; an unknown last suffix runs to the end of the
// table.
std::vector<ModelNode> rowNodes(const std::vector<FieldRow>& rows,
    const std::string& first, const std::string& last)
{
    std::vector<ModelNode> nodes;
    bool inside = false;
    for (const auto& row: rows)
    {
        inside = inside || row.suffix == first;
        if (inside)
            nodes.push_back(rowNode(row.suffix));
        if (row.suffix == last)
            break;
    }
    return nodes;
}

//-------------------------------------------------------------------------------------------------

FieldTablePage::FieldTablePage(PageDescription page, FieldTable table):
    ThermalPageBuilder(std::move(page)),
    m_table(std::move(table)),
    // One more than the rows: the slot of a suffix that names no row, read and written by none.
    m_values(m_table.rows.size() + 1)
{
    // The starting numbers can be shown to the host, but the fields stay not known, so they are
    // not sent to the camera.
    for (size_t i = 0; i < m_table.rows.size(); ++i)
        m_values[i].number = m_table.rows[i].initialNumber;
}

// Returns the row count when nothing matches. That index is valid in m_values, which has a spare
// slot, but not in m_table.rows, so callers that go on to read the row must compare it with the
// size first.
size_t FieldTablePage::rowIndex(const std::string& suffix) const
{
    for (size_t i = 0; i < m_table.rows.size(); ++i)
    {
        if (m_table.rows[i].suffix == suffix)
            return i;
    }
    // Pages name only their own rows; an unknown one is a fault of the page's code.
    return m_table.rows.size();
}

const FieldValue& FieldTablePage::value(const std::string& suffix) const
{
    return m_values[rowIndex(suffix)];
}

// Writing through this reference does not mark the field known; a page that fills a field itself
// has to set that too, or the set command will skip it.
FieldValue& FieldTablePage::value(const std::string& suffix)
{
    return m_values[rowIndex(suffix)];
}

//-------------------------------------------------------------------------------------------------
// Settings section.

std::string FieldTablePage::sectionItems() const
{
    std::string items;
    for (const auto& node: m_table.layout)
    {
        if (!items.empty())
            items += ",\n";
        items += itemJson(node);
    }
    return items;
}

// Calls itself for the items of a group, so groups can be nested to any depth the layout gives.
std::string FieldTablePage::itemJson(const ModelNode& node) const
{
    switch (node.kind)
    {
        case ModelNode::Kind::figures:
            return figureItems();
        case ModelNode::Kind::group:
        {
            std::string items;
            for (const auto& item: node.items)
            {
                if (!items.empty())
                    items += ",\n";
                items += itemJson(item);
            }
            return groupBox(node.suffixOrCaption, items);
        }
        case ModelNode::Kind::row:
            break;
    }
    // Row nodes name their row by suffix, which is looked up here; the size check keeps an unknown
    // suffix from indexing past the rows.
    const size_t index = rowIndex(node.suffixOrCaption);
    return index < m_table.rows.size() ? rowJson(m_table.rows[index]) : std::string();
}

std::string FieldTablePage::rowJson(const FieldRow& row) const
{
    const std::string id = settingId(row.suffix);
    std::string json;
    switch (row.control)
    {
        // Returns at once, so a description or validation set on a check box row is not written to
        // the model.
        case Control::checkBox:
            return R"({"type": "CheckBox", "name": )" + jsonText(id) + R"(, "caption": )"
                + jsonText(row.caption) + R"(, "defaultValue": false})";
        case Control::comboBox:
        {
            // Item ids are the field id plus the choice suffix: id "page.unit" with ".celsius"
            // gives "page.unit.celsius". takeHostValue compares against the same concatenation, so
            // both must change together.
            Choices shown;
            for (const auto& choice: row.choices)
            {
                if (choice.shown)
                    shown.emplace_back(id + choice.suffix, choice.caption);
            }
            json = R"({"type": "ComboBox", "name": )" + jsonText(id) + R"(, "caption": )"
                + jsonText(row.caption) + R"(, "defaultValue": )"
                + jsonText(id + row.defaultValue) + ", " + choiceMembers(shown);
            break;
        }
        case Control::textField:
            // The object is left open here, as for the combo box, so that the optional members
            // below can be appended before the closing brace.
            json = R"({"type": "TextField", "name": )" + jsonText(id) + R"(, "caption": )"
                + jsonText(row.caption) + R"(, "defaultValue": )" + jsonText(row.defaultValue);
            break;
    }
    if (!row.description.empty())
        json += R"(, "description": )" + jsonText(row.description);
    if (row.validation)
    {
        json += R"(, "validationErrorMessage": )" + jsonText(row.validation->message);
        if (row.validation->regex)
            json += R"(, "validationRegex": )" + jsonText(row.validation->regex);
        json += R"(, "validationRegexFlags": "i")";
    }
    return json + "}";
}

//-------------------------------------------------------------------------------------------------
// Values: camera answer, host values, set command.

const std::string* FieldTablePage::cameraText(
    const CameraAnswer& answer, const FieldRow& row) const
{
    // A text the page writes back (a name) is the line's whole text: cut at its first blank,
    // it would go back to the camera cut. Anything else is the line's first word.
    const bool sentText = row.type == FieldType::text
        && std::any_of(m_table.setCommand.begin(), m_table.setCommand.end(),
            [&row](const SentField& sent) { return sent.suffix == row.suffix; });
    return sentText ? answer.text(row.cameraKey) : answer.value(row.cameraKey);
}

// An empty result means the answer is usable, and one field that reads is enough for that.
// Switches and combo boxes count with any text, since unreadable forms are kept as they came;
// number text fields count only when they parse.
std::string FieldTablePage::recordFault(const CameraAnswer& answer) const
{
    // An answer that names none of the page's fields, or none in a form that reads, gives
    // the page nothing of the camera's: it is no reading.
    for (const auto& row: m_table.rows)
    {
        if (row.cameraKey.empty())
            continue;
        // Reading goes into a scratch value, so judging an answer leaves the held fields
        // untouched.
        FieldValue probe;
        if (const std::string* text = cameraText(answer, row);
            text && readCameraValue(row, *text, probe))
        {
            return {};
        }
    }
    if (reportsOwnValues(answer))
        return {};
    return "none of the page's fields reported";
}

bool FieldTablePage::reportsOwnValues(const CameraAnswer& /*answer*/) const
{
    return false;
}

// Builds the whole query through the virtual call, so parameters that a derived page adds in its
// own setQueryParams count as well.
bool FieldTablePage::hasValuesToSend() const
{
    return !setQueryParams().empty();
}

void FieldTablePage::readParamAnswer(const CameraAnswer& answer)
{
    // A field given empty, or not at all, is not reported: it keeps what it held.
    for (size_t i = 0; i < m_table.rows.size(); ++i)
    {
        const FieldRow& row = m_table.rows[i];
        if (row.cameraKey.empty())
            continue;
        // The result of the read is ignored on purpose of the rule above: a number that does not
        // parse leaves the known mark as it was.
        if (const std::string* text = cameraText(answer, row))
            readCameraValue(row, *text, m_values[i]);
    }
}

// Sets the member that the row's type uses and marks the field known. Exactly one of two outcomes
// follows a successful read: a parsed value with cameraText empty, or the raw text in cameraText.
bool FieldTablePage::readCameraValue(
    const FieldRow& row, std::string_view text, FieldValue& value) const
{
    // A switch or a code in a form no reader takes is kept as the camera wrote it, to go back
    // so; a number that does not read keeps the value held before.
    const auto keepCameraText =
        [&value, text]()
        {
            // An unreadable switch is shown to the host as off, while the raw text is what goes
            // back to the camera.
            value.flag = false;
            value.cameraText = std::string(text);
            value.known = true;
            return true;
        };
    const auto taken =
        [&value]()
        {
            // Must be cleared on a good read, because tableQueryParams prefers this text over the
            // parsed value and would send the old one.
            value.cameraText.clear();
            value.known = true;
            return true;
        };
    switch (row.type)
    {
        case FieldType::flag:
            if (row.cameraFlag != CameraFlag::twoWhenOn)
            {
                const std::optional<bool> on = readCameraSwitch(text);
                if (!on)
                    return keepCameraText();
                value.flag = *on;
                return taken();
            }
            if (!readLeadingInt(text, value.number))
                return keepCameraText();
            // 1 is off; 2 is on, and so is 3. The number itself is kept, so a 3 goes back as 3 and
            // not as 2.
            value.flag = value.number != 1;
            return taken();
        case FieldType::integer:
            if (readLeadingInt(text, value.number))
                return taken();
            // A combo box keeps an unreadable code for sending back; a text field reports nothing.
            return row.control == Control::comboBox ? keepCameraText() : false;
        case FieldType::decimal:
            // The order matters: taken() runs only after the number has parsed, so a failed read
            // does not mark the field known.
            return readLeadingDouble(text, value.decimal) && taken();
        case FieldType::text:
            value.text = std::string(text);
            return taken();
    }
    return false;
}

void FieldTablePage::takeHostValues(const SettingValues& values)
{
    // A value the host did not send, or sent back as it was shown, keeps the field as it is
    // (a camera code without an item of its own included); nothing is added to the map.
    for (size_t i = 0; i < m_table.rows.size(); ++i)
    {
        FieldValue& field = m_values[i];
        const std::string* text = changedHostValue(values, settingId(m_table.rows[i].suffix));
        if (text && takeHostValue(m_table.rows[i], *text, field))
        {
            // The user's choice replaces whatever unreadable text the camera gave, which would
            // otherwise still be sent in its place.
            field.cameraText.clear();
            field.known = true;
        }
    }
}

bool FieldTablePage::takeHostValue(
    const FieldRow& row, const std::string& text, FieldValue& value) const
{
    if (row.control == Control::comboBox)
    {
        const std::string id = settingId(row.suffix);
        // Hidden choices are compared as well, so an id that hostValue gave for an unlisted code
        // is accepted back.
        for (const auto& choice: row.choices)
        {
            if (text == id + choice.suffix)
            {
                value.number = choice.code;
                return true;
            }
        }
        // Reads back what hostValue writes for a code without an item: "page.unit.7" gives 7. A
        // text without a dot, or with nothing after the last one, leaves the field unset, as does
        // a row that is not numbered.
        const size_t dot = text.rfind('.');
        return row.numbered && dot != std::string::npos && dot + 1 < text.size()
            && readLeadingInt(std::string_view(text).substr(dot + 1), value.number);
    }
    switch (row.type)
    {
        case FieldType::flag:
            value.flag = toBool(text);
            // Keeps the 2 or 1 coding in step with the switch, since a twoWhenOn field is sent
            // from the number. A camera's other on code, such as 3, becomes 2 once the user sets
            // the switch on.
            value.number = value.flag ? 2 : 1;
            return true;
        case FieldType::integer:
            return readLeadingInt(text, value.number);
        case FieldType::decimal:
            if (int whole = 0; row.hostWholeNumber)
            {
                // The host text "36.8" is taken as 36 and stored as 36.0.
                if (!readLeadingInt(text, whole))
                    return false;
                value.decimal = whole;
                return true;
            }
            return readLeadingDouble(text, value.decimal);
        case FieldType::text:
            value.text = text;
            return true;
    }
    return false;
}

// The inverse of takeHostValue for values that have an item or a numbered form. The fallback is
// not reversible: several codes can show as the same item, which is why an unchanged host value
// must not be written back into the field.
std::string FieldTablePage::hostValue(const FieldRow& row, const FieldValue& value) const
{
    const std::string id = settingId(row.suffix);
    if (row.control == Control::comboBox)
    {
        // A code that does not read shows as the item codes without one of their own show.
        if (!value.cameraText.empty())
            return id + row.fallback;
        if (const Choice* choice = choiceOfCode(row, value.number))
            return id + choice->suffix;
        // For a numbered row, code 7 without an item shows as the field id followed by ".7".
        return row.numbered ? id + "." + std::to_string(value.number) : id + row.fallback;
    }
    switch (row.type)
    {
        case FieldType::flag:
            return row.hostFlagDigits ? flagDigit(value.flag) : flagWord(value.flag);
        case FieldType::integer:
            return std::to_string(value.number);
        case FieldType::decimal:
            return doubleToString(value.decimal);
        case FieldType::text:
            break;
    }
    return value.text;
}

// Gives a value for each row of the table, including rows with no camera key and fields the camera
// has not reported, which show their starting value.
void FieldTablePage::giveHostValues(SettingValues& values) const
{
    for (size_t i = 0; i < m_table.rows.size(); ++i)
        values[settingId(m_table.rows[i].suffix)] = hostValue(m_table.rows[i], m_values[i]);
}

// A page that needs keys around its own parameters overrides this and can still call
// tableQueryParams for the table's part.
std::string FieldTablePage::setQueryParams() const
{
    return tableQueryParams();
}

// Each parameter is written with a leading '&', so the result is made to follow an existing query
// and is empty when nothing qualifies.
std::string FieldTablePage::tableQueryParams() const
{
    // A field the camera has not reported and the user has not set holds only the page's
    // starting value, which the camera never held: it is not sent, and it decides nothing.
    std::string query;
    for (const auto& sent: m_table.setCommand)
    {
        if (!sent.conditionSuffix.empty())
        {
            const size_t condition = rowIndex(sent.conditionSuffix);
            if (condition >= m_table.rows.size())
                continue;
            const FieldValue& decider = m_values[condition];
            // A switch decides as 1 or 0 whatever its camera coding, so a twoWhenOn switch that is
            // on matches condition code 1, not 2. Other rows decide by their number, which suits
            // combo boxes and integer fields.
            const int code = m_table.rows[condition].type == FieldType::flag
                ? (decider.flag ? 1 : 0)
                : decider.number;
            // A decider the camera wrote in a form that does not read decides nothing.
            if (!decider.known || !decider.cameraText.empty() || code != sent.conditionCode)
                continue;
        }
        const size_t index = rowIndex(sent.suffix);
        if (index >= m_table.rows.size())
            continue;
        const FieldRow& row = m_table.rows[index];
        const FieldValue& field = m_values[index];
        // An unknown field drops its whole parameter, key included, so the camera is not handed an
        // empty value.
        if (!field.known)
            continue;
        query += '&';
        query += row.cameraKey;
        query += '=';
        // Raw camera text takes precedence over the typed value: a switch reported as "on" goes
        // back as "on", not as "false" from the flag that stands in for it.
        if (!field.cameraText.empty())
        {
            query += percentEncoded(field.cameraText);
            continue;
        }
        switch (row.type)
        {
            case FieldType::flag:
                // Sent from the number rather than the flag, to preserve an on code other than 2.
                if (row.cameraFlag == CameraFlag::twoWhenOn)
                    query += std::to_string(field.number);
                else
                    query += row.cameraFlag == CameraFlag::digits
                        ? flagDigit(field.flag) : flagWord(field.flag);
                break;
            case FieldType::integer:
                query += std::to_string(field.number);
                break;
            case FieldType::decimal:
                query += fixedSixDecimals(field.decimal);
                break;
            case FieldType::text:
                // Encoded because a name may contain characters such as '&' or a blank, which
                // would otherwise break the query apart.
                query += percentEncoded(field.text);
                break;
        }
    }
    return query;
}

} // namespace nx::vms_server_plugins::analytics::thermal
