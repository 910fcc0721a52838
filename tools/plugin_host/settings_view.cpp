#include "settings_view.h"

#include <algorithm>
#include <cctype>

#include <nx/vms_server_plugins/analytics/common/intelligent_event_setting.h>

#include "console.h"

namespace plugin_host {

namespace {

namespace analytics = nx::vms_server_plugins::analytics;

std::string titleOf(const SettingsPage& page)
{
    if (page.name.empty())
        return "The plugin's own switches";
    return page.caption.empty() ? page.name : page.name + " (" + page.caption + ")";
}

std::string lowerCase(std::string text)
{
    for (char& c: text)
        c = (char) std::tolower((unsigned char) c);
    return text;
}

/** The value as --set takes it; a switch the agent gave as "1" or "0" says so. */
std::string shownValue(const SettingItem& setting, const std::string& value, bool rounded)
{
    if (takesTrueOrFalse(setting) && value != "true" && value != "false")
    {
        // As the plugin reads a switch.
        const std::string word = lowerCase(value);
        if (word == "1" || word == "true")
            return "true (the agent gave \"" + value + "\")";
        if (word == "0" || word == "false")
            return "false (the agent gave \"" + value + "\")";
    }
    return rounded ? roundedForDisplay(value) : value;
}

bool startsWith(const std::string& text, const std::string& head)
{
    return text.rfind(head, 0) == 0;
}

/** The length of a leading label such as "SetPerimeterParam:" that starts with `verb`; 0: none. */
size_t labelLength(const std::string& message, const std::string& verb)
{
    if (!startsWith(message, verb))
        return 0;
    size_t end = verb.size();
    while (end < message.size() && std::isalpha((unsigned char) message[end]))
        ++end;
    return end < message.size() && message[end] == ':' ? end + 1 : 0;
}

/**
 * The whole answer on one line, in quotes: line breaks, tabs and other control characters as
 * C escapes (\n, \x01), a byte that is no UTF-8 as \xNN, a quote and a backslash escaped.
 * An answer beyond a couple of thousand bytes is cut there, and the line says how much was
 * left out.
 */
std::string quoted(const std::string& answer)
{
    constexpr size_t kLimit = 2000;
    const auto hex =
        [](unsigned char c)
        {
            const char* digits = "0123456789ABCDEF";
            return std::string("\\x") + digits[c >> 4] + digits[c & 0xF];
        };
    std::string shown;
    size_t i = 0;
    while (i < answer.size() && i < kLimit)
    {
        const unsigned char c = (unsigned char) answer[i];
        switch (c)
        {
            case '\n': shown += "\\n"; ++i; continue;
            case '\r': shown += "\\r"; ++i; continue;
            case '\t': shown += "\\t"; ++i; continue;
            case '"': shown += "\\\""; ++i; continue;
            case '\\': shown += "\\\\"; ++i; continue;
            default: break;
        }
        if (c >= 0x20 && c < 0x7F)
        {
            shown += (char) c;
            ++i;
            continue;
        }
        // A whole UTF-8 character of two to four bytes goes as it is, C1 controls excepted.
        const size_t length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3
            : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        bool whole = length > 0 && i + length <= answer.size();
        for (size_t k = 1; whole && k < length; ++k)
            whole = ((unsigned char) answer[i + k] & 0xC0) == 0x80;
        whole = whole && !(c == 0xC2 && (unsigned char) answer[i + 1] < 0xA0);
        if (whole)
        {
            shown += answer.substr(i, length);
            i += length;
        }
        else
        {
            shown += hex(c);
            ++i;
        }
    }
    std::string text = "\"" + shown + "\"";
    if (i < answer.size())
        text += " (" + counted(answer.size() - i, "more byte") + " left out)";
    return text;
}

std::string joinedTitles(const SettingsModel& model, const std::vector<std::string>& sections)
{
    std::string text;
    for (const auto& section: sections)
        text += (text.empty() ? "" : ", ") + pageTitle(model, section);
    return text;
}

/** What became of the pages a delivery did not write. */
struct WriteOutcome
{
    /** Not written: the camera did not answer their reading. */
    std::vector<std::string> unread;
    /** The camera's refusal: (section, its answer). */
    std::vector<std::pair<std::string, std::string>> refused;
    /** The write got no answer the plugin could take. */
    std::vector<std::string> unanswered;
    /** Any other reason the plugin gave: (section, its message). */
    std::vector<std::pair<std::string, std::string>> other;
};

} // namespace

bool ReadStatus::isRead(const SettingsPage& page) const
{
    return std::find(unread.begin(), unread.end(), &page) == unread.end();
}

ReadStatus readStatus(const SettingsModel& model, const test::StringMap& firstErrors)
{
    ReadStatus status;
    for (const auto& page: model.pages())
    {
        if (page.name.empty())
            continue;
        ++status.pages;
        if (firstErrors.count(page.name))
            status.unread.push_back(&page);
    }
    return status;
}

std::string counted(size_t count, const std::string& unit)
{
    return std::to_string(count) + " " + unit + (count == 1 ? "" : "s");
}

std::string pageTitle(const SettingsModel& model, const std::string& sectionId)
{
    for (const auto& page: model.pages())
    {
        if (page.name == sectionId)
            return titleOf(page);
    }
    return sectionId;
}

std::string unreadLine(const ReadStatus& status, const std::string& unit)
{
    std::string line = std::to_string(status.unread.size()) + " of "
        + counted(status.pages, unit) + " could not be read:";
    for (size_t i = 0; i < status.unread.size(); ++i)
        line += (i == 0 ? " " : ", ") + titleOf(*status.unread[i]);
    return line;
}

void printValuesByPage(const SettingsModel& model, const test::StringMap& values,
    const ValueStyle& style, const ReadStatus* read)
{
    const std::string inner = style.indent + "  ";
    for (const auto& page: model.pages())
    {
        const bool pageRead = !read || page.name.empty() || read->isRead(page);
        out() << style.indent << titleOf(page)
            << (pageRead ? ":" : ": not read from the camera; the plugin's defaults:")
            << "\n";
        for (const auto& id: page.ids)
        {
            const SettingItem& setting = *model.find(id);
            const auto value = values.find(id);
            const bool hasDefault = setting.item.contains("defaultValue");
            std::string shown = value != values.end()
                ? shownValue(setting, value->second, style.rounded)
                : hasDefault ? shownValue(setting, defaultText(setting), style.rounded)
                : "(none)";
            const bool isDefault = (value == values.end() && hasDefault)
                || (!pageRead && value != values.end() && hasDefault
                    && value->second == defaultText(setting));
            out() << inner << id;
            if (style.withAllowed)
                out() << " (" << typeName(setting) << ": " << allowedValues(setting) << ")";
            out() << " = " << shown << (isDefault ? " (default)" : "") << "\n";
        }
    }
    if (!style.withOthers)
        return;
    bool first = true;
    for (const auto& [id, value]: values)
    {
        if (model.find(id))
            continue;
        if (first)
            out() << style.indent << "Held by the agent beyond the settings model:\n";
        first = false;
        out() << inner << id << " = " << (style.rounded ? roundedForDisplay(value) : value)
            << "\n";
    }
}

std::vector<std::string> withoutAgentValue(
    const SettingsModel& model, const test::StringMap& values, const ReadStatus& read)
{
    std::vector<std::string> ids;
    for (const SettingItem* setting: model.withoutValue(values))
    {
        for (const auto& page: model.pages())
        {
            if (page.name == setting->page && !page.name.empty() && read.isRead(page))
                ids.push_back(setting->id);
        }
    }
    return ids;
}

namespace {

/** The errors sorted into kinds, each in the model's order of pages. */
WriteOutcome writeOutcome(const test::StringMap& errors, const SettingsModel& model)
{
    std::vector<std::pair<std::string, std::string>> ordered;
    for (const auto& page: model.pages())
    {
        if (const auto error = errors.find(page.name); error != errors.end())
            ordered.emplace_back(error->first, error->second);
    }
    for (const auto& [section, message]: errors)
    {
        const auto& pages = model.pages();
        if (std::none_of(pages.begin(), pages.end(),
            [&section](const SettingsPage& page) { return page.name == section; }))
        {
            ordered.emplace_back(section, message);
        }
    }
    // The first thing a rule's write appended to the error tells what stopped it.
    WriteOutcome outcome;
    for (const auto& [section, message]: ordered)
    {
        if (startsWith(message, analytics::kPostSetRequestFail))
        {
            outcome.unanswered.push_back(section);
        }
        else if (const size_t label = labelLength(message, "Set"))
        {
            outcome.refused.emplace_back(section, message.substr(label));
        }
        else if (startsWith(message, analytics::kPostGetRequestFail)
            || startsWith(message, analytics::kPostGetAbilityRequestFail)
            || labelLength(message, "Get") > 0)
        {
            outcome.unread.push_back(section);
        }
        else
        {
            outcome.other.emplace_back(section, message);
        }
    }
    return outcome;
}

} // namespace

void printWriteOutcome(const test::StringMap& errors, const SettingsModel& model, size_t pages,
    const std::string& unit, const std::string& indent)
{
    const WriteOutcome outcome = writeOutcome(errors, model);
    const auto share =
        [&](size_t count) { return std::to_string(count) + " of " + counted(pages, unit); };
    if (!outcome.unread.empty())
    {
        out() << indent << "Not written, as the camera did not answer their reading: "
            << share(outcome.unread.size()) << ": " << joinedTitles(model, outcome.unread)
            << ".\n";
    }
    if (!outcome.refused.empty())
    {
        out() << indent << "Refused by the camera: " << share(outcome.refused.size()) << ":";
        for (size_t i = 0; i < outcome.refused.size(); ++i)
        {
            const auto& [section, answer] = outcome.refused[i];
            out() << (i == 0 ? " " : "; ") << pageTitle(model, section) << " answered "
                << quoted(answer);
        }
        out() << ".\n";
    }
    if (!outcome.unanswered.empty())
    {
        out() << indent << "No answer from the camera to the write of "
            << share(outcome.unanswered.size()) << ": "
            << joinedTitles(model, outcome.unanswered) << ".\n";
    }
    for (const auto& [section, message]: outcome.other)
    {
        out() << indent << "Not written, for the plugin's reason: " << pageTitle(model, section)
            << ": " << quoted(message) << ".\n";
    }
}

} // namespace plugin_host
