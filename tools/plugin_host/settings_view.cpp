#include "settings_view.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <set>
#include <utility>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/camera_answer.h>
#include <nx/vms_server_plugins/analytics/common/intelligent_event_setting.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>

#include "console.h"
#include "shown_text.h"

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

/** The value as printed: in quotes and escaped when it holds what a terminal would act on. */
std::string printable(const std::string& value, bool rounded)
{
    if (needsEscapes(value))
        return quoted(value) + " (escaped)";
    return rounded ? roundedForDisplay(value) : value;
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
    return printable(value, rounded);
}

bool startsWith(const std::string& text, const std::string& head)
{
    return text.rfind(head, 0) == 0;
}

/**
 * The length of a leading label such as "SetPerimeterParam:" or "GetAlarmConfigurationParam3:"
 * that starts with `verb`; 0: none.
 */
size_t labelLength(const std::string& message, const std::string& verb)
{
    if (!startsWith(message, verb))
        return 0;
    size_t end = verb.size();
    while (end < message.size() && std::isalnum((unsigned char) message[end]))
        ++end;
    return end < message.size() && message[end] == ':' ? end + 1 : 0;
}

/** The texts a builder appends for a request that gave it no answer to take. */
const std::string* const kRequestFailures[] = {&analytics::kPostGetAbilityRequestFail,
    &analytics::kPostGetRequestFail, &analytics::kPostSetRequestFail};

/** Items grouped by a text, the groups in the order their texts first came. */
template<typename Item>
using Groups = std::vector<std::pair<std::string, std::vector<Item>>>;

template<typename Item>
void addToGroup(Groups<Item>& groups, const std::string& key, Item item)
{
    auto group = std::find_if(groups.begin(), groups.end(),
        [&key](const auto& entry) { return entry.first == key; });
    if (group == groups.end())
        group = groups.insert(groups.end(), {key, {}});
    group->second.push_back(std::move(item));
}

/** The titles, joined by ", ". */
std::string joinedPageTitles(const std::vector<const SettingsPage*>& pages)
{
    std::string text;
    for (const SettingsPage* page: pages)
        text += (text.empty() ? "" : ", ") + titleOf(*page);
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
    /**
     * Not written, as the camera answered their reading with something the plugin cannot
     * take: by what it did, the sections in the model's order.
     */
    Groups<std::string> unreadAnswered;
    /** Not written, as the camera refused their reading: (section, its answer). */
    std::vector<std::pair<std::string, std::string>> readRefused;
    /** The camera's refusal: (section, its answer). */
    std::vector<std::pair<std::string, std::string>> refused;
    /**
     * The write failed though the camera answered (busy, another status, the login refused, an
     * answer too large): by what it did, the sections in the model's order.
     */
    Groups<std::string> writeFailed;
    /** The write got no answer. */
    std::vector<std::string> unanswered;
    /** Not sent, as the camera had stopped answering an earlier request of the delivery. */
    std::vector<std::string> notSent;
    /** Any other reason the plugin gave: (section, its message). */
    std::vector<std::pair<std::string, std::string>> other;
};

} // namespace

bool ReadStatus::isRead(const SettingsPage& page) const
{
    return std::find(unread.begin(), unread.end(), &page) == unread.end();
}

ReadStatus readStatus(const SettingsModel& engineModel, const SettingsModel& model,
    const test::StringMap& firstErrors)
{
    ReadStatus status;
    std::set<std::string> offered;
    for (const auto& page: model.pages())
    {
        if (page.name.empty())
            continue;
        ++status.pages;
        offered.insert(page.name);
        if (const auto error = firstErrors.find(page.name); error != firstErrors.end())
        {
            status.unread.push_back(&page);
            if (const std::string detail = failureDetail(error->second); !detail.empty())
                status.unreadWhy[page.name] = detail;
        }
    }
    for (const auto& page: engineModel.pages())
    {
        if (page.name.empty() || offered.count(page.name))
            continue;
        ++status.pages;
        status.unoffered.push_back(&page);
    }
    return status;
}

namespace {

const std::string kNoReading =
    "the camera answered the reading (HTTP 200), but not with values the plugin can read";

/** The last request of `target`; null when the camera received none. */
const RelayedRequest* latest(const std::vector<RelayedRequest>& requests,
    const std::string& target)
{
    const RelayedRequest* found = nullptr;
    for (const auto& request: requests)
    {
        if (request.target == target)
            found = &request;
    }
    return found;
}

} // namespace

