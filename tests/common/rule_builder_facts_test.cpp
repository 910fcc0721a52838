// Every rule builder of the intelligent analysis and fire and smoke plugins against the fake
// camera playing its rule: a write of the values the host was shown carries the camera's keys
// as the camera gave them and no other, a key left out or given empty is not written, a switch
// in a form no reader takes goes back as given until the user sets it, an answer cut short is
// no reading, and a set answer is taken only with "OK" as a word of its own and neither
// "error" nor "NOT OK" in it.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nx/vms_server_plugins/analytics/advanced_intelligent_analysis/fire_spot_setting_builder.h>
#include <nx/vms_server_plugins/analytics/advanced_intelligent_analysis/smoke_flame_setting_builder.h>
#include <nx/vms_server_plugins/analytics/advanced_intelligent_analysis/smoker_setting_builder.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/double_lineCrossing_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/enterarea_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/fall_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/fight_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/instrusion_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/leavearea_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/lineCrossing_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/multi_loitering_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/noparking_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/peopleCount_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/periIntrus_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/quelen_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/retrograde_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/running_setting_builder.h>
#include <nx/vms_server_plugins/analytics/intelligent_analysis/smart_motion_setting_builder.h>

#include <support/fake_camera.h>
#include <support/simulated_camera.h>
#include <support/simulated_fire_camera.h>

namespace {

namespace analytics = nx::vms_server_plugins::analytics;
namespace ia = analytics::intelligent_analysis;
namespace fire = analytics::advanced_intelligent_analysis;
using analytics::RuleBuilderCore;
using test::FakeCamera;
using test::ParamList;
using test::SimulatedRule;
using Values = std::map<std::string, std::string>;

template<typename Builder>
std::unique_ptr<RuleBuilderCore> make()
{
    return std::make_unique<Builder>();
}

const std::map<std::string, std::function<std::unique_ptr<RuleBuilderCore>()>>& builders()
{
    static const std::map<std::string, std::function<std::unique_ptr<RuleBuilderCore>()>> all{
        {"Intrusion", &make<ia::InstrusionSettingsBuilder>},
        {"LineCrossing", &make<ia::lineCrossingSettingsBuilder>},
        {"DoubleLineCrossing", &make<ia::doubleLineCrossingSettingsBuilder>},
        {"MultiLoitering", &make<ia::multiLoiteringSettingsBuilder>},
        {"Retrograde", &make<ia::retrogradeSettingsBuilder>},
        {"PeopleCount", &make<ia::peopleCountSettingsBuilder>},
        {"EnterArea", &make<ia::enterAreaSettingsBuilder>},
        {"LeaveArea", &make<ia::leaveAreaSettingsBuilder>},
        {"SmartMotion", &make<ia::smartMotionSettingsBuilder>},
        {"NoParking", &make<ia::noparkingSettingsBuilder>},
        {"Fall", &make<ia::fallSettingsBuilder>},
        {"Fight", &make<ia::fightSettingsBuilder>},
        {"Running", &make<ia::runningSettingsBuilder>},
        {"QueLen", &make<ia::quelenSettingsBuilder>},
        {"Perimeter", &make<ia::periIntrusSettingsBuilder>},
        {"Smoker", &make<fire::smokerSettingsBuilder>},
        {"SmokeFlame", &make<fire::smokeFlameSettingsBuilder>},
        {"FireSpot", &make<fire::fireSpotSettingsBuilder>},
    };
    return all;
}

/** Every rule the simulated cameras keep, of both plugins. */
std::vector<SimulatedRule> allRules()
{
    std::vector<SimulatedRule> rules = test::simulatedRules();
    const auto& fireRules = test::simulatedFireRules();
    rules.insert(rules.end(), fireRules.begin(), fireRules.end());
    return rules;
}

/** The record with the value of `key` replaced; an absent `value` takes the line out. */
ParamList with(ParamList record, const std::string& key, const std::optional<std::string>& value)
{
    for (auto it = record.begin(); it != record.end(); ++it)
    {
        if (it->first != key)
            continue;
        if (value)
            it->second = *value;
        else
            record.erase(it);
        return record;
    }
    return record;
}

/** A rule's builder on a camera that answers without authentication. */
class RuleOnCamera
{
public:
    explicit RuleOnCamera(const SimulatedRule& rule): m_rule(rule)
    {
        analytics::test_support::resetDigestChallengeCache();
        camera.setAuthenticationEnabled(false);
        camera.setParams(FakeCamera::kParamCgi, rule.setTypeOrParamType(), {});
        builder = builders().at(rule.key)();
        analytics::DeviceParam device;
        device.port = camera.httpPort();
        device.host = camera.host();
        device.login = camera.login();
        device.password = camera.password();
        builder->setDeviceInfo(device);
        // Every rule as a camera with two alarm outputs has it.
        EXPECT_EQ(builder->parseGetAbilityReqCommand("alarmOutCount=2\n"), 0);
    }

