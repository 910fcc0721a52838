#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nx/vms_server_plugins/analytics/common/area_rule_builder.h>

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

/**
 * Multi-loitering: several objects loiter inside one of up to eight polygon regions. Its
 * "Limit Numbers" check box is an active setting that shows or hides the number and time
 * limits, whose ranges the camera announces in its ability answer.
 */
class multiLoiteringSettingsBuilder: public AreaRuleBuilder
{
public:
    /** The camera parameters of this rule beyond those every polygon rule has. */
    struct multiLoiteringParam
    {
        bool forbiddenTypeEnable = false;
        int minNum = 0;
        int maxNum = 0;
        int minLoiterTime = 0;
    };

    multiLoiteringSettingsBuilder();

    int parseGetAbilityReqCommand(const std::string& answer) override;
    int applyActiveSetting(SettingValues& values, const std::string& activeSettingName) override;
    void resetActiveSetting() override;

    /** The three limit spin boxes, each preceded by ", ". */
    std::string getLimitNumberModel() const;

protected:
    std::string ownConfigItems() const override;
    QueryParams ownParamsAfterAlarmInterval() const override;
    void readOwnValues(const CameraAnswer& answer) override;
    /**
     * Limits the answer leaves out are shown no lower than the minimums of the ability answer,
     * which the spin boxes would not show.
     */
    void onAnswerRead() override;
    void applyOwnValues(const SettingValues& values) override;
    /** While the limits are in force, the host is shown the ones the rule holds. */
    void updateOwnValues(SettingValues& values) const override;
    ItemWalk onDataItem(const char* name, const char* value, NotificationData& data) override;

private:
    /** The three limits as host values: (setting id, decimal text). */
    std::vector<std::pair<std::string, std::string>> limitValues() const;

    // Ranges of the limits, as the camera's ability answer gives them.
    int minimumMin = 1;
    int minimumMax = 99999;
    int maximumMin = 1;
    int maximumMax = 99999;
    int minTimeMin = 5;
    int minTimeMax = 60;

    multiLoiteringParam loiteringParam;

    /** The flag before this rule's own active-setting change, while that change is shown. */
    bool savedForbiddenTypeEnable = false;
    bool activeChangePending = false;
};

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
