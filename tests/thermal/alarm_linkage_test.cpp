// The alarm linkage builders against the fake camera: which record they read, how they pair
// action ids with action types, the set command they send, the schedule both ways, and what a
// refusing camera does to them.

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <nx/vms_server_plugins/analytics/common/intelligent_event_setting.h>
#include <nx/vms_server_plugins/analytics/thermal/temperature_difference_alarm_setting_builder.h>
#include <nx/vms_server_plugins/analytics/thermal/temperature_rise_warning_setting_builder.h>
#include <nx/vms_server_plugins/analytics/thermal/threshold_alarm_setting_builder.h>
#include <nx/vms_server_plugins/analytics/thermal/threshold_warning_setting_builder.h>

#include "thermal_test_support.h"

namespace {

using nx::vms_server_plugins::analytics::kSetUnanswered;

namespace thermal = nx::vms_server_plugins::analytics::thermal;
using test::FakeCamera;
using Values = std::map<std::string, std::string>;

// Names the deployment group both as the key the fake camera answers under and as the type in the
// expected set command, so a query and a set of the group meet the same fixed answer.
const std::string kDeployment = "alarmDeploymentParam";
// The head of each threshold alarm set command expected below. One record is sent, so count and
// start are both 1, and sourceType=31 picks the kind. The action list, the schedule and kEnd
// follow in that order, and the tests compare the whole string, so a moved key fails them.
const std::string kSetThreshold = test::kSet + kDeployment + "&cameraID=1"
    "&temperAlarmDeploymentParamCount=1&temperAlarmDeploymentParamStart=1&sourceType=31";
// The schedule expected whenever the camera's record gives no usable one: every weekday from 0 to
// 6, from second 0 to 86400 (24 * 3600). Weekdays count from 0 but list positions from 1, so
// weekday 1 stands behind next_weekDayURL=2 and weekday 6 is entry 7. Each weekday has one entry,
// hence the suffix 1 on all the time keys.
const std::string kWholeWeekNumbered = "&weekDayCount=7&weekDayBegin=1"
    "&weekDay=0&startTime1=0&endTime1=86400&next_weekDayURL=2"
    "&weekDay=1&startTime1=0&endTime1=86400&next_weekDayURL=3"
    "&weekDay=2&startTime1=0&endTime1=86400&next_weekDayURL=4"
    "&weekDay=3&startTime1=0&endTime1=86400&next_weekDayURL=5"
    "&weekDay=4&startTime1=0&endTime1=86400&next_weekDayURL=6"
    "&weekDay=5&startTime1=0&endTime1=86400&next_weekDayURL=7"
    "&weekDay=6&startTime1=0&endTime1=86400&weekDayEnd=7";
const std::string kEnd = "&temperAlarmDeploymentParamEnd=1";

/** An answer of key=value lines. */
std::string answer(const std::vector<std::string>& lines)
{
    // Each line gets its newline, the last one too, so two answers can be joined with + without
    // running lines together. No lines give an empty text.
    std::string text;
    for (const auto& line: lines)
        text += line + "\n";
    return text;
}

/** A record's action list as the camera writes it: each action's lines, in the list's order. */
std::vector<std::string> actionList(const std::vector<std::vector<std::string>>& actions)
{
    // One number serves both the count at the head and the end mark at the foot, so lists built
    // here always agree with themselves. Tests of lists that disagree write their lines by hand.
    const std::string count = std::to_string(actions.size());
    std::vector<std::string> lines = {"AlarmLinkageCount=" + count, "AlarmLinkageBegin=1"};
    for (size_t i = 0; i < actions.size(); ++i)
    {
        // AlarmLinkageBegin=1 already opens the first action, so only later ones get a line of
        // their own: index 1 writes next_AlarmLinkageURL=2. An empty list comes out as count 0,
        // begin 1, end 0, which is still a described list and not a missing one.
        if (i > 0)
            lines.push_back("next_AlarmLinkageURL=" + std::to_string(i + 1));
        // The lines of an action are copied untouched, which lets a test put ActionType before
        // ActionID or leave one out.
        lines.insert(lines.end(), actions[i].begin(), actions[i].end());
    }
    lines.push_back("AlarmLinkageEnd=" + count);
    return lines;
}

/** The threshold alarm's record: its source type, its action list and then `rest`. */
std::vector<std::string> thresholdRecord(const std::vector<std::vector<std::string>>& actions,
    const std::vector<std::string>& rest = {})
{
    // sourceType has to come first: the lines after it belong to that record until the next
    // sourceType. What is passed as `rest` therefore still counts as the threshold alarm's, unless
    // it holds a sourceType itself.
    std::vector<std::string> lines = {"sourceType=31"};
    const auto list = actionList(actions);
    lines.insert(lines.end(), list.begin(), list.end());
    lines.insert(lines.end(), rest.begin(), rest.end());
    return lines;
}

/** The threshold alarm builder on a camera whose deployment answer is `body`. */
struct ThresholdOnCamera: test::PageOnCamera<thermal::thresholdAlarmSettingsBuilder>
{
    // By default the camera describes an empty action list and a schedule of no entries. A set
    // command after reading it carries AlarmLinkageCount=0 plus the chosen actions' effect, and
    // the whole week as its schedule.
    explicit ThresholdOnCamera(
        const std::string& body = answer(thresholdRecord({}, {"weekDayCount=0"})))
    {
        // The fixed answer serves the query; a set of the group then answers "OK" as well.
        camera.setAnswer(FakeCamera::kParamCgi, kDeployment, body + "OK\n");
    }
};

// The switches of AlarmLinkageParam in one flat value that a test can write as a braced list. The
// order of the fields is part of the contract: flagsOf and the tables of expected flags fill them
// by position, so a field moved or inserted here shifts them silently, as all are bool.
struct Flags
{
    bool out1, out2, record, rec1, rec2, smtp, smtp1, smtp2, ftp, ftp1, ftp2, sound, led;
};

Flags flagsOf(const thermal::AlarmLinkageParam& p)
{
    // Filled by position, so this list has to follow the order of the fields in Flags exactly.
    return {p.alarmOut, p.alarmOut2, p.alarmRecord, p.recordChannel1, p.recordChannel2,
        p.alarmSMTP, p.smtpChannel1, p.smtpChannel2, p.alarmFTP, p.ftpChannel1, p.ftpChannel2,
        p.alarmSound, p.alarmLED};
}

void expectFlags(const Flags& actual, const Flags& expected)
{
    // Compared one by one and not as a whole, so a failure names the switch that differs. A new
    // field in Flags needs its own line here, or it is never checked.
    EXPECT_EQ(actual.out1, expected.out1);
    EXPECT_EQ(actual.out2, expected.out2);
    EXPECT_EQ(actual.record, expected.record);
    EXPECT_EQ(actual.rec1, expected.rec1);
    EXPECT_EQ(actual.rec2, expected.rec2);
    EXPECT_EQ(actual.smtp, expected.smtp);
    EXPECT_EQ(actual.smtp1, expected.smtp1);
    EXPECT_EQ(actual.smtp2, expected.smtp2);
    EXPECT_EQ(actual.ftp, expected.ftp);
    EXPECT_EQ(actual.ftp1, expected.ftp1);
    EXPECT_EQ(actual.ftp2, expected.ftp2);
    EXPECT_EQ(actual.sound, expected.sound);
    EXPECT_EQ(actual.led, expected.led);
}

// A record reaches from its sourceType line to the next one, and the plain keys obey that too.
// alarmLED=1 stands just before sourceType=31 and so belongs to record 32, and alarmSound=1 just
// before sourceType=33 belongs to record 31. That is why the warning expects the flashlight and
// the threshold alarm the audible alarm.
TEST(ThermalAlarmLinkage, EachBuilderReadsOnlyTheLinesOfItsOwnRecord)
{
    // Records 32, 31 and 33 in that order, each with other actions.
    std::vector<std::string> lines = {"temperAlarmDeploymentParamCount=3",
        "ActionID=1", "ActionType=1"}; //< Before any record: nobody's.
    for (const auto& record: {
        std::vector<std::string>{"sourceType=32"}, actionList({{"ActionID=1", "ActionType=2"}}),
        {"alarmLED=1", "sourceType=31"}, actionList({{"ActionType=4", "ActionID=2"}}),
        {"alarmSound=1", "sourceType=33"},
        actionList({{"ActionID=2", "ActionType=1"}, {"ActionType=7", "ActionID=1"}})})
    {
        // The pieces are laid end to end in the order given, which is what makes a plain key at
        // the head of one piece the tail of the record before it.
        lines.insert(lines.end(), record.begin(), record.end());
    }
    const std::string body = answer(lines);

    struct Case
    {
        const char* name;
        // Held by pointer to the common base so that one loop can drive four different builder
        // classes. The table is not const because reading changes the builder.
        std::unique_ptr<thermal::AlarmLinkageBuilder> builder;
        Flags expected;
        /** Error text of an answer without the builder's record; empty: the record is there. */
        std::string notDescribed = {};
    };
    // Record 31 shows the reading: type 4 with id 2 sets alarmRecord and recordChannel2, and the
    // sound comes from the plain key. In record 33, type 1 with id 2 is output 2 and type 7 with
    // id 1 is FTP on channel 1.
    Case cases[] = {
        {"threshold alarm (31)", std::make_unique<thermal::thresholdAlarmSettingsBuilder>(),
            {false, false, true, false, true, false, false, false, false, false, false, true,
                false}},
        {"threshold warning (32)", std::make_unique<thermal::thresholdWarningSettingsBuilder>(),
            {false, false, false, false, false, true, true, false, false, false, false, false,
                true}},
        {"temperature difference alarm (33)",
            std::make_unique<thermal::temperatureDifferenceAlarmSettingsBuilder>(),
            {false, true, false, false, false, false, false, false, true, true, false, false,
                false}},
        // An answer without the builder's record is no reading of it.
        {"temperature rise warning (48): no record",
            std::make_unique<thermal::temperatureRiseWarningSettingsBuilder>(),
            {false, false, false, false, false, false, false, false, false, false, false, false,
                false},
            "GetTemperatureRiseWarningParam:" + body},
    };
    // All builders ask the same camera and get the same body, so a difference between their flags
    // can only come from which record each one picks.
    FakeCamera camera;
    camera.setAuthenticationEnabled(false);
    camera.setAnswer(FakeCamera::kParamCgi, kDeployment, body);
    for (auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        c.builder->setDeviceInfo(test::deviceParamOf(camera));
        std::string err;
        // A missing record fails the query with -1, and the error text is the builder's own prefix
        // followed by the whole answer. The flags must then still be all off, although the answer
        // is full of other records' actions.
        EXPECT_EQ(c.builder->postGetReqCommand(err), c.notDescribed.empty() ? 0 : -1);
        EXPECT_EQ(err, c.notDescribed);
        EXPECT_EQ(c.builder->holdsCameraValues(), c.notDescribed.empty());
        expectFlags(flagsOf(c.builder->linkage()), c.expected);
        // A record without a schedule has none.
        EXPECT_EQ(c.builder->linkage().scheduleCount, 0);
    }
}

// Writing without having read would replace the camera's actions and schedule with made-up ones,
// so a builder that holds no camera values has to refuse the set before any request goes out. The
// refusal is not final, since a later successful reading makes the same builder write again.
TEST(ThermalAlarmLinkage, BuilderWithoutItsRecordIsNotWritten)
{
    // The camera holds the other kinds' records only; a record that comes later is written.
    ThresholdOnCamera onCamera(answer({"sourceType=32", "ActionID=1", "ActionType=1",
        "sourceType=33", "weekDayCount=0"}));
    EXPECT_FALSE(onCamera.read());
    EXPECT_FALSE(onCamera.page.holdsCameraValues());
    // A real change by the user, so the refusal below cannot be explained by there being nothing
    // to write.
    Values values = {{"ThresholdAlarm.outputChannel", R"(["ThresholdAlarm.outputChannel1"])"}};
    std::string err;
    EXPECT_EQ(onCamera.page.applyCurrentSetting(values, err), -1);
    EXPECT_EQ(err, "Post Get Request Fail");
    EXPECT_TRUE(onCamera.camera.requests().empty());

    // This goes past the fixture's constructor, so the "OK" line it would append is given by hand:
    // the same fixed answer has to serve the set that follows. The foreign record in front checks
    // that the builder finds its own one further down.
    onCamera.camera.setAnswer(FakeCamera::kParamCgi, kDeployment,
        "sourceType=32\n" + answer(thresholdRecord({{"ActionID=2", "ActionType=1"}}, {"OK"})));
    ASSERT_TRUE(onCamera.read());
    // The record names no schedule at all, and the command then carries the whole week, just as
    // for weekDayCount=0.
    EXPECT_EQ(onCamera.apply(onCamera.update()), kSetThreshold
        + "&AlarmLinkageCount=1&AlarmLinkageBegin=1&ActionID=2&ActionType=1&AlarmLinkageEnd=1"
        + kWholeWeekNumbered + kEnd);
}

// An action takes effect only as a pair, and its two lines may come in either order. In the lists
// with two actions the order differs between the first and the second, so an id or type left over
// from the action before would show as a wrong flag.
TEST(ThermalAlarmLinkage, ActionIdsAndTypesPairInEitherOrder)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<std::string>> actions;
        std::vector<std::string> plain; //< Lines after the list.
        Flags expected;
    };
    const Flags none{};
    // Builds the expected flags from pointers to members. An action on a channel sets two flags,
    // the action's and the channel's, as with record and rec1. An output or the audible alarm sets
    // just one, so the second pointer may be left out.
    const auto with = [none](bool Flags::* a, bool Flags::* b = nullptr)
        {
            Flags f = none;
            f.*a = true;
            // A null member pointer must not be applied to an object, so the second flag is set
            // only when one was named.
            if (b)
                f.*b = true;
            return f;
        };
    // Type 1 is an output, 4 recording, 2 e-mail, 7 FTP, 10 the audible alarm and 11 the
    // flashlight. An id outside 1 and 2 names no output, while for e-mail and FTP the action
    // itself stays on without a channel. Plain keys come after the list here and override it when
    // their value reads as a switch: 1 and true turn on, 0 turns off, and "off" or "on" changes
    // nothing.
    const Case cases[] = {
        {"id then record type", {{"ActionID=1", "ActionType=4"}}, {},
            with(&Flags::record, &Flags::rec1)},
        {"record type then id", {{"ActionType=4", "ActionID=1"}}, {},
            with(&Flags::record, &Flags::rec1)},
        {"output 2, type first", {{"ActionType=1", "ActionID=2"}}, {}, with(&Flags::out2)},
        {"output 1, id first", {{"ActionID=1", "ActionType=1"}}, {}, with(&Flags::out1)},
        {"id 3 is no output", {{"ActionID=3", "ActionType=1"}}, {}, none},
        {"audible alarm, then output 1 type first",
            {{"ActionType=10", "ActionID=0"}, {"ActionType=1", "ActionID=1"}}, {},
            with(&Flags::sound, &Flags::out1)},
        {"flashlight id first, then output 2 type first",
            {{"ActionID=1", "ActionType=11"}, {"ActionType=1", "ActionID=2"}}, {},
            with(&Flags::led, &Flags::out2)},
        {"e-mail channel 2", {{"ActionType=2", "ActionID=2"}}, {},
            with(&Flags::smtp, &Flags::smtp2)},
        {"FTP with id 5: the action, no channel", {{"ActionID=5", "ActionType=7"}}, {},
            with(&Flags::ftp)},
        {"audible alarm", {{"ActionID=0", "ActionType=10"}}, {}, with(&Flags::sound)},
        {"flashlight whatever its id", {{"ActionID=9", "ActionType=11"}}, {}, with(&Flags::led)},
        {"plain keys", {}, {"alarmOut=1", "alarmOut2=0", "alarmFTP=true"},
            with(&Flags::out1, &Flags::ftp)},
        {"a plain key clears what an action set", {{"ActionID=2", "ActionType=1"}},
            {"alarmOut2=0"}, none},
        // A switch in a form no reader takes says nothing: the list's action stays.
        {"a plain key that does not read", {{"ActionID=2", "ActionType=1"}},
            {"alarmOut2=off", "alarmSound=on"}, with(&Flags::out2)},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        ThresholdOnCamera onCamera(answer(thresholdRecord(c.actions, c.plain)));
        ASSERT_TRUE(onCamera.read());
        expectFlags(flagsOf(onCamera.page.linkage()), c.expected);
    }
}

