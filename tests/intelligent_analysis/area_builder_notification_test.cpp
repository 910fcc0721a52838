// Notification messages to events for the six area rules.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>

#include <support/log_capture.h>

#include "area_builder_cases.h"

namespace test::area_rules {
namespace {

using nx::sdk::Ptr;
using nx::sdk::analytics::EventMetadata;

class AreaBuilderNotification: public ::testing::Test
{
protected:
    // gtest destroys the fixture after each test, also when an ASSERT has left the body early.
    // Clearing the override here keeps a forced value from reaching the next test.
    ~AreaBuilderNotification() override
    {
        nx::vms_server_plugins::analytics::test_support::overrideObjectAttributeSupport(
            std::nullopt);
    }

    /** Offers the notification to a builder of the rule on `channel`. */
    static Ptr<EventMetadata> offer(
        AreaRuleBuilder& builder, const Notification& notification, BestShots& bestShots)
    {
        // The document owns the elements that build() makes, so it has to live until the parse
        // call returns. It is gone when the caller looks at the event, which therefore must not
        // depend on it.
        tinyxml2::XMLDocument document;
        return builder.parseNotifyMessagePacket(build(document, notification), bestShots);
    }

    // The channel set here is the one the builder compares with the channel in the message source,
    // so a test picks a match or a mismatch through it.
    static std::unique_ptr<AreaRuleBuilder> onChannel(const RuleCase& rule, int channel)
    {
        auto builder = rule.make();
        DeviceParam device;
        device.channel = channel;
        builder->setDeviceInfo(device);
        return builder;
    }

