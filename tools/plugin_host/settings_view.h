// A device agent's settings values as plugin-host shows them: page by page, with what was not
// read from the camera told apart, and what became of each page a delivery did not write.
#pragma once

#include <string>
#include <vector>

#include <support/test_host.h>

#include "settings_model.h"

namespace plugin_host {

/**
 * Which pages the camera answered. The agent's answer to the first delivery names each page
 * whose reading the camera left unanswered with an error: its values are still the ones the
 * host sent.
 */
struct ReadStatus
{
    size_t pages = 0;
    std::vector<const SettingsPage*> unread;

    bool isRead(const SettingsPage& page) const;
};

ReadStatus readStatus(const SettingsModel& model, const test::StringMap& firstErrors);

/** "1 rule", "3 rules". */
std::string counted(size_t count, const std::string& unit);

/** "intelligent.Perimeter (Perimeter)"; the section id alone when the model has no such page. */
std::string pageTitle(const SettingsModel& model, const std::string& sectionId);

/** "3 of 15 rules could not be read: intelligent.Perimeter (Perimeter), ..." */
std::string unreadLine(const ReadStatus& status, const std::string& unit);

struct ValueStyle
{
    std::string indent = "  ";
    /** Decimal numbers rounded to three places. */
    bool rounded = false;
    /** Each setting's type and what it takes. */
    bool withAllowed = false;
    /** The values the model does not hold, after the pages. */
    bool withOthers = false;
};

/**
 * "ID = VALUE" page by page, each value in the form --set takes. A page the camera did not
 * answer (`read`; null: every page is the model's own) says so and its values, the host's
 * own, are marked "(default)", as is a setting without a value, which shows the model's
 * default.
 */
void printValuesByPage(const SettingsModel& model, const test::StringMap& values,
    const ValueStyle& style, const ReadStatus* read);

/**
 * The settings of the pages the camera answered that the agent gave no value for: the host
 * shows the model's default for them.
 */
std::vector<std::string> withoutAgentValue(
    const SettingsModel& model, const test::StringMap& values, const ReadStatus& read);

/**
 * What became of the pages a delivery did not write, told by the errors of its answer: one
 * line for each kind (not read, refused by the camera with its answer, no answer to the write,
 * another reason of the plugin), each after `indent`, pages in the model's order.
 */
void printWriteOutcome(const test::StringMap& errors, const SettingsModel& model, size_t pages,
    const std::string& unit, const std::string& indent);

} // namespace plugin_host
