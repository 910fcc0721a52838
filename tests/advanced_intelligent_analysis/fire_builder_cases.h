// The three fire and smoke rules as the tests see them, one builder attached to the fake
// camera, and notifications offered to a builder.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include <nx/vms_server_plugins/analytics/advanced_intelligent_analysis/fire_spot_setting_builder.h>
#include <nx/vms_server_plugins/analytics/advanced_intelligent_analysis/smoke_flame_setting_builder.h>
#include <nx/vms_server_plugins/analytics/advanced_intelligent_analysis/smoker_setting_builder.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>

#include <support/fake_camera.h>
#include <support/simulated_camera.h>

namespace test::fire_rules {

namespace fire = nx::vms_server_plugins::analytics::advanced_intelligent_analysis;
using nx::vms_server_plugins::analytics::DeviceParam;
using nx::vms_server_plugins::analytics::AreaRuleBuilder;
using nx::vms_server_plugins::analytics::BestShots;
using Values = std::map<std::string, std::string>;

// One rule together with the texts the tests expect from its builder, so that one test body can
// run over all three rules. fireRules() fills it by position and nearly all members are strings,
// so a member moved or inserted here still compiles while the texts land in the wrong places.
struct FireCase
{
    const char* name;
    // A factory and not a finished builder: each call gives a fresh one, so no state passes from
    // one test to the next.
    std::unique_ptr<AreaRuleBuilder> (*make)();
    // Setting ids start with it: "Smoker" gives "Smoker.enable".
    std::string key;
    std::string displayName;
    std::string eventType;
    std::string reportSwitch;
    std::string abilityType;
    std::string paramType;
    // The three labels stand directly before the camera's answer in error texts, as in
    // "GetSmokeParam:Error,return=-1".
    std::string abilityLabel;
    std::string paramLabel;
    std::string setLabel;
    std::string topic;
    std::string defaultColor;
    std::string figureSuffix; //< ".polygon" or ".box"
    std::string logPrefix;
    std::string className;
};

// Returns the common base pointer whatever the builder type, so that the address of each instance
// fits FireCase::make.
template<typename Builder>
std::unique_ptr<AreaRuleBuilder> make()
{
    return std::make_unique<Builder>();
}

// Built once, on the first call, and kept until the program ends, so the references handed out by
// fireRule() stay valid.
inline const std::vector<FireCase>& fireRules()
{
    static const std::vector<FireCase> rules{
        {"smoker", &make<fire::smokerSettingsBuilder>, "Smoker", "Smoker Detection",
            "advancedIntelligent.smoker", "event.smoker.enable", "smokeParamAbility",
            "smokeParam", "GetConverseAbility:", "GetSmokeParam:", "SetPerimeterParam:",
            "tns1:RuleEngine/SmokingDetector/IsSmoking", "#7c4dff", ".polygon",
            "[smoker_setting_builder] ", "smokerSettingsBuilder"},
        {"smoke and flame", &make<fire::smokeFlameSettingsBuilder>, "SmokeFlame",
            "Smoke And Flame Detection", "advancedIntelligent.flameSmoke",
            "event.smokeFlame.enable", "fireSmokeParamAbility", "fireSmokeParam",
            "GetFireSmokeParamAbility:", "GetFireSmokeParam:", "SetFireSmokeParam:",
            "tns1:RuleEngine/FireSmokeDetector/IsFireSmoke", "#b2ff59", ".polygon",
            "[smoke_flame_setting_builder] ", "smokeFlameSettingsBuilder"},
        {"fire spot", &make<fire::fireSpotSettingsBuilder>, "FireSpot", "Fire Spot Detection",
            "advancedIntelligent.fireSpot", "event.fireSpot.enable", "smallFireParamAbility",
            "smallFireParam", "GetSmallFireParamAbility:", "GetSmallFireParam:",
            "SetSmallFireParam:", "tns1:RuleEngine/SmallFireDetector/IsSmallFire", "#ff4081",
            ".box", "[fire_spot_setting_builder] ", "fireSpotSettingsBuilder"},
    };
    return rules;
}

// Finds a rule by its setting key. A key that is not in the list gives the first rule, Smoker, and
// no error.
inline const FireCase& fireRule(const std::string& key)
{
    for (const auto& rule: fireRules())
    {
        if (rule.key == key)
            return rule;
    }
    return fireRules().front();
}

/** A rule as a camera keeps it with nothing set: every switch off, no figure, no schedule. */
inline ParamList quietRecord(const FireCase& rule)
{
    ParamList record{{"enableFlag", "0"}, {"alarmInterval", "1"}, {"sensitivity", "1"},
        {"alarmOut", "0"}, {"alarmOut2", "0"}, {"alarmRecord", "0"}, {"alarmSMTP", "0"},
        {"alarmFTP", "0"}, {"alarmSound", "0"}, {"alarmLED", "0"}};
    // The box rule has one region that is always there and counts the boxes inside it, so its
    // empty form is one region with 0 boxes. The polygon rules count the regions themselves, and
    // empty is a region count of 0.
    const ParamList figures = rule.figureSuffix == ".box"
        ? ParamList{{"regionCount", "1"}, {"regionBegin", "1"},
            {"motionDetectionAreaCount", "0"}, {"regionEnd", "1"}}
        : ParamList{{"regionCount", "0"}};
    record.insert(record.end(), figures.begin(), figures.end());
    record.emplace_back("weekDayCount", "0");
    return record;
}

/** The fake camera and the builders attached to it, each with its own connection copy. */
struct FireCamera
{
    FireCamera()
    {
        // The reset is not tied to this object; done for each new camera, it keeps a test's
        // request list from depending on the tests run before it.
        nx::vms_server_plugins::analytics::test_support::resetDigestChallengeCache();
        camera.setAuthenticationEnabled(false);
    }

