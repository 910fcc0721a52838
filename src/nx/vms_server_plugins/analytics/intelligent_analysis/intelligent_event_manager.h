#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include <nx/sdk/analytics/metadata.h>
#include <nx/sdk/ptr.h>

#include <nx/vms_server_plugins/analytics/common/intelligent_event_setting.h>

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

/**
 * Owns one camera's rule builders in their fixed order (the order the host shows the rules in)
 * and passes every builder operation to all of them: texts are joined, an int result is the
 * last builder's, a notification goes to the builders until one makes an event.
 */
class intelligentEventSettingManager
{
public:
    intelligentEventSettingManager();
    ~intelligentEventSettingManager();

    intelligentEventSettingManager(const intelligentEventSettingManager&) = delete;
    intelligentEventSettingManager& operator=(const intelligentEventSettingManager&) = delete;

    std::string getSupportModel() const;
    std::string getDefaultModel() const;
    std::string buildEventSupport() const;

    void setDeviceInfo(const DeviceParam& deviceParam);

    int postGetAbilityReqCommand(std::string& err);
    int postGetReqCommand(std::string& err) const;

    int applyCurrentSetting(std::map<std::string, std::string>& values, std::string& err);

    /**
     * The same, and for every rule whose write failed, its settings section id mapped to what
     * that rule appended to the error text, so that the host can tell the user which rule the
     * camera did not take.
     */
    int applyCurrentSetting(
        std::map<std::string, std::string>& values,
        std::string& err,
        std::map<std::string, std::string>& ruleErrors);

    int updateCurrentSetting(std::map<std::string, std::string>& values) const;
    int applyActiveSetting(
        std::map<std::string, std::string>& values, const std::string& activeSettingName);
    void resetActiveSetting();

    nx::sdk::Ptr<nx::sdk::analytics::EventMetadata> parseNotifyMessagePacket(
        tinyxml2::XMLElement* notificationMessage,
        std::vector<nx::sdk::Ptr<nx::sdk::analytics::IObjectTrackBestShotPacket>>& bestShots);

private:
    std::vector<std::unique_ptr<intelligentEventSetting>> m_builders;
};

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