// A list that contradicts itself fails the whole reading instead of leaving the part that could be
// understood. A later set sends the complete list, so actions lost in reading would be deleted on
// the camera.
TEST(ThermalAlarmLinkage, ActionListIsReadWholeOrNotAtAll)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> record; //< After "sourceType=31".
    };
    // Two sound actions with neither a count nor an end mark. The count put in front decides
    // whether the list holds: 2 would fit, while 1, 3 or none at all does not.
    const std::vector<std::string> two = {"AlarmLinkageBegin=1", "ActionID=1", "ActionType=1",
        "next_AlarmLinkageURL=2", "ActionType=4", "ActionID=2"};
    // The first list is taken by value, so `two` stays as it is for the other cases.
    const auto with = [](std::vector<std::string> lines, const std::vector<std::string>& more)
        {
            lines.insert(lines.end(), more.begin(), more.end());
            return lines;
        };
    const Case cases[] = {
        {"a count of three with two actions", with({"AlarmLinkageCount=3"}, two)},
        {"a count of one with two actions", with({"AlarmLinkageCount=1"}, two)},
        {"no count", two},
        {"an action without its type", {"AlarmLinkageCount=1", "AlarmLinkageBegin=1",
            "ActionID=1"}},
        {"an action id given empty", {"AlarmLinkageCount=1", "AlarmLinkageBegin=1",
            "ActionID=", "ActionType=1"}},
        {"an action id that is not a number", {"AlarmLinkageCount=1", "AlarmLinkageBegin=1",
            "ActionID=x", "ActionType=1"}},
        {"actions outside the list", {"ActionID=1", "ActionType=1", "weekDayCount=0"}},
        {"action 2 given twice", with({"AlarmLinkageCount=2"},
            with(two, {"next_AlarmLinkageURL=2", "ActionID=1", "ActionType=2"}))},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        ThresholdOnCamera onCamera(answer(with({"sourceType=31"}, c.record)));
        EXPECT_FALSE(onCamera.read());
        EXPECT_FALSE(onCamera.page.holdsCameraValues());
        // The user asks for an action, so a set command would have something to carry. The error
        // and the empty request log then prove that the failed reading stops it.
        Values values = {{"ThresholdAlarm.audibleAlarm", R"(["ThresholdAlarm.audibleAlarm"])"}};
        std::string err;
        EXPECT_EQ(onCamera.page.applyCurrentSetting(values, err), -1);
        EXPECT_EQ(err, "Post Get Request Fail");
        EXPECT_TRUE(onCamera.camera.requests().empty());
    }

    // The count may stand after the list: the actions are the camera's.
    ThresholdOnCamera onCamera(answer(with(with({"sourceType=31"}, two),
        {"AlarmLinkageEnd=2", "AlarmLinkageCount=2", "weekDayCount=0"})));
    // The same two actions now pass, because the count of 2 agrees with them even though it
    // arrives last. The second one was read type first and is written id first: the command uses
    // one fixed form whatever the camera's order.
    ASSERT_TRUE(onCamera.read());
    EXPECT_EQ(onCamera.apply(onCamera.update()), kSetThreshold + "&AlarmLinkageCount=2"
        "&AlarmLinkageBegin=1&ActionID=1&ActionType=1&next_AlarmLinkageURL=2&ActionID=2"
        "&ActionType=4&AlarmLinkageEnd=2" + kWholeWeekNumbered + kEnd);
}