    // Hands the builder the connection data and channel but reads no parameters; attachRead() is
    // for tests that need the rule's camera values. The channel appears as "cameraID=" in the
    // requests.
    std::unique_ptr<AreaRuleBuilder> attach(const FireCase& rule, int channel = 1) const
    {
        auto builder = rule.make();
        DeviceParam param;
        param.channel = channel;
        param.port = camera.httpPort();
        param.host = camera.host();
        param.login = camera.login();
        param.password = camera.password();
        builder->setDeviceInfo(param);
        return builder;
    }

    void setAbility(const FireCase& rule, ParamList ability)
    {
        camera.setParams(FakeCamera::kParamCgi, rule.abilityType, std::move(ability));
    }

    void setParams(const FireCase& rule, ParamList params)
    {
        camera.setParams(FakeCamera::kParamCgi, rule.paramType, std::move(params));
    }

    /** A builder that has read `record` from the camera; the requests so far are forgotten. */
    std::unique_ptr<AreaRuleBuilder> attachRead(const FireCase& rule, ParamList record)
    {
        // The record has to be in place before the query below, which reads it.
        setParams(rule, std::move(record));
        auto builder = attach(rule);
        std::string err;
        // The result and the error text are dropped here: a test that cares about the reading
        // itself calls attach() and checks the query on its own.
        builder->postGetReqCommand(err);
        takeTargets();
        return builder;
    }

    /** The set commands the camera got since the last call, whole; then forgotten. */
    std::vector<std::string> takeTargets()
    {
        // Queries are in this list as well as set commands, so a test that expects one set command
        // has to empty it after its queries.
        auto targets = camera.requestTargets();
        camera.clearRequests();
        return targets;
    }

    FakeCamera camera;
};

/** The builder's event for the notification document, or null. */
inline nx::sdk::Ptr<nx::sdk::analytics::EventMetadata> offer(
    AreaRuleBuilder& builder, const std::string& xml)
{
    // The document owns its elements, so the message pointer is good only inside this function,
    // and the builder is called before it returns.
    tinyxml2::XMLDocument document;
    document.Parse(xml.c_str(), xml.size());
    // Steps from the root to "Event" and from there to "NotificationMessage".
    tinyxml2::XMLElement* message = nx::vms_server_plugins::analytics::xml_sub_element(
        nx::vms_server_plugins::analytics::xml_sub_element(document.RootElement(), "Event"),
        "NotificationMessage");
    BestShots bestShots;
    return builder.parseNotifyMessagePacket(message, bestShots);
}

} // namespace test::fire_rules
