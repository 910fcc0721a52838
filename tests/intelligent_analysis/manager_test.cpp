// The intelligent event setting manager: the rules in their fixed order, the joining of their
// texts, the reduction of their results and the first rule that claims a notification.

#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <tinyxml2.h>

#include <nx/vms_server_plugins/analytics/common/utils.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/intelligent_event_manager.h>

#include <support/fake_camera.h>
#include <support/simulated_camera.h>

namespace {

namespace analytics = nx::vms_server_plugins::analytics;
using analytics::intelligent_analysis::intelligentEventSettingManager;
using test::FakeCamera;
using Values = std::map<std::string, std::string>;
using BestShots = std::vector<nx::sdk::Ptr<nx::sdk::analytics::IObjectTrackBestShotPacket>>;

// The order is part of the expectation: sectionsWithout() builds its lists from it, Perimeter must
// stay last because the last rule decides the integer results, and kBuilderPrefixes lists its
// entries in the same order. The size, 15, also serves as the expected number of requests, so a
// new rule needs an entry in both lists.
const std::vector<std::string> kRuleKeys = {"Intrusion", "LineCrossing", "DoubleLineCrossing",
    "MultiLoitering", "Retrograde", "PeopleCount", "EnterArea", "LeaveArea", "SmartMotion",
    "NoParking", "Fall", "Fight", "Running", "QueLen", "Perimeter"};

/** Log prefixes of the rule builders, in the manager's order. */
const std::vector<std::string> kBuilderPrefixes = {"[instrusion_setting_builder]",
    "[lineCrossing_setting_builder]", "[double_lineCrossing_setting_builder]",
    "[multi_loitering_setting_builder]", "[retrograde_setting_builder]",
    "[peopleCount_setting_builder]", "[enterarea_setting_builder]",
    "[leavearea_setting_builder]", "[smart_motion_setting_builder]",
    "[noparking_setting_builder]", "[fall_setting_builder]", "[fight_setting_builder]",
    "[running_setting_builder]", "[quelen_setting_builder]", "[periIntrus_setting_builder]"};

/** The section ids of every rule but the given one, in the manager's order. */
std::vector<std::string> sectionsWithout(const std::string& ruleKey)
{
    std::vector<std::string> sections;
    for (const auto& key: kRuleKeys)
    {
        // A key that matches no rule drops nothing, so a misspelt one yields all 15 sections.
        if (key != ruleKey)
            sections.push_back("intelligent." + key);
    }
    return sections;
}

// Reads one string member from each object of a joined text, keeping the order. The manager's
// texts are objects separated by commas without enclosing brackets, so brackets are added before
// parsing. An empty text becomes "[]" and gives an empty list; a comma left at the end makes the
// parser throw, which fails the test.
std::vector<std::string> jsonValues(const std::string& joined, const std::string& key)
{
    std::vector<std::string> values;
    for (const auto& item: nlohmann::json::parse("[" + joined + "]"))
        values.push_back(item.value(key, ""));
    return values;
}

class IntelligentManager: public ::testing::Test
{
protected:
    void SetUp() override
    {
        analytics::test_support::resetDigestChallengeCache();
        test::playVeltrixCamera(camera);
    }

    /** A manager that knows the camera and has read it, as a device agent's does. */
    static std::unique_ptr<intelligentEventSettingManager> attachedManager(FakeCamera& camera)
    {
        // The abilities are requested before the settings, and any refusal must be arranged on the
        // camera before this call to be noticed here. Results and error text are dropped because
        // some tests refuse rules on purpose.
        auto manager = managerOf(camera);
        std::string err;
        manager->postGetAbilityReqCommand(err);
        manager->postGetReqCommand(err);
        // Forgets the requests of the two reads, so that a later count starts from zero.
        camera.clearRequests();
        return manager;
    }

    // Gives the manager the address and login but requests neither abilities nor settings, which
    // lets a test observe the very first read itself.
    static std::unique_ptr<intelligentEventSettingManager> managerOf(const FakeCamera& camera)
    {
        auto manager = std::make_unique<intelligentEventSettingManager>();
        analytics::DeviceParam deviceParam;
        deviceParam.channel = 1;
        deviceParam.port = camera.httpPort();
        deviceParam.host = camera.host();
        deviceParam.login = camera.login();
        deviceParam.password = camera.password();
        manager->setDeviceInfo(deviceParam);
        return manager;
    }

