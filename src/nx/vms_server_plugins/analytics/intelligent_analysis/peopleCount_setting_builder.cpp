/*
 * Implements people counting as a line rule with one line plus a set of counting fields. Camera
 * answers enter through readOwnValues and readFigures, and ownParamsAfterEnable and lineListParams
 * write the same state back. Host values enter through applyOwnValues and takeHostLines, which
 * mark what the user changed, and updateOwnValues returns the held state to the host. The clearing
 * interval and area type are number codes for the camera but setting ids for the host, so two
 * getters translate between them. The correction flag decides whether the correction value appears
 * in the page, the parameters and the host values.
 */
#include "peopleCount_setting_builder.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include <nx/sdk/helpers/attribute.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/log.h>
#include <nx/vms_server_plugins/analytics/common/number_text.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>

namespace nx::vms_server_plugins::analytics::intelligent_analysis {

namespace {

/** Count correction values and alarm thresholds the page offers. */
constexpr int kMaxPeopleNumber = 999999;

/** Clearing interval codes 1 to 5, in code order. */
const std::vector<std::pair<std::string, std::string>> kClearIntervals{
    {kIntervalTenMinIntelligentSetting, "10min"},
    {kIntervalHalfHourIntelligentSetting, "Half-Hour"},
    {kIntervalOneHourIntelligentSetting, "1Hour"},
    {kIntervalTweHoueIntelligentSetting, "12Hours"},
    {kIntervalOneDayIntelligentSetting, "1Day"},
};

const std::string kAlarmOutRegularSettingsModel1 = makeAlarmOutModel(peopleCountKey, 1);
const std::string kAlarmOutRegularSettingsModel2 = makeAlarmOutModel(peopleCountKey, 2);

RuleDescription peopleCountRule()
{
    RuleDescription rule;
    rule.className = "peopleCountSettingsBuilder";
    rule.logPrefix = logPrefixOf(__FILE__);
    rule.key = peopleCountKey;
    rule.displayName = "People Counting";
    rule.eventType = kPeopleCountEventType;
    rule.reportSwitchId = kPeopleCountEventEnable;
    rule.abilityType = "statisticAbility";
    rule.paramType = "getStatisticsCfg";
    // Reading and writing use different parameter types for this rule, so the one for writing is
    // named separately.
    rule.setParamType = "setStatisticsCfg";
    rule.abilityLabel = "GetTripWireAbility:";
    rule.paramLabel = "GetTripWireParam:";
    rule.setLabel = "SetTripWireParam:";
    rule.topic = kPeopleCountTopic;
    // This name serves twice in onDataItem: it selects the item that carries the count and names
    // the attribute added to the event.
    rule.stateItem = kXmlNodeValueCount;
    rule.firstDataItemOnly = true;
    rule.alarmOutModel1 = kAlarmOutRegularSettingsModel1;
    rule.alarmOutModel2 = kAlarmOutRegularSettingsModel2;
    rule.alarmIntervalSetting = false;
    // Neither the page nor the camera has an alarm interval for this rule, so both flags are off;
    // illegal parking turns off only the page's.
    rule.alarmIntervalOnCamera = false;
    rule.targetTypeFilter = false;
    return rule;
}

// One slot and one allowed direction match the rest of the class, where lines[0] is the only line
// used and getLineDirection gives the same answer for any code.
LineRuleShape peopleCountShape()
{
    LineRuleShape shape;
    shape.lineSlots = 1;
    shape.allowedDirections = "left";
    shape.scheduleStartsAtFirstEntry = false;
    return shape;
}

// The isActive member is written only when asked for. It makes the host report a change of the box
// at once, which is what leads to applyActiveSetting.
std::string checkBox(const std::string& caption, const std::string& name, bool isActive = false)
{
    return R"({"type": "CheckBox", "caption": )" + jsonString(caption) + R"(, "name": )"
        + jsonString(name) + R"(, "defaultValue": false)" + (isActive ? R"(, "isActive": true})" : "}");
}

/** A combo box of (value, caption) choices; the first one is the default. */
std::string comboBox(const std::string& caption, const std::string& name,
    const std::vector<std::pair<std::string, std::string>>& choices)
{
    std::string range;
    std::string captions;
    // Range and captions grow in step and share one separator, which must be chosen before range
    // is extended. Choices (a, X) and (b, Y) give the range "a", "b" and the captions "a": "X",
    // "b": "Y".
    for (const auto& [value, itemCaption]: choices)
    {
        const char* separator = range.empty() ? "" : ", ";
        range += separator + jsonString(value);
        captions += separator + jsonString(value) + ": " + jsonString(itemCaption);
    }
    // The default is taken from the front element, so choices must not be empty.
    return R"({"type": "ComboBox", "caption": )" + jsonString(caption) + R"(, "name": )"
        + jsonString(name) + R"(, "defaultValue": )" + jsonString(choices.front().first)
        + R"(, "range": [)" + range + R"(], "itemCaptions": {)" + captions + "}}";
}

std::string banner(const std::string& text)
{
    return R"({"type": "Banner", "icon": "info", "text": )" + jsonString(text) + "}";
}

const char* flagText(bool value)
{
    return value ? "true" : "false";
}

} // namespace

peopleCountSettingsBuilder::peopleCountSettingsBuilder():
    LineRuleBuilder(peopleCountRule(), peopleCountShape())
{
    // An inherited member cannot be named in the initializer list, so it is set here once the base
    // is built.
    maxRegionNum = 1;
}

//-------------------------------------------------------------------------------------------------
// Settings section.

std::string peopleCountSettingsBuilder::getCountCorrectionValueModel() const
{
    // The box defaults to 0 while the held correction value starts at 10, so the held number has
    // to reach the host through updateOwnValues or applyActiveSetting.
    return spinBoxItem("Count Correction Value", settingId(kCountCorrectValueIntelligentSetting),
        0, 0, kMaxPeopleNumber);
}

std::string peopleCountSettingsBuilder::getCountingClearInterval(int code) const
{
    // The code may come straight from the camera, so it is checked before it is used as an index.
    // Codes start at 1 and the table at 0: code 2 reads entry 1, "Half-Hour". The empty result
    // tells applyOwnValues that the page cannot show the code.
    if (code < 1 || code > (int) kClearIntervals.size())
        return "";
    return settingId(kClearIntervals[code - 1].first);
}

std::string peopleCountSettingsBuilder::getAreaType(int code) const
{
    return code == 1 ? settingId(kAreaTypeLineIntelligentSetting) : "";
}

std::string peopleCountSettingsBuilder::ownConfigItems() const
{
    // The table holds suffixes only. They are turned into full ids the same way
    // getCountingClearInterval does it, so a choice sent back by the host compares equal there.
    std::vector<std::pair<std::string, std::string>> intervals;
    for (const auto& [suffix, caption]: kClearIntervals)
        intervals.emplace_back(settingId(suffix), caption);

    std::string items = ", " + checkBox("OSD Enable", settingId(kOsdEnableIntelligentSetting));
    items += ", " + comboBox("Counting Clear Interval",
        settingId(kCountClearIntervalIntelligentSetting), intervals);
    items += ", " + comboBox("Area Type", settingId(kAreaTypeIntelligentSetting),
        {{settingId(kAreaTypeLineIntelligentSetting), "Line"}});
    items += ", " + banner("A->B     Out");
    items += ", " + banner("B->A     In");
    items += ", " + checkBox("Set Correction Value",
        settingId(kSetCorrectValueIntelligentSetting), /*isActive*/ true);
    // The spin box exists only while correction is on. Its presence therefore changes with the
    // active check box above it, and applyActiveSetting adds or removes the matching host value.
    if (counting.correctionEnable)
        items += ", " + getCountCorrectionValueModel();
    items += ", " + checkBox("Over People Number Alarm",
        settingId(kOverPeopleAlarmIntelligentSetting));
    items += ", " + spinBoxItem("Alarm Threshould", settingId(kAlarmShouldIntelligentSetting),
        1000, 0, kMaxPeopleNumber);
    return items;
}

//-------------------------------------------------------------------------------------------------
// Camera exchange.

QueryParams peopleCountSettingsBuilder::ownParamsAfterEnable() const
{
    // Before any camera or host value is taken, the fields give OSD 0, interval 1, area type 1,
    // correction 0, alarm 0 and threshold 1, with no correction value among them. Switching
    // correction on inserts that value right after its switch.
    QueryParams params{
        {kOsdEnable, counting.osdEnable ? 1 : 0},
        {kClearStatisticsInterval, counting.clearInterval},
        {kReginType, counting.areaType},
        {kCorrectionEnable, counting.correctionEnable ? 1 : 0},
    };
    if (counting.correctionEnable)
        params.emplace_back(kCorrectionValue, counting.correctionValue);
    params.emplace_back(kAlarmEnbale, counting.alarmEnable ? 1 : 0);
    params.emplace_back(kAlarmThreshould, counting.alarmThreshold);
    return params;
}

std::string peopleCountSettingsBuilder::lineListParams(
    const lineConfig* lines, const LineFacts* facts, int /*count*/) const
{
    // The empty last argument means the coordinate keys carry no position, as in readFigures; both
    // must stay alike or the line would be read and written under different keys.
    return lineCoordinateParams(lines[0], facts, "");
}

void peopleCountSettingsBuilder::readOwnValues(const CameraAnswer& answer)
{
    takeCameraSwitch(answer, kOsdEnable, counting.osdEnable);
    takeCameraSwitch(answer, kCorrectionEnable, counting.correctionEnable);
    takeCameraSwitch(answer, kAlarmEnbale, counting.alarmEnable);
    takeCameraNumber(answer, kClearStatisticsInterval, counting.clearInterval);
    takeCameraNumber(answer, kReginType, counting.areaType);
    // Taken whether or not correction is on, so that switching it on later can show the camera's
    // number.
    takeCameraNumber(answer, kCorrectionValue, counting.correctionValue);
    takeCameraNumber(answer, kAlarmThreshould, counting.alarmThreshold);
}

CountedBlock::State peopleCountSettingsBuilder::readFigures(const CameraAnswer& answer, bool take)
{
    // One line and no positions: the coordinates are always the counting line's, each known on
    // its own; one that is no number tells none, as a number of the rule's that is none.
    lineConfig line = param.lines[0];
    LineFacts facts;
    // The lookup returns null both for a missing key and for text that does not start as a number,
    // so the reader treats the two cases alike.
    readLineCoordinates(
        [&answer](const std::string& key) -> const std::string*
        {
            const std::string* text = answer.value(key);
            float number = 0.0F;
            return text && readLeadingFloat(*text, number) ? text : nullptr;
        },
        "", line, facts);
    if (std::none_of(std::begin(facts.coordinates), std::end(facts.coordinates),
        [](bool given) { return given; }))
    {
        return CountedBlock::State::absent;
    }
    if (take)
    {
        param.lines[0] = line;
        param.lineFacts[0] = facts;
        param.regionCount = 1;
    }
    return CountedBlock::State::described;
}

//-------------------------------------------------------------------------------------------------
// Host values.

void peopleCountSettingsBuilder::applyOwnValues(const SettingValues& values)
{
    takeHostSwitch(values, settingId(kOsdEnableIntelligentSetting), kOsdEnable, counting.osdEnable);

    // A camera code the page cannot show goes back as the camera holds it until the user picks
    // a value of the page; otherwise a value that names no choice gives the first one.
    const std::string shownInterval = getCountingClearInterval(counting.clearInterval);
    // Suppose the camera holds code 7, which is shown as "". A host value of "" changes nothing,
    // an unknown text changes nothing either, and the id of code 2 stores 2 and marks it as the
    // user's. If the camera holds code 3, an unknown text stores 1.
    if (const auto it = values.find(settingId(kCountClearIntervalIntelligentSetting));
        it != values.end() && it->second != shownInterval)
    {
        int picked = 0;
        for (int code = 1; code <= (int) kClearIntervals.size(); ++code)
        {
            if (it->second == getCountingClearInterval(code))
                picked = code;
        }
        if (picked != 0 || !shownInterval.empty())
        {
            counting.clearInterval = picked != 0 ? picked : 1;
            setByUser(kClearStatisticsInterval);
        }
    }
    // The line is the only area type there is.
    const std::string shownAreaType = getAreaType(counting.areaType);
    // The same rule with one choice: an unshowable code is replaced only when the host names the
    // line explicitly, while a shown line stays 1 whatever else arrives.
    if (const auto it = values.find(settingId(kAreaTypeIntelligentSetting));
        it != values.end() && it->second != shownAreaType
        && (it->second == getAreaType(1) || !shownAreaType.empty()))
    {
        counting.areaType = 1;
        setByUser(kReginType);
    }

    takeHostSwitch(values, settingId(kSetCorrectValueIntelligentSetting), kCorrectionEnable,
        counting.correctionEnable);
    // The switch has to be taken first, because its new state decides whether the number is read.
    // With correction off, the held number is kept for later.
    if (counting.correctionEnable)
    {
        takeHostNumber(values, settingId(kCountCorrectValueIntelligentSetting), kCorrectionValue,
            counting.correctionValue);
    }
    takeHostSwitch(values, settingId(kOverPeopleAlarmIntelligentSetting), kAlarmEnbale,
        counting.alarmEnable);
    takeHostNumber(values, settingId(kAlarmShouldIntelligentSetting), kAlarmThreshould,
        counting.alarmThreshold);
}

int peopleCountSettingsBuilder::takeHostLines(const SettingValues& values, std::string& err)
{
    // Host line ids count from 1, so "1" here is lines[0]. A host that sends no such value leaves
    // the line alone.
    const auto it = values.find(settingId(kLineIntelligentSetting) + "1" + kFigureSetting);
    if (it == values.end())
        return 0;
    lineConfig line = param.lines[0];
    const int result = getReginPoint(it->second, line, err);
    // A negative result goes back to the caller as a failure, and 0 means the figure held no line;
    // in both cases the held line is untouched.
    if (result <= 0)
        return result;
    // The line sent back as it was shown keeps the keys the camera gave (none, when it gave
    // none); another is the user's.
    const lineConfig& shown = param.lines[0];
    // All four coordinates are compared exactly, without tolerance. A point count of 0 means that
    // no line was held to show, so whatever the host sends counts as drawn by the user.
    const bool asShown = shown.pointCount != 0
        && std::equal(&line.points[0][0], &line.points[0][0] + 4, &shown.points[0][0]);
    // The assignment must follow the comparison: shown refers to this same slot and would
    // otherwise be compared with itself.
    param.lines[0] = line;
    if (!asShown)
    {
        param.lineFacts[0] = LineFacts();
        setFiguresByUser();
    }
    return 0;
}

void peopleCountSettingsBuilder::updateOwnValues(SettingValues& values) const
{
    values[settingId(kOsdEnableIntelligentSetting)] = flagText(counting.osdEnable);
    values[settingId(kSetCorrectValueIntelligentSetting)] = flagText(counting.correctionEnable);
    values[settingId(kOverPeopleAlarmIntelligentSetting)] = flagText(counting.alarmEnable);
    // A code the page cannot show becomes "" here, and applyOwnValues recognises the same ""
    // coming back as no change.
    values[settingId(kCountClearIntervalIntelligentSetting)] =
        getCountingClearInterval(counting.clearInterval);
    values[settingId(kAreaTypeIntelligentSetting)] = getAreaType(counting.areaType);
    values[settingId(kAlarmShouldIntelligentSetting)] = std::to_string(counting.alarmThreshold);

    // The correction value is shown while correction is on, whatever the host held for it
    // before: a spin box the host holds no value for (its first model had none) would show
    // its default, and the next save would write that default to the camera.
    if (counting.correctionEnable)
    {
        values[settingId(kCountCorrectValueIntelligentSetting)] =
            std::to_string(counting.correctionValue);
    }
}

//-------------------------------------------------------------------------------------------------
// The "Set Correction Value" active setting.

int peopleCountSettingsBuilder::applyActiveSetting(
    SettingValues& values, const std::string& activeSettingName)
{
    // An unsupported rule stops before the switch is consulted, so its flag stays as it is.
    // Changes to other settings also end here with 0 and leave the values alone.
    if (!supported
        || !correctionSwitch.apply(values, settingId(kSetCorrectValueIntelligentSetting),
            activeSettingName, counting.correctionEnable))
    {
        return 0;
    }

    const std::string valueId = settingId(kCountCorrectValueIntelligentSetting);
    // Only a missing value is filled in: with 10 held by the rule and "25" by the host, "25"
    // stays. This differs from updateOwnValues, which overwrites it. Switching off removes the
    // value along with its spin box.
    if (counting.correctionEnable)
        values.emplace(valueId, std::to_string(counting.correctionValue)); //< A held one stays.
    else
        values.erase(valueId);
    return 0;
}

void peopleCountSettingsBuilder::resetActiveSetting()
{
    correctionSwitch.reset(counting.correctionEnable);
}

//-------------------------------------------------------------------------------------------------
// Notifications.

std::string peopleCountSettingsBuilder::getLineDirection(int /*direction*/) const
{
    return kLeftDirection;
}

RuleBuilderCore::ItemWalk peopleCountSettingsBuilder::onDataItem(
    const char* name, const char* value, NotificationData& data)
{
    // Each path of this method returns stop, so only the first item counts. If that item has
    // another name, no event is filled.
    if (check_str_equal(name, m_rule.stateItem.c_str()) != 0)
        return ItemWalk::stop;

    // A count that is not a number tells nothing about the state: no event.
    int count = 0;
    if (!readLeadingInt(skipLeadingBlanks(value), count))
    {
        PLUGIN_LOG_WITH_PREFIX(m_rule.logPrefix) << "parse Count fail:" << value;
        return ItemWalk::stop;
    }
    // The event is filled before the attribute is attached to it. The attribute keeps the original
    // text, so " 3" gives an active state but retains its blank; "0" or a negative count gives an
    // inactive one.
    fillEvent(data, count > 0);
    data.event->addAttribute(nx::sdk::makePtr<nx::sdk::Attribute>(
        nx::sdk::Attribute::Type::string, m_rule.stateItem, value));
    return ItemWalk::stop;
}

} // namespace nx::vms_server_plugins::analytics::intelligent_analysis
