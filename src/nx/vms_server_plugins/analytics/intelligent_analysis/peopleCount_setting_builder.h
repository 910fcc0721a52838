#pragma once

#include <nx/vms_server_plugins/analytics/common/line_rule_builder.h>

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

/**
 * People counting: the camera counts the people who cross one line, clears its counters at a
 * chosen interval, may correct the count and may raise an alarm above a number of people.
 */
class peopleCountSettingsBuilder: public LineRuleBuilder
{
public:
    /** The counting fields of the rule; the line is the first line of the line record. */
    struct peopleCountParam
    {
        bool osdEnable = false;
        bool correctionEnable = false;
        bool alarmEnable = false;
        int correctionValue = 10;
        int clearInterval = 1;
        int areaType = 1;
        int alarmThreshold = 1;
    };

    peopleCountSettingsBuilder();

    int applyActiveSetting(SettingValues& values, const std::string& activeSettingName) override;
    void resetActiveSetting() override;

    /** "left" whatever the code: the page draws the counting line with its A and B sides. */
    std::string getLineDirection(int direction) const override;

    /** The "Count Correction Value" spin box item. */
    std::string getCountCorrectionValueModel() const;
    /** Host value of a clearing interval code; "" for a code outside 1 to 5. */
    std::string getCountingClearInterval(int code) const;
    /** Host value of an area type code; "" for any code but 1 (the line). */
    std::string getAreaType(int code) const;

protected:
    std::string ownConfigItems() const override;
    QueryParams ownParamsAfterEnable() const override;
    void readOwnValues(const CameraAnswer& answer) override;
    void applyOwnValues(const SettingValues& values) override;
    void updateOwnValues(SettingValues& values) const override;

    /** The counting line's four coordinate keys, each known on its own. */
    CountedBlock::State readFigures(const CameraAnswer& answer, bool take) override;
    /** The counting line's coordinates (a line drawn by the user, all four). */
    std::string lineListParams(
        const lineConfig* lines, const LineFacts* facts, int count) const override;
    /** A figure that holds no line leaves the counting line as it is. */
    int takeHostLines(const SettingValues& values, std::string& err) override;
    /** The one line is always there for the host and for a default schedule, drawn or not. */
    int heldLineCount() const override { return 1; }
    int armingLineCount() const override { return 1; }

    /** The first data item, "Count", is the state: above 0 is active; its text an attribute. */
    ItemWalk onDataItem(const char* name, const char* value, NotificationData& data) override;

private:
    peopleCountParam counting;
    /** "Set Correction Value": shows the correction value while it is on. */
    ActiveSwitch correctionSwitch;
};

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