void explainUnread(
    ReadStatus& status, const std::vector<RelayedRequest>& relayed, int channel)
{
    // One that never reached the camera tells nothing of what the camera does.
    std::vector<RelayedRequest> requests;
    std::copy_if(relayed.begin(), relayed.end(), std::back_inserter(requests),
        [](const RelayedRequest& request) { return request.sent; });
    // After a request that got no answer, or whose login was refused, the plugin asks nothing
    // more in that pass.
    const RelayedRequest* stopper = nullptr;
    for (const auto& request: requests)
    {
        if (!request.answered
            || (request.status == 401 && latest(requests, request.target) == &request))
        {
            stopper = &request;
        }
    }
    for (const SettingsPage* page: status.unread)
    {
        const std::string target = sectionQueries(page->name, channel).paramTarget;
        if (status.unreadWhy.count(page->name) || target.empty())
            continue;
        const RelayedRequest* reading = latest(requests, target);
        std::string why;
        if (reading && !reading->answered)
            why = "the camera did not answer the reading";
        else if (reading && reading->status == 200)
            why = kNoReading;
        else if (reading && reading->status == 401)
            why = "the camera refused the login to the reading (HTTP 401)";
        else if (reading)
            why = "the camera answered the reading with HTTP status "
                + std::to_string(reading->status);
        else if (stopper)
        {
            why = "the plugin did not ask for their reading after the camera "
                + std::string(stopper->answered ? "refused the login to " : "left ")
                + stopper->target + (stopper->answered ? "" : " unanswered")
                + " (it then leaves the camera alone for the rest of that pass)";
        }
        if (!why.empty())
            status.unreadWhy[page->name] = why;
    }
}

bool isNoReadingDetail(const std::string& detail)
{
    return detail == kNoReading;
}

bool mayReadAgain(const ReadStatus& status)
{
    for (const SettingsPage* page: status.unread)
    {
        const auto why = status.unreadWhy.find(page->name);
        if (why == status.unreadWhy.end()
            || (!isNoReadingDetail(why->second) && !isTooLargeDetail(why->second)))
        {
            return true;
        }
    }
    return false;
}

std::string failureDetail(const std::string& error)
{
    for (const std::string* failure: kRequestFailures)
    {
        const std::string head = *failure + ": ";
        if (!startsWith(error, head))
            continue;
        // Up to the next failure the same builder appended.
        size_t end = error.size();
        for (const std::string* next: kRequestFailures)
            end = std::min(end, error.find(*next, head.size()));
        return error.substr(head.size(), end - head.size());
    }
    return {};
}

bool isTooLargeDetail(const std::string& detail)
{
    analytics::CameraRequestFailure tooLarge;
    tooLarge.kind = analytics::CameraRequestFailure::Kind::tooLarge;
    return !detail.empty() && detail == tooLarge.detail();
}