// An unknown list is not the same as an empty one. Sending AlarmLinkageCount=0 here would clear
// links that the page never showed, so the list keys are left out of the command until a value
// differs from what the page showed.
TEST(ThermalAlarmLinkage, ActionListTheCameraDidNotDescribeGoesOnlyOnceTheUserChangesIt)
{
    // A record with a schedule but no action list: the actions the camera links are unknown.
    const std::string body = answer({"sourceType=31", "weekDayCount=1", "weekDayBegin=1",
        "weekDay=2", "startTime=0", "endTime=60", "weekDayEnd=1"});
    // The camera's own entry, written back with the numbered time keys: startTime=0 becomes
    // startTime1=0, as it is the first entry of weekday 2.
    const std::string schedule = "&weekDayCount=1&weekDayBegin=1&weekDay=2&startTime1=0"
        "&endTime1=60&weekDayEnd=1";
    // The first two cases expect the same command, so values missing from the host's reply count
    // as unchanged, just like values sent back untouched. In the third the change makes the list
    // known, and it goes out with the one action the user chose.
    const test::HostReply cases[] = {
        {"sent back as shown", {}, true, kSetThreshold + schedule + kEnd},
        {"not sent at all", {}, false, kSetThreshold + schedule + kEnd},
        {"the user adds the audible alarm",
            {{"ThresholdAlarm.audibleAlarm", R"(["ThresholdAlarm.audibleAlarm"])"}}, true,
            kSetThreshold + "&AlarmLinkageCount=1&AlarmLinkageBegin=1&ActionID=0&ActionType=10"
            "&AlarmLinkageEnd=1" + schedule + kEnd},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        ThresholdOnCamera onCamera(body);
        ASSERT_TRUE(onCamera.read());
        EXPECT_EQ(onCamera.apply(c.valuesAfter(onCamera.update())), c.expected);
    }
}