    /** The state value that means "active" for the rule (its state item may be an object id). */
    static Notification own(const RuleCase& rule, const std::string& state)
    {
        // Only the topic and the data are set. Source, operation and prefix keep the defaults of
        // Notification, and a test changes just the part it is about.
        Notification notification;
        notification.topic = rule.topic;
        notification.data = {{rule.stateItem, state}};
        return notification;
    }
};

TEST_F(AreaBuilderNotification, messagesOfEveryRule)
{
    using Change = std::function<void(Notification&, const RuleCase&)>;
    // A change gets a notification that is already valid and active for the rule, so a case with
    // no event owes that to its own edit alone.
    const Change unchanged = [](Notification&, const RuleCase&) {};
    // Replaces the default source, whose token names channel 1. The cases use it with an agent on
    // channel 2, which gets the event, and with one on channel 1, which does not.
    const Change fromChannel2 =
        [](Notification& n, const RuleCase&) { n.source = {{"VideoSource", "videosource_cam2"}}; };
    const Change noPrefixes = [](Notification& n, const RuleCase&) { n.prefix = ""; };
    const Change stateFalse =
        [](Notification& n, const RuleCase& r) { n.data = {{r.stateItem, "false"}}; };

    struct Case
    {
        const char* name;
        Change change;
        int agentChannel;
        std::optional<bool> expectedActive; //< nullopt: no event.
    };
    // A missing source lets the event through on any channel, here 7, and so does a source item
    // that is not a video source. A token that names another channel stops it. The operation is
    // stricter: both a missing one and Initialized give no event.
    const std::vector<Case> cases{
        {"state true", unchanged, 1, true},
        {"state false", stateFalse, 1, false},
        {"state 1", [](Notification& n, const RuleCase& r) { n.data = {{r.stateItem, "1"}}; },
            1, true},
        {"state item in other case and prefixed",
            [](Notification& n, const RuleCase& r)
            {
                // Names are matched without regard to case or prefix, and so is the value. A state
                // item IsInside is sent as tt:ISINSIDE with the value TRUE and still counts as
                // active.
                std::string name = r.stateItem;
                std::transform(name.begin(), name.end(), name.begin(), ::toupper);
                n.data = {{"tt:" + name, "TRUE"}};
            }, 1, true},
        {"names without prefixes", noPrefixes, 1, true},
        {"topic with another prefix in lower case",
            [](Notification& n, const RuleCase& r)
            {
                // Keeps the text from the colon on and puts tt before it, so tns1:RuleEngine/X
                // becomes tt:RuleEngine/X and then tt:ruleengine/x. The topic of each rule must
                // contain a colon for this to work.
                std::string topic = "tt" + r.topic.substr(r.topic.find(':'));
                std::transform(topic.begin(), topic.end(), topic.begin(), ::tolower);
                n.topic = topic;
            }, 1, true},
        {"video source token of the agent's channel", fromChannel2, 2, true},
        {"video source token of another channel", fromChannel2, 1, std::nullopt},
        {"configuration token of another channel", unchanged, 3, std::nullopt},
        {"source that is not a video source",
            [](Notification& n, const RuleCase&) { n.source = {{"Rule", "videosource_cam5"}}; },
            1, true},
        {"no source", [](Notification& n, const RuleCase&) { n.source.clear(); }, 7, true},
        {"operation Initialized",
            [](Notification& n, const RuleCase&) { n.operation = std::string("Initialized"); },
            1, std::nullopt},
        {"no operation", [](Notification& n, const RuleCase&) { n.operation.reset(); }, 1,
            std::nullopt},
        {"no state item", [](Notification& n, const RuleCase&) { n.data = {{"Other", "true"}}; },
            1, std::nullopt},
        {"state item without value",
            [](Notification& n, const RuleCase& r) { n.data = {{r.stateItem, std::nullopt}}; },
            1, std::nullopt},
        {"no topic", [](Notification& n, const RuleCase&) { n.topic.reset(); }, 1, std::nullopt},
        {"empty topic", [](Notification& n, const RuleCase&) { n.topic = std::string(); }, 1,
            std::nullopt},
        {"object detection topic",
            [](Notification& n, const RuleCase&)
            {
                n.topic = std::string("tns1:RuleEngine/ObjectDetection/Object");
            }, 1, std::nullopt},
        {"another rule's topic",
            [](Notification& n, const RuleCase& r)
            {
                const auto& rules = allRules();
                // The rule under test comes from the same list, so the search finds it.
                const auto self = std::find_if(rules.begin(), rules.end(),
                    [&r](const RuleCase& c) { return c.name == r.name; });
                // Takes the topic of the next rule and wraps from the last to the first, so each
                // rule is offered a topic that is valid for its neighbour. The data still holds
                // its own state item, which shows that the topic alone decides.
                n.topic = (self + 1 == rules.end() ? rules.front() : *(self + 1)).topic;
            }, 1, std::nullopt},
    };

    for (const RuleCase& rule: allRules())
    {
        for (const Case& c: cases)
        {
            SCOPED_TRACE(std::string(rule.name) + ": " + c.name);
            // A new builder for each case, so nothing left from an earlier message can affect the
            // result.
            auto builder = onChannel(rule, c.agentChannel);
            Notification notification = own(rule, "true");
            c.change(notification, rule);
            BestShots bestShots;
            const auto event = offer(*builder, notification, bestShots);
            // Checked before the branch, as neither an event nor a dropped message may add a best
            // shot when the data has no image.
            EXPECT_TRUE(bestShots.empty());
            if (!c.expectedActive)
            {
                EXPECT_EQ(event, nullptr);
                continue;
            }
            // The checks below dereference the event, so a missing one has to end the test here.
            ASSERT_NE(event, nullptr);
            EXPECT_STREQ(event->typeId(), rule.eventType.c_str());
            // The caption carries the state as text: the rule key followed by :STARTED for an
            // active event and :FINISHED for an inactive one. It must agree with isActive().
            EXPECT_EQ(event->caption(),
                rule.key + (*c.expectedActive ? ":STARTED" : ":FINISHED"));
            EXPECT_EQ(event->isActive(), *c.expectedActive);
            EXPECT_STREQ(event->description(), "");
            EXPECT_STREQ(event->key(), "");
            EXPECT_EQ(event->attributeCount(), 0);
        }
    }
}

TEST_F(AreaBuilderNotification, brokenDocumentsGiveNoEvent)
{
    // The first texts are empty, cut off, plain text or wrongly nested. The others are well formed
    // but lack something: everything, the inner message, or the name and value of the data items.
    // The last one has a topic and the operation Changed, so a rule with that topic gets as far as
    // the items.
    const std::vector<std::string> texts{
        "", "<tt:NotificationMessage><tt:Topic>", "not xml at all", "<a><b></a>",
        "<tt:NotificationMessage/>",
        "<NotificationMessage><Topic>tns1:RuleEngine/FieldDetector/ObjectsInside</Topic>"
            "<Message/></NotificationMessage>",
        "<NotificationMessage><Topic>tns1:RuleEngine/FieldDetector/ObjectsInside</Topic>"
            "<Message><Message PropertyOperation=\"Changed\"><Data><SimpleItem/>"
            "<SimpleItem Name=\"IsInside\"/></Data></Message></Message></NotificationMessage>",
    };
    for (const RuleCase& rule: allRules())
    {
        for (const std::string& text: texts)
        {
            SCOPED_TRACE(std::string(rule.name) + ": " + text);
            auto builder = onChannel(rule, 1);
            tinyxml2::XMLDocument document;
            document.Parse(text.c_str(), text.size());
            BestShots bestShots;
            // Text without any element has no root, so the builder is also called with a null
            // pointer and has to answer with no event.
            EXPECT_EQ(
                builder->parseNotifyMessagePacket(document.RootElement(), bestShots), nullptr);
        }
    }
}

TEST_F(AreaBuilderNotification, reportSwitchOffGivesNoEvent)
{
    for (const RuleCase& rule: allRules())
    {
        SCOPED_TRACE(rule.name);
        RuleCamera camera;
        camera.setParams(rule, {});
        auto builder = camera.attach(rule);
        // The same message is offered before and after the switch is turned on again, so only the
        // switch can explain the different results.
        Values values{{rule.reportSwitch, "false"}};
        std::string err;
        builder->applyCurrentSetting(values, err);

        BestShots bestShots;
        EXPECT_EQ(offer(*builder, own(rule, "true"), bestShots), nullptr);

        // Upper case is accepted for the value, and the same builder reports again without being
        // made anew.
        values = {{rule.reportSwitch, "TRUE"}};
        builder->applyCurrentSetting(values, err);
        EXPECT_NE(offer(*builder, own(rule, "true"), bestShots), nullptr);
    }
}

TEST_F(AreaBuilderNotification, whichStateItemDecides)
{
    struct Case
    {
        const char* rule;
        std::vector<Item> data;
        std::optional<bool> expectedActive;
    };
    // The rows with two state items of opposite value show which one wins. Leave area takes both
    // IsOutSide and IsOutsize, but not IsInside. An item without a name or value is passed over
    // and the next one decides. For retrograde the object id is the state: 1 is active, while 17
    // still gives an event, but an inactive one.
    const std::vector<Case> cases{
        // The last state item decides for these...
        {"intrusion", {{"IsInside", "true"}, {"IsInside", "false"}}, false},
        {"perimeter", {{"IsObjectsAccess", "true"}, {"IsObjectsAccess", "false"}}, false},
        {"smart motion", {{"State", "true"}, {"State", "false"}}, false},
        // ...the first one for these.
        {"enter area", {{"IsInside", "true"}, {"IsInside", "false"}}, true},
        {"leave area", {{"IsOutSide", "true"}, {"IsOutSide", "false"}}, true},
        {"retrograde", {{"ObjectId", "1"}, {"ObjectId", "0"}}, true},

        {"leave area", {{"IsOutsize", "true"}}, true},
        {"leave area", {{"tt:isoutside", "true"}}, true},
        {"leave area", {{"IsInside", "true"}}, std::nullopt},
        {"leave area", {{"IsOutSide", std::nullopt}, {"IsOutSide", "true"}}, true},
        {"leave area", {{std::nullopt, "false"}, {"IsOutsize", "true"}}, true},
        {"enter area", {{"Other", "false"}, {"IsInside", "1"}}, true},
        {"retrograde", {{"ObjectId", "17"}}, false},
        {"retrograde", {{"IsInside", "true"}, {"TimeStamp", "2024"}}, std::nullopt},
        {"intrusion", {{"ObjectId", "1"}}, std::nullopt},
    };

    for (const Case& c: cases)
    {
        // The local is named r because a variable called rule would hide the lookup function
        // called here.
        const RuleCase& r = rule(c.rule);
        // The first item labels the case, with a dash if it has no name, so the data of a case
        // must not be empty.
        SCOPED_TRACE(std::string(c.rule) + ": " + c.data.front().name.value_or("-"));
        auto builder = onChannel(r, 1);
        Notification notification = own(r, "true");
        notification.data = c.data;
        BestShots bestShots;
        const auto event = offer(*builder, notification, bestShots);
        // Compares presence with expectation in both directions. Past this line an event implies
        // that expectedActive holds a value, so reading it below is valid.
        ASSERT_EQ(event != nullptr, c.expectedActive.has_value());
        if (event)
        {
            EXPECT_EQ(event->isActive(), *c.expectedActive);
        }
    }
}

TEST_F(AreaBuilderNotification, objectAttributesOnlyWhereTheRuleReadsThem)
{
    struct Case
    {
        const char* rule;
        bool attributesOn;
        bool classTypesAfterState;
        int expectedAttributes;
        size_t expectedBestShots;
    };
    // Two things must hold for an attribute and a best shot: support is switched on, and the rule
    // reads the object items before its walk ends. In every row the event itself still arrives and
    // is active.
    const std::vector<Case> cases{
        {"intrusion", true, false, 1, 1},
        {"intrusion", true, true, 1, 1},
        {"smart motion", true, false, 1, 1},
        {"retrograde", true, false, 1, 1},
        {"retrograde", true, true, 0, 0}, //< The object id ends the walk.
        {"perimeter", true, false, 0, 0},
        {"enter area", true, false, 0, 0},
        {"leave area", true, false, 0, 0},
        {"intrusion", false, false, 0, 0},
        {"smart motion", false, false, 0, 0},
        {"retrograde", false, false, 0, 0},
    };

    for (const Case& c: cases)
    {
        const RuleCase& r = rule(c.rule);
        SCOPED_TRACE(std::string(c.rule) + (c.attributesOn ? " on" : " off")
            + (c.classTypesAfterState ? " after" : " before"));
        // Set for every case, also to false, because the value forced by the case before would
        // otherwise stay in place.
        nx::vms_server_plugins::analytics::test_support::overrideObjectAttributeSupport(
            c.attributesOn);
        auto builder = onChannel(r, 1);

        // The value 1 means active for all the rules, also for retrograde, where the state item is
        // the object id.
        const Item state{r.stateItem, "1"};
        const std::vector<Item> object{{"ClassTypes", "Human"}, {"Image", "/9j/4AAQ"}};
        Notification notification = own(r, "1");
        // Builds the two orders. With the flag off the data is ClassTypes, Image, state; with it
        // on it is state, ClassTypes, Image. Intrusion reads both items either way, while
        // retrograde stops at the state and in the second order gets neither. The explicit vector
        // gives both branches of the conditional the same type.
        notification.data = c.classTypesAfterState ? std::vector<Item>{state} : object;
        for (const Item& item: c.classTypesAfterState ? object : std::vector<Item>{state})
            notification.data.push_back(item);

        BestShots bestShots;
        const auto event = offer(*builder, notification, bestShots);
        ASSERT_NE(event, nullptr);
        EXPECT_TRUE(event->isActive());
        // Must stop the test on a wrong count, since attribute 0 is read next.
        ASSERT_EQ(event->attributeCount(), c.expectedAttributes);
        if (c.expectedAttributes > 0)
        {
            EXPECT_STREQ(event->attribute(0)->name(), "ObjectType");
            EXPECT_STREQ(event->attribute(0)->value(), "Human");
        }
        EXPECT_EQ(bestShots.size(), c.expectedBestShots);
    }
}

TEST_F(AreaBuilderNotification, logLines)
{
    // An optional lets emplace() drop the old capture and start an empty one in the same variable.
    // The lambda holds a reference to it, so it sees the newest capture, but it may be called only
    // after the first emplace().
    std::optional<LogCapture> capture;
    const auto logged = [&capture](const std::string& line) { return capture->has(line); };

    // These rules log the object id from the Key part of the message. That is separate from an
    // object id among the data items, which the next test covers.
    const std::vector<std::string> keyObjectIdLoggers{
        "intrusion", "enter area", "leave area", "retrograde"};
    for (const RuleCase& rule: allRules())
    {
        SCOPED_TRACE(rule.name);
        capture.emplace(); //< Only the lines of what follows.
        auto builder = onChannel(rule, 1);
        Notification notification = own(rule, "1");
        // The value 42 differs from the state value 1. For retrograde, whose state item is also
        // ObjectId, the line with 42 can therefore come only from the key.
        notification.key = {{"ObjectId", "42"}};
        BestShots bestShots;
        ASSERT_NE(offer(*builder, notification, bestShots), nullptr);

        const bool logsKey = std::count(
            keyObjectIdLoggers.begin(), keyObjectIdLoggers.end(), rule.name) > 0;
        EXPECT_EQ(logged(rule.logPrefix + "parse objectId:42"), logsKey);
        // The default source names channel 1 through a configuration token, and that form of token
        // is logged with its p_value. The line for a plain video source token, checked at the end
        // of the loop, has only the two channels.
        EXPECT_TRUE(logged(rule.logPrefix + "parseNotifyMessagePacket"
            " p_value:videosource_config_cam1 nChannelId:1 module.channelID:1"));
        EXPECT_EQ(logged(rule.logPrefix + "smartMotionSettingsBuilder::parseNotifyMessagePacket"),
            rule.name == std::string("smart motion"));
        EXPECT_EQ(logged(rule.logPrefix + "parse state:1"),
            rule.name == std::string("smart motion"));

        // An unknown topic and a missing one leave different lines, so a log tells the two apart.
        // The returned event is ignored here, as messagesOfEveryRule checks it.
        notification.topic = std::string("tns1:RuleEngine/Other/Topic");
        offer(*builder, notification, bestShots);
        EXPECT_TRUE(logged(rule.logPrefix + "parse Topic fail"));

        notification.topic.reset();
        offer(*builder, notification, bestShots);
        EXPECT_TRUE(logged(rule.logPrefix + "parseNotifyMessagePacket fail:Topic"));

        capture.emplace(); //< Only the lines of what follows.
        Notification otherChannel = own(rule, "1");
        otherChannel.source = {{"VideoSource", "videosource_cam2"}};
        EXPECT_EQ(offer(*builder, otherChannel, bestShots), nullptr);
        // The line shows both channels, 2 from the message and 1 from the agent, so a message
        // dropped for its channel can be recognised in the log.
        EXPECT_TRUE(logged(
            rule.logPrefix + "parseNotifyMessagePacket nChannelId:2 module.channelID:1"));
    }
}

TEST_F(AreaBuilderNotification, dataItemLogLines)
{
    std::optional<LogCapture> capture;
    const auto logged = [&capture](const std::string& line) { return capture->has(line); };

    struct Case
    {
        const char* rule;
        bool logsClassType;
        bool logsDataObjectId;
        bool logsTimeStamp;
    };
    // Logging an item does not mean that it ends up in the event: perimeter logs the class type,
    // yet the attribute test expects no attribute from it. The time stamp is logged by retrograde
    // alone.
    const std::vector<Case> cases{
        {"intrusion", true, true, false},
        {"perimeter", true, true, false},
        {"smart motion", true, true, false},
        // Only the state item is read.
        {"enter area", false, false, false},
        {"leave area", false, false, false},
        // The object id is the state item: it is logged and ends the walk.
        {"retrograde", true, true, true},
    };
    for (const Case& c: cases)
    {
        SCOPED_TRACE(c.rule);
        capture.emplace(); //< Only the lines of what follows.
        const RuleCase& r = rule(c.rule);
        auto builder = onChannel(r, 1);
        Notification notification = own(r, "1");
        // The state item comes last, so a rule that stops at its state has already passed the
        // other items. Retrograde finds its state in the first ObjectId and stops there, after
        // ClassTypes and TimeStamp, which is why it logs all three.
        notification.data = {{"ClassTypes", "Human"}, {"TimeStamp", "1715674865"},
            {"ObjectId", "1"}, {r.stateItem, "1"}};
        BestShots bestShots;
        EXPECT_NE(offer(*builder, notification, bestShots), nullptr);

        EXPECT_EQ(logged(r.logPrefix + "parse ClassType:Human"), c.logsClassType);
        EXPECT_EQ(logged(r.logPrefix + "parse objectId:1"), c.logsDataObjectId);
        EXPECT_EQ(logged(r.logPrefix + "parse timestamp:1715674865"), c.logsTimeStamp);
    }
}

} // namespace
} // namespace test::area_rules
