// A thermal settings page described once, as a table of its fields: from that table come the
// page's settings section, its host values in both directions, the reading of the camera's
// answer and the ordered parameters of its set command. A page adds only what no table row
// can say (figures, answer lines that build a text, the keys around its own parameters).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "thermal_page_builder.h"

#include <nx/vms_server_plugins/analytics/common/query_text.h>

namespace nx::vms_server_plugins::analytics::thermal {

/** How a field's value is kept, read and written. */
enum class FieldType
{
    flag,
    integer,
    decimal,
    text,
};

enum class Control
{
    checkBox,
    comboBox,
    textField,
};

/** How a switch travels to the camera (it is read back with toBool unless said otherwise). */
enum class CameraFlag
{
    words,    //< "true" or "false".
    digits,   //< "1" or "0".
    /** 2 when on, 1 when off; read back as on for any number but 1, which goes back as it came. */
    twoWhenOn,
};

/** One item of a combo box and the camera code it stands for. */
struct Choice
{
    Choice(std::string suffix, std::string caption, int code, bool shown = true):
        suffix(std::move(suffix)), caption(std::move(caption)), code(code), shown(shown)
    {
    }

    std::string suffix; //< After the field's own id (".celsius").
    std::string caption;
    int code = 0;
    /** Listed in the model; an item that is not shown still maps its code both ways. */
    bool shown = true;
};

/** "validationRegex" (as the expression itself, one backslash) and its message. */
struct Validation
{
    const char* regex; //< nullptr: the field carries no "validationRegex".
    const char* message;
};

struct FieldRow
{
    std::string suffix; //< The setting id is the page key followed by this.
    Control control = Control::textField;
    std::string caption;
    FieldType type = FieldType::text;
    /** Text field: its default text; combo box: the suffix of its default item. */
    std::string defaultValue;
    std::string description;
    const Validation* validation = nullptr;
    /** Key of the camera's answer lines and of the set command; empty: not exchanged. */
    std::string cameraKey;

    std::vector<Choice> choices;
    /** Item shown for a camera code without an item of its own. */
    std::string fallback;
    /** Codes without an item show as the field id, "." and the code, and read back so. */
    bool numbered = false;

    /** Switch values given to the host as "1" and "0" instead of "true" and "false". */
    bool hostFlagDigits = false;
    CameraFlag cameraFlag = CameraFlag::words;
    /** A decimal field whose host text is read as a whole number (the fraction dropped). */
    bool hostWholeNumber = false;
    /** Value of an integer field before the camera has said anything. */
    int initialNumber = 0;

    FieldRow& describedAs(std::string text) { description = std::move(text); return *this; }
    FieldRow& validatedBy(const Validation& kind) { validation = &kind; return *this; }
    FieldRow& withHostDigits() { hostFlagDigits = true; return *this; }
    FieldRow& sentAs(CameraFlag coding)
    {
        cameraFlag = coding;
        if (coding == CameraFlag::twoWhenOn)
            initialNumber = 1; //< Off, as the switch starts.
        return *this;
    }
    FieldRow& withFallback(std::string item) { fallback = std::move(item); return *this; }
    FieldRow& asNumbered() { numbered = true; return *this; }
    FieldRow& readWhole() { hostWholeNumber = true; return *this; }
    FieldRow& startingAt(int number) { initialNumber = number; return *this; }
};

FieldRow checkBoxRow(std::string suffix, std::string caption, std::string cameraKey);
FieldRow comboRow(std::string suffix, std::string caption, std::string defaultItem,
    std::vector<Choice> choices, std::string cameraKey);
FieldRow textRow(std::string suffix, std::string caption, FieldType type,
    std::string defaultValue, std::string cameraKey);

/** An item of the page's section: a field row, a group box of items, or the page's figures. */
struct ModelNode
{
    enum class Kind { row, group, figures };