// One complete exchange from the user's choices to the command. Two outputs, recording on channel
// 2 and the audible alarm make four actions: 1/1, 2/1, 2/4 and 0/10 as id/type.
TEST(ThermalAlarmLinkage, WorkedExampleSetCommand)
{
    ThresholdOnCamera onCamera;
    ASSERT_TRUE(onCamera.read());

    // The recording group needs both of its names: alarmRecord switches it on and linkageChannel2
    // picks the id 2 that is written with type 4.
    const std::string sent = onCamera.apply({
        {"event.thresholdAlarm.enable", "true"},
        {"ThresholdAlarm.outputChannel",
            R"(["ThresholdAlarm.outputChannel1","ThresholdAlarm.outputChannel2"])"},
        {"ThresholdAlarm.alarmRecord",
            R"(["ThresholdAlarm.alarmRecord","ThresholdAlarm.linkageChannel2"])"},
        {"ThresholdAlarm.audibleAlarm", R"(["ThresholdAlarm.audibleAlarm"])"},
    });

    // Written out in full and not put together from the constants above, so a mistake in those
    // constants cannot hide behind itself in both the expectation and the other tests.
    EXPECT_EQ(sent, "/cgi-bin/param.cgi?action=set&type=alarmDeploymentParam&cameraID=1&temperAlarmDeploymentParamCount=1&temperAlarmDeploymentParamStart=1&sourceType=31&AlarmLinkageCount=4&AlarmLinkageBegin=1&ActionID=1&ActionType=1&next_AlarmLinkageURL=2&ActionID=2&ActionType=1&next_AlarmLinkageURL=3&ActionID=2&ActionType=4&next_AlarmLinkageURL=4&ActionID=0&ActionType=10&AlarmLinkageEnd=4&weekDayCount=7&weekDayBegin=1&weekDay=0&startTime1=0&endTime1=86400&next_weekDayURL=2&weekDay=1&startTime1=0&endTime1=86400&next_weekDayURL=3&weekDay=2&startTime1=0&endTime1=86400&next_weekDayURL=4&weekDay=3&startTime1=0&endTime1=86400&next_weekDayURL=5&weekDay=4&startTime1=0&endTime1=86400&next_weekDayURL=6&weekDay=5&startTime1=0&endTime1=86400&next_weekDayURL=7&weekDay=6&startTime1=0&endTime1=86400&weekDayEnd=7&temperAlarmDeploymentParamEnd=1");
}