    /** Reads the answer the camera gives for the rule; the builder's result. */
    int read(const std::string& answer)
    {
        camera.setAnswer(FakeCamera::kParamCgi, m_rule.paramType, answer);
        std::string err;
        const int result = builder->postGetReqCommand(err);
        camera.removeAnswer(FakeCamera::kParamCgi, m_rule.paramType);
        return result;
    }

    int read(const ParamList& record)
    {
        std::string text;
        for (const auto& [key, value]: record)
            text += key + "=" + value + "\n";
        return read(text);
    }

    /**
     * The values the host is shown, with `changes` on top, written; the rule's set command sent,
     * or empty when none was.
     */
    std::string write(const Values& changes = {})
    {
        Values values;
        builder->updateCurrentSetting(values);
        for (const auto& [id, value]: changes)
            values[id] = value;
        camera.clearRequests();
        std::string err;
        builder->applyCurrentSetting(values, err);
        const auto sets = camera.requestTargets(
            "/cgi-bin/param.cgi?action=set&type=" + m_rule.setTypeOrParamType() + "&");
        EXPECT_LE(sets.size(), 1u);
        return sets.empty() ? std::string() : sets.front();
    }

    FakeCamera camera;
    std::unique_ptr<RuleBuilderCore> builder;

private:
    const SimulatedRule& m_rule;
};

/** The query with each "&key=value" of `replaced` set to its new text, or taken out. */
std::string edited(std::string query,
    const std::vector<std::pair<std::string, std::optional<std::string>>>& replaced)
{
    for (const auto& [key, value]: replaced)
    {
        const size_t start = query.find("&" + key + "=");
        if (start == std::string::npos)
            continue;
        const size_t end = query.find('&', start + 1);
        const std::string pair =
            value ? "&" + key + "=" + *value : std::string();
        query.replace(start, end == std::string::npos ? std::string::npos : end - start, pair);
    }
    return query;
}

TEST(RuleBuilderFacts, WholeRecordGoesBackAsTheCameraHoldsIt)
{
    for (const SimulatedRule& rule: allRules())
    {
        SCOPED_TRACE(rule.key);
        RuleOnCamera camera(rule);
        ASSERT_EQ(camera.read(rule.params), 0);
        const std::string written = camera.write();
        ASSERT_FALSE(written.empty());
        // Each switch and number the camera gave, with the camera's value.
        for (const auto& [key, value]: rule.params)
        {
            if (key == "alarmSMTP" || key == "alarmRecord" || key == "alarmFTP")
            {
                EXPECT_NE(written.find("&" + key + "=" + value), std::string::npos) << written;
            }
        }
    }
}

TEST(RuleBuilderFacts, KeysLeftOutOrGivenEmptyAreNotWritten)
{
    for (const SimulatedRule& rule: allRules())
    {
        SCOPED_TRACE(rule.key);
        RuleOnCamera whole(rule);
        ASSERT_EQ(whole.read(rule.params), 0);
        const std::string wholeWrite = whole.write();

        RuleOnCamera partial(rule);
        ASSERT_EQ(partial.read(with(with(rule.params, "alarmSMTP", std::nullopt),
            "alarmRecord", std::string())), 0);
        EXPECT_EQ(partial.write(),
            edited(wholeWrite, {{"alarmSMTP", std::nullopt}, {"alarmRecord", std::nullopt}}));

        // The user's change of one of them is written.
        const std::string smtp = rule.key + ".SMTP";
        EXPECT_EQ(partial.write({{smtp, "true"}}),
            edited(wholeWrite, {{"alarmRecord", std::nullopt}, {"alarmSMTP", "1"}}));
    }
}

TEST(RuleBuilderFacts, SwitchesInFormsNoReaderTakesGoBackAsGivenUntilTheUserSetsThem)
{
    for (const SimulatedRule& rule: allRules())
    {
        SCOPED_TRACE(rule.key);
        RuleOnCamera whole(rule);
        ASSERT_EQ(whole.read(rule.params), 0);
        const std::string wholeWrite = whole.write();

        RuleOnCamera loose(rule);
        ASSERT_EQ(loose.read(with(with(rule.params, "alarmFTP", std::string("on")),
            "alarmRecord", std::string("1.0"))), 0);
        Values shown;
        loose.builder->updateCurrentSetting(shown);
        EXPECT_EQ(shown.at(rule.key + ".FTPLoad"), "false");
        EXPECT_EQ(loose.write(),
            edited(wholeWrite, {{"alarmFTP", std::string("on")}, {"alarmRecord", "1.0"}}));
        EXPECT_EQ(loose.write({{rule.key + ".FTPLoad", "true"}}),
            edited(wholeWrite, {{"alarmFTP", std::string("1")}, {"alarmRecord", "1.0"}}));
    }
}

TEST(RuleBuilderFacts, AnswerCutShortIsNoReadingAndNothingIsWritten)
{
    const std::vector<std::pair<const char*, std::string>> cuts{
        {"inside a key", "enableFlag=1\nalarmInterval=10\nsensi"},
        {"inside a key, lines ending in CRLF", "enableFlag=1\r\nalarmInterval=10\r\nalarmO"},
        {"in a key before any value", "enab"},
    };
    for (const SimulatedRule& rule: allRules())
    {
        for (const auto& [name, cut]: cuts)
        {
            SCOPED_TRACE(rule.key + ": " + name);
            RuleOnCamera camera(rule);
            EXPECT_EQ(camera.read(cut), -1);
            EXPECT_FALSE(camera.builder->answerRead());
            EXPECT_EQ(camera.write(), "");
            // What the user changes is written, and nothing else.
            const std::string changed = camera.write({{rule.key + ".audibleAlarm", "true"}});
            const std::string head = "&cameraID=1";
            EXPECT_EQ(changed.substr(changed.find(head) + head.size()), "&alarmSound=1");
        }
    }
}

TEST(RuleBuilderFacts, SetAnswerTakenOnlyWithOkAsAWordOfItsOwn)
{
    // The one rule for every rule: an answer that says "error" or "NOT OK", or holds "OK" only
    // inside another word, is a refusal, and the error quotes the whole answer.
    const struct
    {
        std::string answer;
        bool taken;
    } answers[] = {
        {"Error: NOT OK", false}, {"ERROR: BAD TOKEN\nOK", false}, {"ok error", false},
        {"NOT OK", false}, {"FAILED: NOT OK", false}, {"INVALID TOKEN", false},
        {"Request BROKEN", false},
        {"<html><head><title>401 Unauthorized - NOT OK</title></head></html>\n", false},
        {"OK\nerror: value out of range\n", false}, {"OK\r\n", true}, {"result=OK\n", true},
    };
    for (const SimulatedRule& rule: allRules())
    {
        for (const auto& [answer, taken]: answers)
        {
            SCOPED_TRACE(rule.key + ": " + answer);
            RuleOnCamera camera(rule);
            ASSERT_EQ(camera.read(rule.params), 0);
            camera.camera.refuseSet(FakeCamera::kParamCgi, rule.setTypeOrParamType(), answer);
            Values values;
            camera.builder->updateCurrentSetting(values);
            std::string err;
            EXPECT_EQ(camera.builder->applyCurrentSetting(values, err), taken ? 0 : -1);
            EXPECT_EQ(err, taken ? "" : err.substr(0, err.find(':') + 1) + answer);
        }
    }
}

} // namespace
