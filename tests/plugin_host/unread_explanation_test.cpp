// Why plugin-host says a rule was not read, from the requests the relay passed on: only what
// reached the camera tells what the camera did.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <plugin_host/settings_view.h>
#include <plugin_host/unoffered_sections.h>

namespace {

using plugin_host::RelayedRequest;

const std::string kIntrusion = "intelligent.Intrusion";
const std::string kLineCrossing = "intelligent.LineCrossing";

const std::string kNoAnswer = "the camera did not answer the reading";

RelayedRequest readingOf(const std::string& section)
{
    RelayedRequest request;
    request.target = plugin_host::sectionQueries(section, /*channel*/ 1).paramTarget;
    return request;
}

RelayedRequest notSent(const std::string& section)
{
    RelayedRequest request = readingOf(section);
    request.whyNotSent = "the camera at 127.0.0.1:9 took no connection";
    return request;
}

RelayedRequest sent(const std::string& section, int status, bool whole)
{
    RelayedRequest request = readingOf(section);
    request.sent = true;
    request.status = status;
    request.answered = whole;
    return request;
}

TEST(ExplainUnread, OnlyARequestThatReachedTheCameraTellsWhatTheCameraDid)
{
    const std::string afterIntrusion = "the plugin did not ask for their reading after the camera "
        "left " + readingOf(kIntrusion).target + " unanswered (it then leaves the camera alone "
        "for the rest of that pass)";
    struct Case
    {
        const char* name;
        std::vector<RelayedRequest> requests;
        /** By section; a section without one is told without a cause. */
        std::map<std::string, std::string> why;
    };
    const Case cases[] = {
        {"never reached the camera", {notSent(kIntrusion)}, {}},
        {"sent, no answer", {sent(kIntrusion, 0, false)},
            {{kIntrusion, kNoAnswer}, {kLineCrossing, afterIntrusion}}},
        {"sent, its answer cut after the status", {sent(kIntrusion, 200, false)},
            {{kIntrusion, kNoAnswer}, {kLineCrossing, afterIntrusion}}},
        {"sent, answered whole", {sent(kIntrusion, 200, true)},
            {{kIntrusion, "the camera answered the reading (HTTP 200), but not with values the "
                "plugin can read"}}},
    };
    const plugin_host::SettingsPage intrusion{kIntrusion, "Intrusion", {}};
    const plugin_host::SettingsPage lineCrossing{kLineCrossing, "Line Crossing", {}};
    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.name);
        plugin_host::ReadStatus status;
        status.unread = {&intrusion, &lineCrossing};
        plugin_host::explainUnread(status, c.requests, /*channel*/ 1);
        EXPECT_EQ(c.why, status.unreadWhy);
    }
}

} // namespace