// The order of the actions follows neither their type numbers nor the order of the groups on the
// page: outputs, recording, e-mail, FTP, audible alarm, flashlight, each with id 1 before id 2
// where it has channels.
TEST(ThermalAlarmLinkage, SetCommandCarriesTheChosenActionsInTheirFixedOrder)
{
    // This names the items of every group at once and is given to each group in turn, so a group
    // has to pick out its own names and ignore the rest.
    const std::string all = R"(["ThresholdAlarm.outputChannel1","ThresholdAlarm.outputChannel2",)"
        R"("ThresholdAlarm.alarmRecord","ThresholdAlarm.SMTP","ThresholdAlarm.FTPLoad",)"
        R"("ThresholdAlarm.linkageChannel1","ThresholdAlarm.linkageChannel2",)"
        R"("ThresholdAlarm.audibleAlarm","ThresholdAlarm.flashlightAlarm"])";
    struct Case
    {
        const char* name;
        Values values;
        std::string actions; //< From "&AlarmLinkageCount=" to "&AlarmLinkageEnd=n".
    };
    // Recording, e-mail and FTP are written once per channel, and only while the group itself is
    // on. Two outputs, three groups with two channels each and two single actions make the ten. A
    // group without a channel, or a channel without its group, leaves nothing to write and the
    // count stays 0.
    const Case cases[] = {
        {"nothing chosen", {}, "&AlarmLinkageCount=0&AlarmLinkageBegin=1&AlarmLinkageEnd=0"},
        {"output 2 alone", {{"ThresholdAlarm.outputChannel", R"(["ThresholdAlarm.outputChannel2"])"}},
            "&AlarmLinkageCount=1&AlarmLinkageBegin=1&ActionID=2&ActionType=1&AlarmLinkageEnd=1"},
        {"all ten",
            {{"ThresholdAlarm.outputChannel", all}, {"ThresholdAlarm.alarmRecord", all},
                {"ThresholdAlarm.SMTP", all}, {"ThresholdAlarm.FTPLoad", all},
                {"ThresholdAlarm.audibleAlarm", all}, {"ThresholdAlarm.flashlightAlarm", all}},
            "&AlarmLinkageCount=10&AlarmLinkageBegin=1&ActionID=1&ActionType=1"
            "&next_AlarmLinkageURL=2&ActionID=2&ActionType=1"
            "&next_AlarmLinkageURL=3&ActionID=1&ActionType=4"
            "&next_AlarmLinkageURL=4&ActionID=2&ActionType=4"
            "&next_AlarmLinkageURL=5&ActionID=1&ActionType=2"
            "&next_AlarmLinkageURL=6&ActionID=2&ActionType=2"
            "&next_AlarmLinkageURL=7&ActionID=1&ActionType=7"
            "&next_AlarmLinkageURL=8&ActionID=2&ActionType=7"
            "&next_AlarmLinkageURL=9&ActionID=0&ActionType=10"
            "&next_AlarmLinkageURL=10&ActionID=1&ActionType=11&AlarmLinkageEnd=10"},
        {"record enabled without a channel",
            {{"ThresholdAlarm.alarmRecord", R"(["ThresholdAlarm.alarmRecord"])"}},
            "&AlarmLinkageCount=0&AlarmLinkageBegin=1&AlarmLinkageEnd=0"},
        {"e-mail channel without its Enable item",
            {{"ThresholdAlarm.SMTP", R"(["ThresholdAlarm.linkageChannel1"])"}},
            "&AlarmLinkageCount=0&AlarmLinkageBegin=1&AlarmLinkageEnd=0"},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        ThresholdOnCamera onCamera;
        ASSERT_TRUE(onCamera.read());
        EXPECT_EQ(onCamera.apply(c.values), kSetThreshold + c.actions + kWholeWeekNumbered + kEnd);
    }
}

// After a successful set the builder shows what it was given, without another reading. Recording
// without a channel shows this best: it produces no action in the command, yet the page gets its
// choice back.
TEST(ThermalAlarmLinkage, UpdateWritesTheBuilderOwnValuesAsCompactLists)
{
    ThresholdOnCamera onCamera;
    ASSERT_TRUE(onCamera.read());
    onCamera.apply({{"event.thresholdAlarm.enable", "false"},
        {"ThresholdAlarm.alarmRecord", R"(["ThresholdAlarm.alarmRecord"])"},
        {"ThresholdAlarm.SMTP", R"(["ThresholdAlarm.SMTP","ThresholdAlarm.linkageChannel2"])"},
        {"ThresholdAlarm.flashlightAlarm", R"(["ThresholdAlarm.flashlightAlarm"])"}});

    // The host passes one map through several builders, so a key of another kind has to survive.
    // The comparison below covers the whole map and also fails on any key too many.
    Values values = {{"event.thresholdWarning.enable", "keep"}};
    EXPECT_EQ(onCamera.page.updateCurrentSetting(values), 0);
    EXPECT_EQ(values, (Values{
        {"event.thresholdWarning.enable", "keep"},
        {"event.thresholdAlarm.enable", "false"},
        {"ThresholdAlarm.outputChannel", "[]"},
        {"ThresholdAlarm.audibleAlarm", "[]"},
        {"ThresholdAlarm.alarmRecord", R"(["ThresholdAlarm.alarmRecord"])"},
        {"ThresholdAlarm.SMTP", R"(["ThresholdAlarm.SMTP","ThresholdAlarm.linkageChannel2"])"},
        {"ThresholdAlarm.FTPLoad", "[]"},
        {"ThresholdAlarm.flashlightAlarm", R"(["ThresholdAlarm.flashlightAlarm"])"},
    }));
}

// The suffix of the time keys counts the entries of the same weekday, not the position in the
// list. Weekdays 1 and 3 both get startTime1, while the second entry of weekday 4 gets startTime2
// although both stand at position 2.
TEST(ThermalAlarmLinkage, CameraScheduleComesBackInTheNumberedForm)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> record;
        std::string schedule;
    };
    // An entry that ends at 0 covers no time, so a schedule of such entries alone counts as none
    // and becomes the whole week. None of these records has a weekDayEnd line, so a reading does
    // not depend on it.
    const Case cases[] = {
        {"two weekdays",
            {"weekDayCount=2", "weekDayBegin=1", "weekDay=1", "startTime=0", "endTime=3600",
                "next_weekDayURL=2", "weekDay=3", "startTime=7200", "endTime=10800"},
            "&weekDayCount=2&weekDayBegin=1&weekDay=1&startTime1=0&endTime1=3600"
            "&next_weekDayURL=2&weekDay=3&startTime1=7200&endTime1=10800&weekDayEnd=2"},
        {"one weekday twice",
            {"weekDayCount=2", "weekDayBegin=1", "weekDay=4", "startTime=0", "endTime=3600",
                "next_weekDayURL=2", "weekDay=4", "startTime=7200", "endTime=10800"},
            "&weekDayCount=2&weekDayBegin=1&weekDay=4&startTime1=0&endTime1=3600"
            "&next_weekDayURL=2&weekDay=4&startTime2=7200&endTime2=10800&weekDayEnd=2"},
        {"only end times of 0: none, so the whole week",
            {"weekDayCount=1", "weekDayBegin=1", "weekDay=2", "startTime=0", "endTime=0"},
            kWholeWeekNumbered},
        // The camera may answer in the form the set command writes; its schedule stays.
        {"numbered time keys",
            {"weekDayCount=2", "weekDayBegin=1", "weekDay=5", "startTime1=60", "endTime1=120",
                "next_weekDayURL=2", "weekDay=5", "startTime2=180", "endTime2=240"},
            "&weekDayCount=2&weekDayBegin=1&weekDay=5&startTime1=60&endTime1=120"
            "&next_weekDayURL=2&weekDay=5&startTime2=180&endTime2=240&weekDayEnd=2"},
        // Weekdays outside 0 to 7 are numbered apart and touch no other weekday's count.
        {"weekdays outside 0 to 7",
            {"weekDayCount=3", "weekDayBegin=1", "weekDay=9", "startTime=0", "endTime=60",
                "next_weekDayURL=2", "weekDay=-3", "startTime=0", "endTime=60",
                "next_weekDayURL=3", "weekDay=9", "startTime=60", "endTime=120"},
            "&weekDayCount=3&weekDayBegin=1&weekDay=9&startTime1=0&endTime1=60"
            "&next_weekDayURL=2&weekDay=-3&startTime1=0&endTime1=60"
            "&next_weekDayURL=3&weekDay=9&startTime2=60&endTime2=120&weekDayEnd=3"},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        // Record 32 follows with a count of 1 and no entries. Taken for the threshold alarm's, it
        // would contradict the count read before, so it also checks where the record ends.
        std::vector<std::string> lines = thresholdRecord({}, c.record);
        lines.push_back("sourceType=32");
        lines.push_back("weekDayCount=1"); //< Another kind's schedule.
        ThresholdOnCamera onCamera(answer(lines));
        ASSERT_TRUE(onCamera.read());
        // An empty reply from the host leaves the schedule as read. The action list is written
        // with count 0 because the camera did describe it, as an empty one.
        EXPECT_EQ(onCamera.apply({}),
            kSetThreshold + "&AlarmLinkageCount=0&AlarmLinkageBegin=1&AlarmLinkageEnd=0"
                + c.schedule + kEnd);
    }
}

