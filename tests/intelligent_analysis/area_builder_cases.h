// The six polygon rules with a target-type filter as the tests see them, the fake camera they
// talk to and notification messages built with tinyxml2.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <optional>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include <nx/vms_server_plugins/analytics/common/intelligent_event_setting.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/enterarea_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/instrusion_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/leavearea_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/periIntrus_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/retrograde_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/smart_motion_setting_builder.h>

#include "support/fake_camera.h"

namespace test::area_rules {

using nx::vms_server_plugins::analytics::DeviceParam;
using nx::vms_server_plugins::analytics::AreaRuleBuilder;
using nx::vms_server_plugins::analytics::BestShots;
using Values = std::map<std::string, std::string>;

// One row of expectations per rule, so a test can loop over the rules and take whatever differs
// between them from here. The rows are filled by position and most neighbouring members are
// strings, so reordering members without reordering the rows still compiles but shifts the
// meaning.
struct RuleCase
{
    const char* name;
    // Plain function pointer to an instance of the make() template below; each call gives a fresh
    // builder that the caller owns.
    std::unique_ptr<AreaRuleBuilder> (*make)();
    // Prefix of the setting ids and figure labels: "Intrusion" leads to "Intrusion.enable",
    // "Intrusion.polygon1.figure" and the label "Intrusion#1#".
    std::string key;
    std::string displayName;
    std::string eventType;
    // A complete id that is not built from `key`; the host values carry it next to key +
    // ".enable".
    std::string reportSwitch;
    std::string abilityType;
    // The `type=` value of both the get and the set request, while abilityType serves the
    // capability query alone.
    std::string paramType;
    // Text put before the camera's answer in an error, as in
    // "GetPerimeterAbility:Error,return=-1". Intrusion and perimeter share their labels, so a
    // label alone does not tell the rule.
    std::string abilityLabel;
    std::string paramLabel;
    std::string setLabel;
    std::string topic;
    std::string stateItem;
    // Colour reported for a polygon that came without one, either from the camera or from a host
    // figure that has no "color".
    std::string defaultColor;
    // Ends with a space, because className or the method name is appended to it directly.
    std::string logPrefix;
    std::string className;
    // False for retrograde alone: its set command has no "sensitivity" and its reported values
    // must not contain one.
    bool sensitivity;
    // True for perimeter alone, the one rule whose set command ends its switches with "alarmSnap".
    bool snapshot;
    // Whether applyCurrentSetting logs each host key and value; the log test also checks that the
    // line is absent where this is false.
    bool logsHostValues;
};

// Returning the base pointer gives every instance the same signature, which is what lets builders
// of different classes share the `make` member of RuleCase.
template<typename Builder>
std::unique_ptr<AreaRuleBuilder> make()
{
    return std::make_unique<Builder>();
}

// The table is a local static of an inline function, so it is built on first use and references
// into it stay valid until the program ends. Intrusion has to stay first: tests that need a single
// rule take front(), and one of them relies on that rule having a sensitivity.
inline const std::vector<RuleCase>& allRules()
{
    namespace ia = nx::vms_server_plugins::analytics::intelligent_analysis;
    static const std::vector<RuleCase> rules{
        {"intrusion", &make<ia::InstrusionSettingsBuilder>, "Intrusion", "Instrusion",
            "intelligent.intrusion", "event.intrusion.enable", "perimeterAbility", "perimeterParam",
            "GetPerimeterAbility:", "GetPerimeterParam:", "SetPerimeterParam:",
            "tns1:RuleEngine/FieldDetector/ObjectsInside", "IsInside", "#e040fb",
            "[instrusion_setting_builder] ", "InstrusionSettingsBuilder",
            /*sensitivity*/ true, /*snapshot*/ false, /*logsHostValues*/ true},
        {"perimeter", &make<ia::periIntrusSettingsBuilder>, "Perimeter", "Perimeter Detect",
            "intelligent.perimeter", "event.perimeter.enable", "periIntrusDetectParamAbility",
            "periIntrusDetectParam", "GetPerimeterAbility:", "GetPerimeterParam:",
            "SetPerimeterParam:", "tns1:RuleEngine/PeriFieldDetector/ObjectsAccess",
            "IsObjectsAccess", "#e040fb", "[periIntrus_setting_builder] ",
            "periIntrusSettingsBuilder", true, true, true},
        {"enter area", &make<ia::enterAreaSettingsBuilder>, "EnterArea", "Enter Area",
            "intelligent.enterArea", "event.enterArea.enable", "enterAreaAbility", "enterAreaParam",
            "GetEnterAreaAbility:", "GetEnterAreaParam:", "SetEnterAreaParam:",
            "tns1:RuleEngine/EnterArea/ObjectsInside", "IsInside", "#536dfe",
            "[enterarea_setting_builder] ", "enterAreaSettingsBuilder", true, false, false},
        {"leave area", &make<ia::leaveAreaSettingsBuilder>, "LeaveArea", "Leave Area",
            "intelligent.leaveArea", "event.leaveArea.enable", "leaveAreaAbility", "leaveAreaParam",
            "GetLeaveAreaAbility:", "GetLeaveAreaParam:", "SetLeaveAreaParam:",
            "tns1:RuleEngine/LeaveArea/ObjectsOutside", "IsOutSide", "#536dfe",
            "[leavearea_setting_builder] ", "leaveAreaSettingsBuilder", true, false, false},
        {"smart motion", &make<ia::smartMotionSettingsBuilder>, "SmartMotion", "Smart Motion",
            "intelligent.smartMotion", "event.smartMotion.enable", "smartMotionAbility",
            "smartMotionParam", "GetSmartMotionAbility:", "GetSmartMotionParam:",
            "SetSmartMotionParam:", "tns1:RuleEngine/SmartMotionDetector/Motion", "State",
            "#536dfe", "[smart_motion_setting_builder] ", "smartMotionSettingsBuilder",
            true, false, false},
        {"retrograde", &make<ia::retrogradeSettingsBuilder>, "Retrograde", "Retrograde",
            "intelligent.retrograde", "event.retrograde.enable", "converseAbility",
            "converseParam", "GetConverseAbility:", "GetConverseParam:", "SetPerimeterParam:",
            "tns1:RuleEngine/DeclarativeMotionDetector/MotionMatched", "ObjectId", "#e040fb",
            "[retrograde_setting_builder] ", "retrogradeSettingsBuilder", false, false, false},
    };
    return rules;
}

// Finds a row by its `name`, such as "enter area", not by its `key`.
inline const RuleCase& rule(const std::string& name)
{
    for (const RuleCase& rule: allRules())
    {
        // One side is a std::string, so this compares text and not pointers.
        if (rule.name == name)
            return rule;
    }
    // A mistyped name fails the test here, as there is no row a reference could be returned to.
    throw std::logic_error("no rule " + name);
}

/** A rule as a camera keeps it with nothing set: every switch off, no region, no schedule. */
inline ParamList quietRecord(const RuleCase& rule)
{
    // Every field the rule has must be listed, since a builder that has read this record is
    // expected to write each of them back. ParamList keeps order and allows repeated keys, which
    // the point lists of other records need.
    ParamList record{{"enableFlag", "0"}, {"alarmInterval", "1"}};
    if (rule.sensitivity)
        record.emplace_back("sensitivity", "1");
    record.insert(record.end(), {{"targetTypeEnable", "0"}, {"targetType", "0"},
        {"alarmOut", "0"}, {"alarmOut2", "0"}, {"alarmRecord", "0"}, {"alarmSMTP", "0"},
        {"alarmFTP", "0"}, {"alarmSound", "0"}, {"alarmLED", "0"}});
    if (rule.snapshot)
        record.emplace_back("alarmSnap", "0");
    record.insert(record.end(), {{"regionCount", "0"}, {"weekDayCount", "0"}});
    return record;
}

/** A camera that answers without authentication, so each exchange is exactly one request. */
class RuleCamera
{
public:
    RuleCamera()
    {
        // The reset takes no object, so the cache is shared by all tests in the process; clearing
        // it keeps a challenge from an earlier camera out of this one's exchanges.
        nx::vms_server_plugins::analytics::test_support::resetDigestChallengeCache();
        camera.setAuthenticationEnabled(false);
    }