    Kind kind = Kind::row;
    std::string suffixOrCaption;
    std::vector<ModelNode> items;
};

ModelNode rowNode(std::string suffix);
ModelNode groupNode(std::string caption, std::vector<ModelNode> items);
/** Where the page's figureItems() stand among the fields. */
ModelNode figuresNode();
/** Row nodes of the rows from `first` to `last` (both included) in the table's order. */
std::vector<ModelNode> rowNodes(const std::vector<FieldRow>& rows,
    const std::string& first, const std::string& last);

/**
 * One parameter of the set command, sent only once the camera has reported the field or the
 * user has set it, and only while its condition holds.
 */
struct SentField
{
    SentField(std::string suffix, std::string conditionSuffix = {}, int conditionCode = 1):
        suffix(std::move(suffix)),
        conditionSuffix(std::move(conditionSuffix)),
        conditionCode(conditionCode)
    {
    }

    std::string suffix;
    /** Row whose value decides, itself reported or set; empty: no condition. */
    std::string conditionSuffix;
    /** The deciding value (a switch counts 1 when on). */
    int conditionCode = 1;
};

struct FieldTable
{
    std::vector<FieldRow> rows;
    /** The items of the page's section, in order. */
    std::vector<ModelNode> layout;
    /** The page's parameters of the set command, in the camera's order. */
    std::vector<SentField> setCommand;
};

/** The current value of a field, in the member that its type uses. */
struct FieldValue
{
    bool flag = false;
    /** Also the camera's own code of a switch sent as 2 or 1, which may be another on code. */
    int number = 0;
    /** Held as the camera wrote it, to the last digit a double keeps. */
    double decimal = 0.0;
    std::string text;
    /**
     * The camera's text of a switch or a code that no reader takes ("on", "1.0"): it goes back
     * as the camera gave it until the user sets the field. Empty otherwise.
     */
    std::string cameraText;
    /** The camera has reported the field, or the user has set it. */
    bool known = false;
};

class FieldTablePage: public ThermalPageBuilder
{
public:
    /** The field of that suffix; a suffix that names no row gives a slot that no row uses. */
    const FieldValue& value(const std::string& suffix) const;

protected:
    FieldTablePage(PageDescription page, FieldTable table);

    FieldValue& value(const std::string& suffix);

    std::string sectionItems() const override;
    /** None of the page's fields reported, in a form that reads or at all: no reading. */
    std::string recordFault(const CameraAnswer& answer) const override;
    /** Every field the answer reports; the others keep what they held. */
    void readParamAnswer(const CameraAnswer& answer) override;
    void takeHostValues(const SettingValues& values) override;
    void giveHostValues(SettingValues& values) const override;
    std::string setQueryParams() const override;

    /** The fields' parameters of the set command, in the table's order. */
    std::string tableQueryParams() const;
    /** The section items that stand for the page's figures. */
    virtual std::string figureItems() const { return {}; }
    /** Whether the answer reports a value the page keeps outside its table. */
    virtual bool reportsOwnValues(const CameraAnswer& answer) const;
    bool hasValuesToSend() const override;

private:
    size_t rowIndex(const std::string& suffix) const;
    std::string itemJson(const ModelNode& node) const;
    std::string rowJson(const FieldRow& row) const;
    std::string hostValue(const FieldRow& row, const FieldValue& value) const;
    /** False when the text does not set the field (a number that does not read). */
    bool takeHostValue(const FieldRow& row, const std::string& text, FieldValue& value) const;
    /** False when the text reports nothing (a number that does not read). */
    bool readCameraValue(const FieldRow& row, std::string_view text, FieldValue& value) const;
    /** The answer's text for the row's camera key; null when it gives none. */
    const std::string* cameraText(const CameraAnswer& answer, const FieldRow& row) const;

    const FieldTable m_table;
    std::vector<FieldValue> m_values;
};

/** Thermal values sent as the camera wrote them go into the query percent-encoded. */
using nx::vms_server_plugins::analytics::percentEncoded;

} // namespace nx::vms_server_plugins::analytics::thermal
