// The action linkage and weekly schedule of one temperature alarm kind, as the camera keeps it
// in its "alarmDeploymentParam" group: one implementation for all seven kinds, which differ
// only in their description.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nx/vms_server_plugins/analytics/common/rule_builder_core.h>

#include "thermal_page_builder.h"

namespace nx::vms_server_plugins::analytics::thermal {

/** What one alarm kind's linkage builder has of its own. */
struct LinkageDescription
{
    /** Class named in log texts. */
    std::string className;
    /** Log prefix: that of the builder's own source file. */
    std::string logPrefix;
    std::string key;
    std::string caption;
    std::string reportSwitchId;
    /** The camera's code of the alarm kind: its records begin with "sourceType=" and it. */
    int sourceType = 0;
};

/**
 * The linked actions and the schedule. The schedule reader of the rules fills a RuleParam,
 * whose action switches are the linkage's own; the linkage adds the linkage channels.
 */
struct AlarmLinkageParam: nx::vms_server_plugins::analytics::RuleParam
{
    bool recordChannel1 = false;
    bool recordChannel2 = false;
    bool smtpChannel1 = false;
    bool smtpChannel2 = false;
    bool ftpChannel1 = false;
    bool ftpChannel2 = false;
};

class AlarmLinkageBuilder: public ThermalPageBuilder
{
public:
    /** The report check box; empty once the camera has refused the group. */
    std::string getSupportModel() const override;

    const AlarmLinkageParam& linkage() const { return param; }
    /** An action the camera links, as (action id, action type). */
    using Action = std::pair<int, int>;
    /**
     * The actions of the camera's list that the page does not show, as the camera gave them,
     * in its order: they go back with every write.
     */
    const std::vector<Action>& otherActions() const { return m_otherActions; }
    bool reportsEvents() const { return reportEnabled; }

protected:
    explicit AlarmLinkageBuilder(const LinkageDescription& description);

    std::string sectionItems() const override;
    void readAbilityLine(const std::string& key, std::string_view value) override;
    /**
     * The answer holds the record of this alarm kind, the record names its actions, its
     * schedule or a switch of it, and its action list and schedule add up.
     */
    std::string recordFault(const CameraAnswer& answer) const override;
    void readParamAnswer(const CameraAnswer& answer) override;
    void takeHostValues(const SettingValues& values) override;
    void giveHostValues(SettingValues& values) const override;
    std::string setQueryParams() const override;

private:
    /**
     * The lines of this kind's record, from its "sourceType" line to the next record's, the
     * numbered time keys the set command writes read as the plain ones; none without a record.
     */
    std::vector<AnswerLine> ownRecordLines(const CameraAnswer& answer) const;
    void takeAction(int id, int type);

    const std::string m_reportSwitchId;
    const int m_sourceType;

    std::atomic<bool> reportEnabled{true};
    int alarmOutCount = 2;
    AlarmLinkageParam param;
    std::vector<Action> m_otherActions;
    /** The camera has described its action list, or the user has changed an action. */
    bool m_actionsKnown = false;
};

} // namespace nx::vms_server_plugins::analytics::thermal