    // `channel` ends up as "cameraID=" in the requests. Host and port are taken from the running
    // fake camera, so the result fits this RuleCamera only.
    DeviceParam device(int channel = 1) const
    {
        DeviceParam param;
        param.isHttps = false;
        param.channel = channel;
        param.port = camera.httpPort();
        param.host = camera.host();
        param.login = camera.login();
        param.password = camera.password();
        return param;
    }

    /** A builder attached to this camera that has asked it nothing yet. */
    std::unique_ptr<AreaRuleBuilder> attach(const RuleCase& rule, int channel = 1) const
    {
        auto builder = rule.make();
        // Must come before any request, as it tells the builder where the camera is.
        builder->setDeviceInfo(device(channel));
        return builder;
    }

    // Makes the rule's parameter group known to the camera; a group that was never set is answered
    // with 404.
    void setParams(const RuleCase& rule, ParamList params)
    {
        camera.setParams(FakeCamera::kParamCgi, rule.paramType, std::move(params));
    }

    /** A builder that has read `record` from this camera; the requests so far are forgotten. */
    std::unique_ptr<AreaRuleBuilder> attachRead(const RuleCase& rule, ParamList record)
    {
        // The record has to be in place before the read below.
        setParams(rule, std::move(record));
        auto builder = attach(rule);
        // The error is dropped, so a failed read does not show here; a test that depends on the
        // reading asserts holdsCameraValues() itself.
        std::string err;
        builder->postGetReqCommand(err);
        camera.clearRequests();
        return builder;
    }

