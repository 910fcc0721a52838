// A device agent's settings values as plugin-host shows them: page by page, with what was not
// read from the camera told apart, and what became of each page a delivery did not write.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <support/test_host.h>

#include "camera_relay.h"
#include "settings_model.h"
#include "unoffered_sections.h"

namespace plugin_host {

/**
 * Which pages the camera answered. The agent's answer to the first delivery names each page
 * whose reading the camera left unanswered with an error: its values are still the ones the
 * host sent. A page the engine's model has and the agent's lacks is one the plugin no longer
 * offers, as the camera refused its reading.
 */
struct ReadStatus
{
    /** The named pages of the engine's model: those of the agent and those it dropped. */
    size_t pages = 0;
    std::vector<const SettingsPage*> unread;
    /**
     * What the camera did, by unread page, when the error says ("the camera's answer is
     * larger than 1 MiB"); absent when it did not answer.
     */
    std::map<std::string, std::string> unreadWhy;
    /** The engine model's pages the agent does not offer. */
    std::vector<const SettingsPage*> unoffered;
    /** Why, by unoffered page, from the camera asked again; absent until it is asked. */
    std::map<std::string, UnofferedCause> unofferedWhy;

    bool isRead(const SettingsPage& page) const;
};

/**
 * The pages of the agent's `model` read or not, by the first delivery's errors, and the pages
 * of the engine's model (`engineModel`, which must outlive the status) that the agent lacks.
 */
ReadStatus readStatus(const SettingsModel& engineModel, const SettingsModel& model,
    const test::StringMap& firstErrors);

/**
 * Says, for each page not read that the library's error tells no more of, what became of its
 * reading, from the requests the relay passed on meanwhile (`relayed`, of which only those
 * that reached the camera count; the camera's channel `channel`): the camera did not answer
 * it, or answered with nothing the plugin reads, or it was not asked after another request
 * went unanswered.
 */
void explainUnread(
    ReadStatus& status, const std::vector<RelayedRequest>& relayed, int channel);

/**
 * Whether asking again may read a page not read: one was not answered or not asked, rather
 * than answered with what the plugin cannot take.
 */
bool mayReadAgain(const ReadStatus& status);

/** Whether a page was not read as the camera answered with nothing the plugin reads. */
bool isNoReadingDetail(const std::string& detail);

/**
 * What the camera did, told in an error after a request-failure text ("Post Get Request Fail:
 * the camera's answer is larger than 1 MiB"); empty when the error tells nothing more.
 */
std::string failureDetail(const std::string& error);

/** Whether that detail is the one of an answer over the size the plugins read. */
bool isTooLargeDetail(const std::string& detail);

/** Whether a failure's detail is an HTTP status that says the camera was busy (5xx, 408, 429). */
bool isBusyDetail(const std::string& detail);

/** "1 rule", "3 rules". */
std::string counted(size_t count, const std::string& unit);

/** "intelligent.Perimeter (Perimeter)"; the section id alone when the model has no such page. */
std::string pageTitle(const SettingsModel& model, const std::string& sectionId);

/**
 * "3 of 15 rules could not be read: intelligent.Perimeter (Perimeter), ...", and a line of its
 * own for each thing the camera did instead of answering: "1 of 15 rules could not be read, as
 * the camera's answer is larger than 1 MiB: ..." Lines without the ending period.
 */
std::vector<std::string> unreadLines(const ReadStatus& status, const std::string& unit);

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
 * default. The pages the plugin no longer offers come after the model's, with the engine's
 * settings (`engineModel`) and their values marked the same way.
 */
void printValuesByPage(const SettingsModel& model, const test::StringMap& values,
    const ValueStyle& style, const ReadStatus* read, const SettingsModel* engineModel = nullptr);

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