/** A schedule as the set command writes it: entries as (weekday, start, end), numbered. */
std::string numberedSchedule(const std::vector<std::array<int, 3>>& entries)
{
    // A weekday's count starts at 0 on first use and is raised before it is written, so numbering
    // starts at 1. A map takes any weekday, including negative ones.
    std::map<int, int> perWeekday;
    std::vector<std::string> texts;
    for (const auto& [weekDay, start, end]: entries)
    {
        const std::string k = std::to_string(++perWeekday[weekDay]);
        texts.push_back("&weekDay=" + std::to_string(weekDay) + "&startTime" + k + "="
            + std::to_string(start) + "&endTime" + k + "=" + std::to_string(end));
    }
    // For {1, 0, 60} and {2, 60, 120} this gives &weekDayCount=2&weekDayBegin=1, then weekday 1
    // with startTime1=0, next_weekDayURL=2, weekday 2 with startTime1=60, and weekDayEnd=2.
    return "&weekDayCount=" + std::to_string(entries.size()) + "&weekDayBegin=1"
        + test::cgiList(texts, "next_weekDayURL", "weekDayEnd");
}

TEST(ThermalAlarmLinkage, ScheduleIsReadWholeOrNotAtAll)
{
    // Each record also links recording on channel 1: an entry stored past the schedule's end
    // would show as a wrong action or a wrong entry in the command.
    struct Case
    {
        const char* name;
        // A ready text and not a list of lines, because the last case has to stop in the middle of
        // a key without a newline.
        std::string record; //< The schedule's lines.
        std::vector<std::array<int, 3>> entries; //< Written; none: no reading.
    };
    // Entry numbers run from 1 to the count, the count may be 70 at most, and every entry needs
    // its weekday, start and end as numbers. Entries 1, 3 and 4 under a count of 4 leave a gap at
    // 2, which fails as surely as an entry past the count. The first case passes because order
    // does not matter, only that count and entries agree at the end.
    const Case cases[] = {
        {"the count after its entries", answer({"weekDayBegin=1", "weekDay=1", "startTime=0",
            "endTime=60", "next_weekDayURL=2", "weekDay=2", "startTime1=60", "endTime1=120",
            "weekDayEnd=2", "weekDayCount=2"}), {{1, 0, 60}, {2, 60, 120}}},
        {"entry 71", answer({"weekDayCount=1", "weekDayBegin=1", "weekDay=2", "startTime=0",
            "endTime=60", "weekDayBegin=71", "weekDay=6", "startTime=1", "endTime=2"}), {}},
        {"a count above 70", answer({"weekDayCount=5000", "weekDayBegin=1", "weekDay=3",
            "startTime=0", "endTime=60"}), {}},
        {"a negative entry number", answer({"weekDayCount=1", "weekDayBegin=-4", "weekDay=6",
            "startTime=0", "endTime=60"}), {}},
        {"a count of three with one entry", answer({"weekDayCount=3", "weekDayBegin=1",
            "weekDay=5", "startTime=60", "endTime=120", "weekDayEnd=3"}), {}},
        {"entries 1, 3 and 4 under a count of four", answer({"weekDayCount=4",
            "weekDayBegin=1", "weekDay=1", "startTime=0", "endTime=60", "next_weekDayURL=3",
            "weekDay=2", "startTime=60", "endTime=120", "next_weekDayURL=4", "weekDay=1",
            "startTime=120", "endTime=180", "weekDayEnd=4"}), {}},
        {"an entry past the count", answer({"weekDayCount=1", "weekDayBegin=1", "weekDay=0",
            "startTime=0", "endTime=60", "next_weekDayURL=2", "weekDay=4", "startTime=0",
            "endTime=60"}), {}},
        {"a count without entries", answer({"weekDayCount=2", "weekDayBegin=1",
            "next_weekDayURL=2", "weekDayEnd=2"}), {}},
        {"an entry without its start", answer({"weekDayCount=1", "weekDayBegin=1", "weekDay=2",
            "endTime=60"}), {}},
        {"a time that is not a number", answer({"weekDayCount=1", "weekDayBegin=1",
            "weekDay=2", "startTime=noon", "endTime=60"}), {}},
        {"cut short inside an entry", "weekDayCount=1\nweekDayBegin=1\nweekDay=2\nstartTi",
            {}},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        // A valid action list stands before the schedule, so a failed reading can only be the
        // schedule's doing, and a good one must bring the recording action through unchanged.
        const std::string body = answer(thresholdRecord({{"ActionID=1", "ActionType=4"}}))
            + c.record;
        ThresholdOnCamera onCamera(body);
        // The fixture's answer ends in "OK": this one is given as it is.
        onCamera.camera.setAnswer(FakeCamera::kParamCgi, kDeployment, body);
        EXPECT_EQ(onCamera.read(), !c.entries.empty());
        EXPECT_EQ(onCamera.page.holdsCameraValues(), !c.entries.empty());
        // The fixed answer would also serve the set, and this body has no "OK" to accept it with,
        // so it is replaced once the reading is done.
        onCamera.camera.setAnswer(FakeCamera::kParamCgi, kDeployment, "OK\n");
        // An empty expectation goes with a failed reading, where no command may be sent. Otherwise
        // both the action and the numbered schedule have to come back.
        onCamera.expectShownValuesWritten(c.entries.empty() ? std::string()
            : kSetThreshold + "&AlarmLinkageCount=1&AlarmLinkageBegin=1&ActionID=1"
            "&ActionType=4&AlarmLinkageEnd=1" + numberedSchedule(c.entries) + kEnd);
    }
}