    // Acts on the fixture's camera and affects reading: the rule's parameter group is answered
    // with an error text. Refused writes are arranged with refuseSet() instead.
    void refuseParameterGroup(const std::string& ruleKey)
    {
        camera.setAnswer(
            FakeCamera::kParamCgi, test::simulatedRule(ruleKey).paramType, "Error,return=-1");
    }

    FakeCamera camera;
};

TEST_F(IntelligentManager, ManagerWithoutCameraOffersEveryRuleInOrder)
{
    const intelligentEventSettingManager manager;

    std::vector<std::string> switches;
    std::vector<std::string> sections;
    std::vector<std::string> eventTypes;
    for (const auto& rule: test::simulatedRules())
    {
        sections.push_back("intelligent." + rule.key);
        eventTypes.push_back(rule.eventTypeId);
        // The area people limit rule's switch is spelt with a capital L, unlike its event type.
        const std::string name = rule.key == "QueLen"
            ? "queLen"
            : rule.eventTypeId.substr(rule.eventTypeId.find('.') + 1);
        // For "intelligent.intrusion" the dot is at index 11, so the name starts at index 12 and
        // the switch is "event.intrusion.enable".
        switches.push_back("event." + name + ".enable");
    }
    EXPECT_EQ(jsonValues(manager.getSupportModel(), "name"), switches);
    EXPECT_EQ(jsonValues(manager.getDefaultModel(), "name"), sections);
    EXPECT_EQ(jsonValues(manager.buildEventSupport(), "eventTypeId"), eventTypes);
}

// Covers the places where joining can go wrong: nothing left to join, the last rule missing so
// that QueLen's comma becomes the final one, and the first rule missing.
TEST_F(IntelligentManager, JoinedTextsLoseOnlyTheLastCommaOfTheRulesLeft)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> refused;
        std::vector<std::string> sections; //< Expected, in order.
    };
    const Case cases[] = {
        {"every rule refused", kRuleKeys, {}},
        {"last rule refused", {"Perimeter"}, sectionsWithout("Perimeter")},
        {"first rule refused", {"Intrusion"}, sectionsWithout("Intrusion")},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        test::playVeltrixCamera(camera);
        // The cases share one camera, so the fifteen refusals of the first case have to go before
        // the second sets its single one. Removing them after the next loop would also drop the
        // refusals of the current case.
        for (const auto& key: kRuleKeys)
            camera.removeAnswer(FakeCamera::kParamCgi, test::simulatedRule(key).paramType);
        for (const auto& key: c.refused)
            refuseParameterGroup(key);
        const auto manager = attachedManager(camera);

        const std::string texts[] = {
            manager->getSupportModel(), manager->getDefaultModel(), manager->buildEventSupport()};
        for (const auto& text: texts)
        {
            // Must come before the check of the last character, since back() on an empty string is
            // undefined.
            if (c.sections.empty())
            {
                EXPECT_EQ(text, "");
                continue;
            }
            // The blanks after the removed comma stay.
            EXPECT_EQ(text.back(), '\n');
            // Parsing proves that no comma is left at the end, and the size is 14 when one of the
            // 15 rules is refused.
            EXPECT_EQ(nlohmann::json::parse("[" + text + "]").size(), c.sections.size());
        }
        EXPECT_EQ(jsonValues(manager->getDefaultModel(), "name"), c.sections);
    }
}

// A refusal by a middle rule still returns 0, so the result alone doesn't tell whether the writes
// succeeded; the error text and the map do. Texts are joined without a separator in rule order,
// EnterArea before SmartMotion, while the map holds just the refusing rules under their section
// ids.
TEST_F(IntelligentManager, IntResultIsTheLastRulesAndErrorsFollowOneAnother)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> refusedSets;
        int result;
        std::string err;
        Values ruleErrors;
    };
    const Case cases[] = {
        {"every write taken", {}, 0, "", {}},
        {"middle rules refuse", {"EnterArea", "SmartMotion"}, 0,
            "SetEnterAreaParam:Error,return=-1SetSmartMotionParam:Error,return=-1",
            {{"intelligent.EnterArea", "SetEnterAreaParam:Error,return=-1"},
                {"intelligent.SmartMotion", "SetSmartMotionParam:Error,return=-1"}}},
        {"last rule refuses", {"Perimeter"}, -1, "SetPerimeterParam:Error,return=-1",
            {{"intelligent.Perimeter", "SetPerimeterParam:Error,return=-1"}}},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        // Hides the fixture's camera, so the digest reset and the simulated answers are repeated
        // for this one.
        FakeCamera camera; //< Refusals last as long as the camera.
        analytics::test_support::resetDigestChallengeCache();
        test::playVeltrixCamera(camera);
        const auto manager = attachedManager(camera);
        Values values;
        manager->updateCurrentSetting(values);
        for (const auto& key: c.refusedSets)
            camera.refuseSet(FakeCamera::kParamCgi, test::simulatedRule(key).paramType);

        std::string err;
        Values ruleErrors;
        EXPECT_EQ(manager->applyCurrentSetting(values, err, ruleErrors), c.result);
        EXPECT_EQ(err, c.err);
        EXPECT_EQ(ruleErrors, c.ruleErrors);
        // One request per rule even when some refuse, so a refusal doesn't stop the rules after
        // it. updateCurrentSetting() ran after the requests were cleared and must therefore send
        // none.
        EXPECT_EQ(camera.requests().size(), kRuleKeys.size());
    }
}