bool isBusyDetail(const std::string& detail)
{
    // The texts the library gives a status that says the camera could not serve it then.
    analytics::CameraRequestFailure failure;
    failure.kind = analytics::CameraRequestFailure::Kind::status;
    for (failure.status = 100; failure.status < 600; ++failure.status)
    {
        if (analytics::isTransientStatus(failure.status) && detail == failure.detail())
            return true;
    }
    return false;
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

std::vector<std::string> unreadLines(const ReadStatus& status, const std::string& unit)
{
    // The pages the camera did not answer first, then one line for each thing it did instead.
    Groups<const SettingsPage*> groups{{"", {}}};
    for (const SettingsPage* page: status.unread)
    {
        const auto why = status.unreadWhy.find(page->name);
        addToGroup(groups, why == status.unreadWhy.end() ? "" : why->second, page);
    }
    if (groups.front().second.empty())
        groups.erase(groups.begin());
    std::vector<std::string> lines;
    for (const auto& [detail, pages]: groups)
    {
        lines.push_back(std::to_string(pages.size()) + " of " + counted(status.pages, unit)
            + " could not be read" + (detail.empty() ? "" : ", as " + escaped(detail)) + ": "
            + joinedPageTitles(pages));
    }
    return lines;
}

namespace {

/** One page's heading and its "ID = VALUE" lines; `pageRead` false marks the host's own. */
void printPage(const SettingsModel& model, const SettingsPage& page, const std::string& heading,
    const test::StringMap& values, const ValueStyle& style, bool pageRead)
{
    const std::string inner = style.indent + "  ";
    out() << style.indent << heading << "\n";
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

/**
 * The engine's pages the plugin no longer offers, and its own switches of them, with the
 * values the agent holds; the ids printed.
 */
std::set<std::string> printUnoffered(const SettingsModel& model,
    const SettingsModel& engineModel, const test::StringMap& values, const ValueStyle& style,
    const ReadStatus& read)
{
    std::set<std::string> printed;
    for (const auto& enginePage: engineModel.pages())
    {
        const bool unoffered = std::find(read.unoffered.begin(), read.unoffered.end(),
            &enginePage) != read.unoffered.end();
        if (!enginePage.name.empty() && !unoffered)
            continue;
        SettingsPage page = enginePage;
        // Of the plugin's own switches, the report switches of what it dropped.
        page.ids.erase(std::remove_if(page.ids.begin(), page.ids.end(),
            [&model](const std::string& id) { return model.find(id) != nullptr; }),
            page.ids.end());
        if (page.ids.empty())
            continue;
        const std::string heading = page.name.empty()
            ? "The plugin's own switches, of what it no longer offers:"
            : titleOf(page) + ": not offered by the plugin; the plugin's defaults:";
        printPage(engineModel, page, heading, values, style, /*pageRead*/ false);
        printed.insert(page.ids.begin(), page.ids.end());
    }
    return printed;
}

} // namespace

void printValuesByPage(const SettingsModel& model, const test::StringMap& values,
    const ValueStyle& style, const ReadStatus* read, const SettingsModel* engineModel)
{
    const std::string inner = style.indent + "  ";
    for (const auto& page: model.pages())
    {
        const bool pageRead = !read || page.name.empty() || read->isRead(page);
        printPage(model, page, titleOf(page)
            + (pageRead ? ":" : ": not read from the camera; the plugin's defaults:"),
            values, style, pageRead);
    }
    std::set<std::string> printed;
    if (read && engineModel)
        printed = printUnoffered(model, *engineModel, values, style, *read);
    if (!style.withOthers)
        return;
    bool first = true;
    for (const auto& [id, value]: values)
    {
        if (model.find(id) || printed.count(id))
            continue;
        if (first)
            out() << style.indent << "Held by the agent beyond the settings model:\n";
        first = false;
        out() << inner << escaped(id) << " = " << printable(value, style.rounded) << "\n";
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
        const size_t readLabel = labelLength(message, "Get");
        if (startsWith(message, analytics::kSetNotSent))
        {
            outcome.notSent.push_back(section);
        }
        else if (startsWith(message, analytics::kPostSetRequestFail))
        {
            const std::string detail = failureDetail(message);
            if (detail.empty() || startsWith(message, analytics::kSetUnanswered))
                outcome.unanswered.push_back(section);
            else
                addToGroup(outcome.writeFailed, detail, section);
        }
        else if (const size_t label = labelLength(message, "Set"))
        {
            outcome.refused.emplace_back(section, message.substr(label));
        }
        else if (readLabel > 0 && analytics::isCameraRefusal(message))
        {
            outcome.readRefused.emplace_back(section, message.substr(readLabel));
        }
        else if (const std::string detail = failureDetail(message); !detail.empty())
        {
            addToGroup(outcome.unreadAnswered, detail, section);
        }
        else if (startsWith(message, analytics::kPostGetRequestFail)
            || startsWith(message, analytics::kPostGetAbilityRequestFail) || readLabel > 0)
        {
            // An answer that was no reading of the rule (cut short, a list that does not add
            // up, another record's) counts as no answer.
            outcome.unread.push_back(section);
        }
        else
        {
            outcome.other.emplace_back(section, message);
        }
    }
    return outcome;
}

/** "SECTION answered "ANSWER"", joined by "; ". */
std::string answeredList(const SettingsModel& model,
    const std::vector<std::pair<std::string, std::string>>& answers)
{
    std::string text;
    for (const auto& [section, answer]: answers)
    {
        text += (text.empty() ? "" : "; ") + pageTitle(model, section) + " answered "
            + quoted(answer);
        // A refusal whose text the plugin's own rule would take: what reached the host ends
        // early, at a NUL byte of the camera's answer (a C string stops there).
        if (analytics::setAnswerAccepted(answer))
            text += " and more after a NUL byte, where the plugin's message to the host ends";
    }
    return text;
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
    for (const auto& [detail, sections]: outcome.unreadAnswered)
    {
        out() << indent << "Not written, as their reading failed (" << escaped(detail) << "): "
            << share(sections.size()) << ": " << joinedTitles(model, sections) << ".\n";
    }
    if (!outcome.readRefused.empty())
    {
        out() << indent << "Not written, as the camera refused their reading: "
            << share(outcome.readRefused.size()) << ": "
            << answeredList(model, outcome.readRefused) << ".\n";
    }
    if (!outcome.refused.empty())
    {
        out() << indent << "Refused by the camera: " << share(outcome.refused.size()) << ": "
            << answeredList(model, outcome.refused) << ".\n";
    }
    for (const auto& [detail, sections]: outcome.writeFailed)
    {
        out() << indent
            << (isBusyDetail(detail) ? "Not taken, as the camera was busy (" : "Write failed (")
            << escaped(detail) << "): " << share(sections.size()) << ": "
            << joinedTitles(model, sections) << ".\n";
    }
    if (!outcome.unanswered.empty())
    {
        out() << indent << "No answer from the camera to the write of "
            << share(outcome.unanswered.size()) << ": "
            << joinedTitles(model, outcome.unanswered) << ".\n";
    }
    if (!outcome.notSent.empty())
    {
        out() << indent << "Not sent, as the camera had stopped answering: "
            << share(outcome.notSent.size()) << ": " << joinedTitles(model, outcome.notSent)
            << ".\n";
    }
    for (const auto& [section, message]: outcome.other)
    {
        out() << indent << "Not written, for the plugin's reason: " << pageTitle(model, section)
            << ": " << quoted(message) << ".\n";
    }
}

} // namespace plugin_host
