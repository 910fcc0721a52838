// A device agent's settings values as plugin-host shows them: page by page, with what was not
// read from the camera told apart.
#pragma once

#include <string>
#include <vector>

#include <support/test_host.h>

#include "settings_model.h"

namespace plugin_host {

/**
 * Which pages a settings answer covers. The host's first delivery holds none of the camera's
 * settings, and the agent answers a page with the camera's values once it has read it: a page
 * none of whose settings came back was not read.
 */
struct ReadStatus
{
    size_t pages = 0;
    std::vector<const SettingsPage*> unread;
};

ReadStatus readStatus(const SettingsModel& model, const test::StringMap& values);

/** "1 rule", "3 rules". */
std::string counted(size_t count, const std::string& unit);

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
    /** Whether the values are a camera's: a page without values then says it was not read. */
    bool fromCamera = true;
};

/**
 * "ID = VALUE" page by page; a setting without a value shows the model's default, marked
 * "(default)", and a page not read says so.
 */
void printValuesByPage(const SettingsModel& model, const test::StringMap& values,
    const ValueStyle& style);

} // namespace plugin_host
