// A settings manager's list of rule builders, offered to its callers as if it were one
// builder: every operation goes to all builders in the list's fixed order.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include <nx/sdk/analytics/metadata.h>
#include <nx/sdk/ptr.h>

#include "intelligent_event_setting.h"

namespace nx::vms_server_plugins::analytics {

/**
 * Texts are joined without the comma after the last piece, an int result is the last
 * builder's (every builder is called whatever the others returned), a notification goes to
 * the builders in order until one makes an event.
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

    int applyCurrentSetting(Values& values, std::string& err);

    /**
     * The same, and for every rule whose write failed, its settings section id mapped to what
     * that rule appended to the error text, so that the host can tell the user which rule the
     * camera did not take.
     */
    int applyCurrentSetting(Values& values, std::string& err, Values& ruleErrors);

    int updateCurrentSetting(Values& values) const;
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
    std::vector<std::unique_ptr<intelligentEventSetting>> m_builders;
};

} // namespace nx::vms_server_plugins::analytics