// The page has switches for only some of the actions a camera may link. The builder keeps the
// others as raw id and type pairs and adds them to each command, since sending a list without them
// would delete them on the camera.
TEST(ThermalAlarmLinkage, ActionsThePageCannotShowGoBackAsTheCameraGaveThem)
{
    // The camera links, among others, an action type the page does not know and outputs and
    // channels it cannot show; they follow the page's own actions in the camera's order.
    const std::string record = answer({"sourceType=31", "AlarmLinkageCount=6",
        "AlarmLinkageBegin=1", "ActionID=1", "ActionType=5",
        "next_AlarmLinkageURL=2", "ActionID=2", "ActionType=1",
        "next_AlarmLinkageURL=3", "ActionType=2", "ActionID=4",
        "next_AlarmLinkageURL=4", "ActionID=3", "ActionType=1",
        "next_AlarmLinkageURL=5", "ActionID=0", "ActionType=10",
        "next_AlarmLinkageURL=6", "ActionID=7", "ActionType=12", "AlarmLinkageEnd=6",
        "sourceType=32", "ActionID=9", "ActionType=9"}); //< Another kind's.
    // Four kept actions have three separators between them, and their numbers depend on how many
    // actions the page writes first, so they are marks to be filled in.
    const std::string kept = "&ActionID=1&ActionType=5&next_AlarmLinkageURL=%1"
        "&ActionID=4&ActionType=2&next_AlarmLinkageURL=%2&ActionID=3&ActionType=1"
        "&next_AlarmLinkageURL=%3&ActionID=7&ActionType=12";
    // The kept actions after `shown` actions of the page: the next ones at positions after.
    const auto keptAfter =
        [&kept](int shown)
        {
            // With 2 actions from the page the first kept one is number 3, whose separator the
            // caller writes, so the marks become 4, 5 and 6. With none it is number 1, opened by
            // AlarmLinkageBegin, and the marks become 2, 3 and 4.
            std::string text = kept;
            for (int i = 1; i <= 3; ++i)
            {
                const std::string mark = "%" + std::to_string(i);
                text.replace(text.find(mark), mark.size(), std::to_string(shown + i + 1));
            }
            return text;
        };
    // The position of the kept actions shifts with the user's choice but their order and content
    // do not. In the last case e-mail is cleared as well, and the action of type 2 with id 4 still
    // goes back: its channel is one the page cannot show, so clearing the group does not reach it.
    const test::HostReply cases[] = {
        {"sent back as shown", {}, true, kSetThreshold + "&AlarmLinkageCount=6"
            "&AlarmLinkageBegin=1&ActionID=2&ActionType=1&next_AlarmLinkageURL=2"
            "&ActionID=0&ActionType=10&next_AlarmLinkageURL=3" + keptAfter(2)
            + "&AlarmLinkageEnd=6" + kWholeWeekNumbered + kEnd},
        {"the user drops the audible alarm and adds output 1",
            {{"ThresholdAlarm.audibleAlarm", "[]"},
                {"ThresholdAlarm.outputChannel",
                    R"(["ThresholdAlarm.outputChannel1","ThresholdAlarm.outputChannel2"])"}},
            true, kSetThreshold + "&AlarmLinkageCount=6&AlarmLinkageBegin=1"
            "&ActionID=1&ActionType=1&next_AlarmLinkageURL=2&ActionID=2&ActionType=1"
            "&next_AlarmLinkageURL=3" + keptAfter(2) + "&AlarmLinkageEnd=6"
            + kWholeWeekNumbered + kEnd},
        {"the user clears every action the page shows",
            {{"ThresholdAlarm.audibleAlarm", "[]"}, {"ThresholdAlarm.outputChannel", "[]"},
                {"ThresholdAlarm.SMTP", "[]"}},
            true, kSetThreshold + "&AlarmLinkageCount=4&AlarmLinkageBegin=1"
            + keptAfter(0) + "&AlarmLinkageEnd=4"
            + kWholeWeekNumbered + kEnd},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        ThresholdOnCamera onCamera(record);
        ASSERT_TRUE(onCamera.read());
        // Pairs are id first, then type, in the order of the camera's list. Output 2 and the
        // audible alarm are missing because the page shows them, and 9/9 because it stands in
        // another kind's record.
        EXPECT_EQ(onCamera.page.otherActions(), (std::vector<thermal::AlarmLinkageBuilder::Action>{
            {1, 5}, {4, 2}, {3, 1}, {7, 12}}));
        const Values shown = onCamera.update();
        // Shown as far as the page can: e-mail with its id 4 shows as "Enable" alone.
        EXPECT_EQ(shown.at("ThresholdAlarm.SMTP"), R"(["ThresholdAlarm.SMTP"])");
        EXPECT_EQ(onCamera.apply(c.valuesAfter(shown)), c.expected);
    }
}

// The kept actions describe one reading. If they piled up, the second command would have a count
// of 2 and link type 5 again, which the camera no longer has.
TEST(ThermalAlarmLinkage, ANewReadingReplacesTheActionsKeptFromTheLastOne)
{
    ThresholdOnCamera onCamera(answer(thresholdRecord({{"ActionID=1", "ActionType=5"}})));
    ASSERT_TRUE(onCamera.read());
    onCamera.camera.setAnswer(FakeCamera::kParamCgi, kDeployment,
        answer(thresholdRecord({{"ActionType=6", "ActionID=2"}}, {"OK"})));
    ASSERT_TRUE(onCamera.read());
    EXPECT_EQ(onCamera.apply(onCamera.update()), kSetThreshold + "&AlarmLinkageCount=1"
        "&AlarmLinkageBegin=1&ActionID=2&ActionType=6&AlarmLinkageEnd=1"
        + kWholeWeekNumbered + kEnd);
}