TEST_F(IntelligentManager, ReadResultIsTheLastRulesAndRefusedRulesAreNotAskedAgain)
{
    refuseParameterGroup("EnterArea");
    refuseParameterGroup("SmartMotion");
    // Not attachedManager(), which would already have done the first read and used up the refusals
    // under test.
    const auto manager = managerOf(camera);

    std::string err;
    EXPECT_EQ(manager->postGetReqCommand(err), 0);
    EXPECT_EQ(err, "GetEnterAreaParam:Error,return=-1GetSmartMotionParam:Error,return=-1");

    camera.clearRequests();
    // Cleared so that the empty text expected below can't be confused with leftovers of the first
    // read.
    err.clear();
    EXPECT_EQ(manager->postGetReqCommand(err), 0);
    EXPECT_EQ(err, "");
    // 15 rules less the two refused ones leave 13 requests.
    EXPECT_EQ(camera.requests().size(), kRuleKeys.size() - 2);
}

// Shows the order of asking through the log: a builder that declines a topic logs "parse Topic
// fail", so the prefixes found name the rules asked before one claimed the notification.
TEST_F(IntelligentManager, FirstRuleThatClaimsANotificationMakesTheEvent)
{
    struct Case
    {
        const char* name;
        std::string topic; //< Empty: no notification element at all.
        std::string typeId; //< Empty: no event.
        std::set<std::string> askedBuilders; //< Log prefixes of the builders that said no.
    };
    const std::set<std::string> all(kBuilderPrefixes.begin(), kBuilderPrefixes.end());
    const std::set<std::string> allButLast(kBuilderPrefixes.begin(), kBuilderPrefixes.end() - 1);
    const Case cases[] = {
        {"first rule", "tns1:RuleEngine/FieldDetector/ObjectsInside", "intelligent.intrusion", {}},
        {"last rule", "tns1:RuleEngine/PeriFieldDetector/ObjectsAccess", "intelligent.perimeter",
            allButLast},
        {"nobody's topic", "tns1:RuleEngine/MotionRegionDetector/Motion", "", all},
        {"no element", "", "", {}},
    };
    const auto manager = attachedManager(camera);
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        test::Notification notification;
        notification.topic = c.topic;
        // Both items are present in each notification, so the topic alone decides which rule
        // claims it.
        notification.data = {{"IsInside", "true"}, {"IsObjectsAccess", "true"}};
        tinyxml2::XMLDocument document;
        ASSERT_EQ(document.Parse(test::notificationXml(notification).c_str()), tinyxml2::XML_SUCCESS);
        // The element belongs to the document, which has to outlive the parse call below.
        tinyxml2::XMLElement* element = c.topic.empty() ? nullptr : analytics::xml_sub_element(
            analytics::xml_sub_element(document.FirstChildElement("MetadataStream"), "Event"),
            "NotificationMessage");

        // Created per case, right before the call, so lines from attaching or from earlier cases
        // don't count.
        const test::LogCapture log;
        BestShots bestShots;
        const auto event = manager->parseNotifyMessagePacket(element, bestShots);

        EXPECT_EQ(event ? std::string(event->typeId()) : std::string(), c.typeId);
        EXPECT_TRUE(bestShots.empty());
        std::set<std::string> asked;
        for (const auto& line: log.lines())
        {
            // Keeps the text up to and including the first ']', such as "[fall_setting_builder]".
            // A line without one gives an empty string, which matches no prefix and fails the
            // comparison.
            if (line.find("parse Topic fail") != std::string::npos)
                asked.insert(line.substr(0, line.find(']') + 1));
        }
        EXPECT_EQ(asked, c.askedBuilders);
    }
}

} // namespace
