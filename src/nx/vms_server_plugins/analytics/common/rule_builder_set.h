// A settings manager's list of rule builders, offered to its callers as if it were one
// builder: every operation goes to all builders in the list's fixed order.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include <nx/sdk/analytics/helpers/event_metadata.h>
#include <nx/sdk/analytics/i_object_track_best_shot_packet.h>
#include <nx/sdk/ptr.h>

#include "intelligent_event_setting.h"

namespace nx::vms_server_plugins::analytics {

/**
 * Texts are joined without the comma after the last piece, an int result is the last
 * builder's (every builder is called whatever the others returned), a notification goes to
 * the builders in order until one makes an event.
 *
 * A camera that does not answer at all (or refuses the login) ends a pass of queries: the
 * builders after it are not asked, so an unreachable camera holds the host's thread for one
 * time-out, not one per builder. A camera that answers something the client cannot take (an
 * answer beyond the size it reads, over HTTPS another status than 200) is there: only that
 * builder goes without. A builder the camera never answered holds no camera values: the host
 * keeps its own values for it, and before it is written it is read again, unless its answer
 * was too large, which it would be again.
 */
class RuleBuilderSet
{
public:
    using Values = std::map<std::string, std::string>;

    RuleBuilderSet();
    virtual ~RuleBuilderSet();

    RuleBuilderSet(const RuleBuilderSet&) = delete;
    RuleBuilderSet& operator=(const RuleBuilderSet&) = delete;

    std::string getSupportModel() const;
    std::string getDefaultModel() const;
    std::string buildEventSupport() const;

    void setDeviceInfo(const DeviceParam& deviceParam);

    int postGetAbilityReqCommand(std::string& err);
    int postGetReqCommand(std::string& err) const;

    /**
     * The reading at agent creation: every ability query, then every parameter query; once the
     * camera leaves a query unanswered, neither pass asks it anything more.
     */
    int readCamera(std::string& err);

    /**
     * Writes the host's values rule by rule. A rule without camera values is read first, then
     * written with the camera's values and those the host changed since it was left its own;
     * one that still cannot be read (or whose answer was too large) is not written and counts
     * as failed. Once a read or a write gets no answer at all, no further rule is read or
     * written: each counts as failed, its error saying so.
     */
    int applyCurrentSetting(Values& values, std::string& err);

    /**
     * The same, and for every rule whose write failed, its settings section id mapped to what
     * that rule appended to the error text, so that the host can tell the user which rule the
     * camera did not take.
     */
    int applyCurrentSetting(Values& values, std::string& err, Values& ruleErrors);

    /** The camera's values into the host's, from every rule that holds them. */
    int updateCurrentSetting(Values& values) const;

    /**
     * The settings section of every rule the host is shown that holds no camera values (the
     * camera left its reading unanswered, or answered about something else, or beyond the size
     * the client reads), mapped to the error the host is told ("Post Get Request Fail" and
     * what the camera did): the host's own values stand for the rule until it is read.
     */
    Values unreadSections() const;
    int applyActiveSetting(Values& values, const std::string& activeSettingName);
    void resetActiveSetting();

    nx::sdk::Ptr<nx::sdk::analytics::EventMetadata> parseNotifyMessagePacket(
        tinyxml2::XMLElement* notificationMessage,
        std::vector<nx::sdk::Ptr<nx::sdk::analytics::IObjectTrackBestShotPacket>>& bestShots);

protected:
    /** Appends a builder; the list's order is the order of every operation. */
    void add(std::unique_ptr<intelligentEventSetting> builder);

    /** The id of the builder's settings section; empty when it has none. */
    virtual std::string sectionIdOf(const intelligentEventSetting& builder) const = 0;

private:
    /** One pass of `query` over the builders; false when it ended at an unanswered query. */
    template<typename Query>
    bool queryPass(Query query, int& result) const;

    /**
     * A builder without camera values read again; false when the camera did not answer, or
     * answered about something else than what was asked.
     */
    bool readAgain(intelligentEventSetting& builder, std::string& err, bool& unreachable) const;

    /** The camera's values of a builder just read, but for those the host has changed. */
    void takeCameraValues(intelligentEventSetting& builder, Values& values) const;

    std::vector<std::unique_ptr<intelligentEventSetting>> m_builders;

    /** The host's values as last left to it while some builder held no camera values. */
    mutable Values m_valuesLeftToHost;
};

} // namespace nx::vms_server_plugins::analytics