// An error answer to the query means the camera lacks the feature, which differs from an answer
// without the record. There a set fails with -1, while here the builder turns itself off: it
// offers no page section, and later calls return 0 and do nothing.
TEST(ThermalAlarmLinkage, RefusedParameterQueryTakesTheBuilderOutForGood)
{
    ThresholdOnCamera onCamera("Error,return=-1\n");
    // Text that is already there has to survive, as the builders append their errors to one shared
    // string.
    std::string err = "earlier;";
    EXPECT_EQ(onCamera.page.postGetAbilityReqCommand(err), 0);
    EXPECT_EQ(onCamera.page.postGetReqCommand(err), -1);
    // The fixture adds "OK" to the refusal, so this also checks that a trailing "OK" does not turn
    // an error answer into a good one.
    EXPECT_EQ(err, "earlier;GetThresholdAlarmParam:Error,return=-1\nOK\n");
    // The queries so far are dropped from the log, so the check at the end covers only the calls
    // made after the refusal.
    onCamera.camera.clearRequests();

    EXPECT_EQ(onCamera.page.getDefaultModel(), "");
    EXPECT_EQ(onCamera.page.getSupportModel(), "");
    // Starts empty and has to stay empty, because a builder that is off must not hand the host any
    // values.
    Values values;
    err.clear();
    EXPECT_EQ(onCamera.page.postGetReqCommand(err), 0);
    EXPECT_EQ(onCamera.page.applyCurrentSetting(values, err), 0);
    EXPECT_EQ(onCamera.page.updateCurrentSetting(values), 0);
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(err, "");
    EXPECT_TRUE(onCamera.camera.requests().empty());
}

// Each failure of a set returns -1 and appends to what the text held before. An answer from the
// camera is quoted behind a prefix, while silence gives the fixed kSetUnanswered text alone.
TEST(ThermalAlarmLinkage, FailuresAreAppendedToTheErrorText)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough, since the lambdas capture nothing and get the camera
        // as their argument.
        void (*camera)(FakeCamera& camera);
        std::string error;
    };
    // The fixture's fixed answer would also accept the set, so the first case removes it before
    // the refusal can show. The two answers with "NOK" and "NOT OK" fail any check that merely
    // looks for the letters OK.
    const Case cases[] = {
        {"set refused", [](FakeCamera& camera)
            {
                camera.removeAnswer(FakeCamera::kParamCgi, kDeployment);
                camera.refuseSet(FakeCamera::kParamCgi, kDeployment);
            },
            "before;SetPerimeterParam:Error,return=-1"},
        {"refusal that mentions OK", [](FakeCamera& camera)
            {
                camera.setAnswer(FakeCamera::kParamCgi, kDeployment, "Error,return=-1 NOK");
            },
            "before;SetPerimeterParam:Error,return=-1 NOK"},
        {"an error that says OK", [](FakeCamera& camera)
            {
                camera.setAnswer(FakeCamera::kParamCgi, kDeployment, "Error: NOT OK");
            },
            "before;SetPerimeterParam:Error: NOT OK"},
        {"no answer", [](FakeCamera& camera)
            {
                camera.setDrop(FakeCamera::kParamCgi, kDeployment, true);
            },
            "before;" + kSetUnanswered},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        ThresholdOnCamera onCamera;
        // The reading has to succeed before the camera is made to fail. Otherwise the set would
        // stop at "Post Get Request Fail" and never reach the answer under test.
        ASSERT_TRUE(onCamera.read());
        c.camera(onCamera.camera);
        Values values;
        std::string err = "before;";
        EXPECT_EQ(onCamera.page.applyCurrentSetting(values, err), -1);
        EXPECT_EQ(err, c.error);
    }
}

// The output count limits what the page offers, not what the builder keeps. With one output the
// range has a single entry, yet an action on output 2 read from the camera is still written back.
TEST(ThermalAlarmLinkage, SectionOffersTheSecondOutputOnlyWhenTheCameraHasIt)
{
    for (const int outputs: {1, 2})
    {
        SCOPED_TRACE(outputs);
        ThresholdOnCamera onCamera;
        onCamera.camera.setParams(FakeCamera::kParamCgi, "thermalAbility",
            {{"IsThermal", "true"}, {"alarmOutCount", std::to_string(outputs)}});
        ASSERT_TRUE(onCamera.read());

        std::string piece = onCamera.page.getDefaultModel();
        // The section is a piece of a larger JSON list and ends in a comma and a newline. Both are
        // cut off, as the parser takes only a complete value.
        ASSERT_EQ(piece.substr(piece.size() - 2), ",\n");
        piece.resize(piece.size() - 2);
        const auto section = nlohmann::ordered_json::parse(piece);
        EXPECT_EQ(section["name"], "thermal.ThresholdAlarm");
        EXPECT_EQ(section["caption"], "Threshold Alarm");
        const auto& groups = section["items"][0]["items"][0];
        EXPECT_EQ(groups["caption"], "Action");
        std::vector<std::string> names;
        for (const auto& group: groups["items"])
            names.push_back(group["name"]);
        // The order on the page is checked because the lookups below go by index: items[0] is the
        // output group and items[3] the recording group.
        EXPECT_EQ(names, (std::vector<std::string>{"ThresholdAlarm.outputChannel",
            "ThresholdAlarm.audibleAlarm", "ThresholdAlarm.flashlightAlarm",
            "ThresholdAlarm.alarmRecord", "ThresholdAlarm.SMTP", "ThresholdAlarm.FTPLoad"}));
        EXPECT_EQ(groups["items"][0]["range"].size(), (size_t) outputs);
        EXPECT_EQ(groups["items"][3]["itemCaptions"]["ThresholdAlarm.linkageChannel2"],
            "Linkage Channel 2");

        // Output 2 still goes to the camera as read.
        onCamera.camera.setAnswer(FakeCamera::kParamCgi, kDeployment,
            answer(thresholdRecord({{"ActionID=2", "ActionType=1"}}, {"OK"})));
        // The second reading replaces the empty list from the constructor's answer with one action
        // on output 2, under the same ability answer as before.
        ASSERT_TRUE(onCamera.read());
        Values values;
        onCamera.page.updateCurrentSetting(values);
        // The values shown go straight back, so the host's reply changes nothing. Searching for
        // the pair is enough here, as the full command is compared in other tests.
        EXPECT_NE(onCamera.apply(values).find("&ActionID=2&ActionType=1"), std::string::npos);
    }

    // A builder without a device has not been refused either, so it still offers its checkbox. The
    // text is compared as a whole, including the comma and newline that let the pieces of several
    // builders be joined.
    thermal::thresholdAlarmSettingsBuilder fresh;
    EXPECT_EQ(fresh.getSupportModel(), R"({"type": "CheckBox", "caption": )"
        R"("Threshold Alarm Detection", "name": "event.thresholdAlarm.enable", )"
        R"("defaultValue": false},)" "\n");
}

} // namespace