    // Independent of the parameters: attachRead() never asks for the ability, so a test that sets
    // one sends that query itself.
    void setAbility(const RuleCase& rule, ParamList params)
    {
        camera.setParams(FakeCamera::kParamCgi, rule.abilityType, std::move(params));
    }

    FakeCamera camera;
};

/** One SimpleItem; an absent attribute is left out. */
struct Item
{
    std::optional<std::string> name;
    std::optional<std::string> value;
};

/** A notification message as the camera sends it; names carry `prefix`. */
struct Notification
{
    // Includes the colon; an empty string gives element names without a prefix.
    std::string prefix = "tt:";
    std::optional<std::string> topic;
    // With std::nullopt the PropertyOperation attribute is left out.
    std::optional<std::string> operation = std::string("Changed");
    std::vector<Item> source{{"VideoSourceConfigurationToken", "videosource_config_cam1"}};
    std::vector<Item> key;
    std::vector<Item> data;
};

/** Builds the NotificationMessage element in `document` and returns it. */
inline tinyxml2::XMLElement* build(tinyxml2::XMLDocument& document, const Notification& n)
{
    // A new element belongs to the document but is not in the tree until it is inserted. The
    // parent is an XMLNode so that the document itself can take the root.
    const auto element =
        [&](tinyxml2::XMLNode* parent, const std::string& name)
        {
            tinyxml2::XMLElement* child = document.NewElement((n.prefix + name).c_str());
            parent->InsertEndChild(child);
            return child;
        };
    const auto items =
        [&](tinyxml2::XMLElement* parent, const std::vector<Item>& list)
        {
            for (const Item& item: list)
            {
                tinyxml2::XMLElement* simpleItem = element(parent, "SimpleItem");
                if (item.name)
                    simpleItem->SetAttribute("Name", item.name->c_str());
                if (item.value)
                    simpleItem->SetAttribute("Value", item.value->c_str());
            }
        };

    // With the default prefix the tree is tt:NotificationMessage, holding tt:Topic and
    // tt:Message/tt:Message, with the three item lists in the inner message. The document owns it
    // all, so the returned pointer must not outlive the document.
    tinyxml2::XMLElement* root = element(&document, "NotificationMessage");
    if (n.topic)
        element(root, "Topic")->SetText(n.topic->c_str());
    tinyxml2::XMLElement* message = element(element(root, "Message"), "Message");
    if (n.operation)
        message->SetAttribute("PropertyOperation", n.operation->c_str());
    // The three containers are written even when their lists are empty.
    items(element(message, "Source"), n.source);
    items(element(message, "Key"), n.key);
    items(element(message, "Data"), n.data);
    return root;
}

} // namespace test::area_rules
