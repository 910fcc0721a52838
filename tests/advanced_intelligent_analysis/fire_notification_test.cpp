// Notifications to events for the three fire and smoke rules: the topics, the report
// switches, the supported flag, the channel, and which Data items each rule reads.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <support/log_capture.h>
#include <support/simulated_fire_camera.h>

#include "fire_builder_cases.h"

namespace test::fire_rules {
namespace {

using Items = std::vector<std::pair<std::string, std::string>>;

Notification notificationOf(const std::string& key, const Items& data)
{
    Notification notification = ruleNotification(simulatedFireRule(key), /*active*/ true);
    notification.data = data;
    return notification;
}

TEST(FireNotification, eventsFromNotifications)
{
    enum class Gate { open, reportOff, unsupported };
    struct Case
    {
        const char* name;
        std::string builderKey;
        Notification notification;
        Gate gate = Gate::open;
        std::string caption = {}; //< Empty: no event.
        bool active = false;
    };

    Notification otherChannel = notificationOf("SmokeFlame", {{"State", "true"}});
    otherChannel.sourceValue = "videosource_config_cam2";
    Notification initialized = notificationOf("FireSpot", {{"State", "1"}});
    initialized.operation = "Initialized";
    Notification unprefixed = notificationOf("Smoker", {{"State", "true"}});
    unprefixed.prefixed = false;
    Notification plainSource = notificationOf("SmokeFlame", {{"State", "true"}});
    plainSource.sourceName = "VideoSource";
    plainSource.sourceValue = "videosource_cam1";

    const std::vector<Case> cases{
        {"smoker started", "Smoker", notificationOf("Smoker", {{"State", "true"}}), Gate::open,
            "Smoker:STARTED", true},
        {"smoker finished", "Smoker", notificationOf("Smoker", {{"State", "false"}}),
            Gate::open, "Smoker:FINISHED", false},
        {"smoke and flame started", "SmokeFlame",
            notificationOf("SmokeFlame", {{"State", "true"}}), Gate::open,
            "SmokeFlame:STARTED", true},
        {"smoke and flame '1'", "SmokeFlame", notificationOf("SmokeFlame", {{"State", "1"}}),
            Gate::open, "SmokeFlame:STARTED", true},
        {"smoke and flame 'TRUE'", "SmokeFlame",
            notificationOf("SmokeFlame", {{"State", "TRUE"}}), Gate::open,
            "SmokeFlame:STARTED", true},
        {"smoke and flame 'yes' is not on", "SmokeFlame",
            notificationOf("SmokeFlame", {{"State", "yes"}}), Gate::open,
            "SmokeFlame:FINISHED", false},
        {"fire spot started", "FireSpot", notificationOf("FireSpot", {{"State", "1"}}),
            Gate::open, "FireSpot:STARTED", true},
        {"fire spot finished", "FireSpot", notificationOf("FireSpot", {{"State", "0"}}),
            Gate::open, "FireSpot:FINISHED", false},
        {"another rule's topic", "Smoker", notificationOf("SmokeFlame", {{"State", "true"}})},
        {"fire spot topic to smoke and flame", "SmokeFlame",
            notificationOf("FireSpot", {{"State", "true"}})},
        {"smoker report switch off", "Smoker", notificationOf("Smoker", {{"State", "true"}}),
            Gate::reportOff},
        {"smoke and flame report switch off", "SmokeFlame",
            notificationOf("SmokeFlame", {{"State", "true"}}), Gate::reportOff},
        {"fire spot not supported", "FireSpot", notificationOf("FireSpot", {{"State", "1"}}),
            Gate::unsupported},
        {"smoker reads only its first item", "Smoker",
            notificationOf("Smoker", {{"Rule", "r1"}, {"State", "true"}})},
        {"fire spot reads only its first item", "FireSpot",
            notificationOf("FireSpot", {{"ObjectId", "3"}, {"State", "1"}})},
        {"smoke and flame reads every item", "SmokeFlame",
            notificationOf("SmokeFlame", {{"ObjectId", "3"}, {"State", "true"}}), Gate::open,
            "SmokeFlame:STARTED", true},
        {"no State item: no event", "SmokeFlame",
            notificationOf("SmokeFlame", {{"ClassTypes", "Fire"}})},
        {"no Data item at all: no event", "FireSpot", notificationOf("FireSpot", {})},
        {"another channel", "SmokeFlame", otherChannel},
        {"any message operation", "FireSpot", initialized, Gate::open, "FireSpot:STARTED", true},
        {"names without prefixes", "Smoker", unprefixed, Gate::open, "Smoker:STARTED", true},
        {"VideoSource token", "SmokeFlame", plainSource, Gate::open, "SmokeFlame:STARTED", true},
    };

    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        const FireCase& rule = fireRule(c.builderKey);
        FireCamera camera;
        auto builder = camera.attach(rule);
        std::string err;
        if (c.gate == Gate::reportOff)
        {
            Values values{{rule.reportSwitch, "false"}};
            builder->applyCurrentSetting(values, err);
        }
        if (c.gate == Gate::unsupported)
        {
            camera.camera.setAnswer(FakeCamera::kParamCgi, rule.paramType, "Error,return=-1");
            builder->postGetReqCommand(err);
        }

        const auto event = offer(*builder, notificationXml(c.notification));
        if (c.caption.empty())
        {
            EXPECT_FALSE(event);
            continue;
        }
        ASSERT_TRUE(event);
        EXPECT_EQ(std::string(event->typeId()), rule.eventType);
        EXPECT_EQ(std::string(event->caption()), c.caption);
        EXPECT_EQ(std::string(event->description()), "");
        EXPECT_EQ(std::string(event->key()), "");
        EXPECT_EQ(event->isActive(), c.active);
    }
}

TEST(FireNotification, logLines)
{
    FireCamera camera;
    auto smoker = camera.attach(fireRule("Smoker"));
    auto smokeFlame = camera.attach(fireRule("SmokeFlame"));
    const LogCapture log;

    offer(*smoker, notificationXml(notificationOf("SmokeFlame", {{"State", "true"}})));
    offer(*smokeFlame, notificationXml(notificationOf("SmokeFlame", {{"State", "true"}})));

    EXPECT_TRUE(log.has("[smoker_setting_builder] Smoking parseNotifyMessagePacket"));
    EXPECT_TRUE(log.has("[smoker_setting_builder] parse Topic fail"));
    EXPECT_TRUE(log.has("[smoke_flame_setting_builder] parse state:true"));
    EXPECT_TRUE(log.has("[smoke_flame_setting_builder] parseNotifyMessagePacket "
        "p_value:videosource_config_cam1 nChannelId:1 module.channelID:1"));
    EXPECT_FALSE(log.contains("parse objectId"));
}

} // namespace
} // namespace test::fire_rules
