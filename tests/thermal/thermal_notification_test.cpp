// Temperature alarm notifications to host events: topics, gates, states, attributes, track
// ids, and the documents that give no event.

#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nx/sdk/helpers/uuid_helper.h>

#include <nx/vms_server_plugins/analytics/common/utils.h>

#include <support/log_capture.h>
#include <support/metadata_test_support.h>

#include "thermal_agent_fixture.h"

namespace {

namespace analytics = nx::vms_server_plugins::analytics;
using test::ThermalMessage;
using test::ThermalNotification;

// Pushes alarm notifications as XML into an attached agent and checks the packets that reach the
// host. Settings open or close the gates, the topic picks the event type, the State item decides
// between started and finished, and the first key item together with the alarm kind gives the
// track id. Packets pile up in the agent wrapper, so the tests clear them before a push whose
// result they count. An accepted push says nothing about an event: closed gates and unusable
// documents are accepted too and simply give no packet.
const std::vector<std::pair<std::string, std::string>> kTemperatures = {
    {"WarningValue", "30"}, {"MinTemperature", "20.1"}, {"MaxTemperatureCoordinateY", "80"},
    {"MaxTemperature", "38.5"}, {"TemperatureThreshold", "35"},
    {"MaxTemperatureCoordinateX", "120"}, {"Unrelated", "x"}};
// The input above is deliberately out of order and has a seventh item. The agent has to drop
// "Unrelated" and deliver the other six sorted by name.
const test::AttributeList kSortedTemperatures = {{"MaxTemperature", "38.5"},
    {"MaxTemperatureCoordinateX", "120"}, {"MaxTemperatureCoordinateY", "80"},
    {"MinTemperature", "20.1"}, {"TemperatureThreshold", "35"}, {"WarningValue", "30"}};

/** The gate setting of each alarm kind's topic. */
std::string gateOf(const test::SimulatedAlarmKind& kind)
{
    // Kinds 0 and 1 share a gate, as do 2 and 3, so closing one gate silences two event types.
    // Kind 5 has a gate of its own, and the remaining kinds fall to the temperature rise gate.
    switch (kind.eventIndex)
    {
        case 0: case 1: return "thermal.temperatueDiff";
        case 2: case 3: return "thermal.thresholdAlarm";
        case 5: return "thermal.sectionAlarm";
        default: return "thermal.temperatueRise";
    }
}

test::AttributeList attributesOf(const test::EventRecord& event)
{
    // Keeps the order in which the event lists its attributes, so comparing the result checks the
    // sorting as well.
    test::AttributeList result;
    for (const auto& attribute: event.attributes)
        result.emplace_back(attribute.name, attribute.value);
    return result;
}

std::string uuidText(int eventIndex, const char* areaId)
{
    // Uses the plugin's own function for the expected id. This checks that the right kind and area
    // are passed on; that different inputs give different ids is the subject of the track id test.
    return nx::sdk::UuidHelper::toStdString(analytics::getEventUuidByTrack(eventIndex, areaId));
}

using ThermalNotifications = test::ThermalAgentTest;

// Goes through seven kinds, two gate positions and five state texts, which makes 70 pushes.
TEST_F(ThermalNotifications, EverySevenTopicsGateAndState)
{
    for (const auto& kind: test::simulatedAlarmKinds())
    {
        for (const bool gateOpen: {true, false})
        {
            auto gates = test::openGates();
            // The open gate is written as "1" here, while the other gates say "true": both
            // spellings have to count as open.
            gates[gateOf(kind)] = gateOpen ? "1" : "false";
            // Each gate position gets a new agent, so that no setting from the position before can
            // linger.
            const auto agent = attach();
            agent->setSettings(gates);

            // Only "true", in either letter case, starts an event. Other texts such as "0" or "on"
            // are not rejected but reported as finished.
            for (const std::string state: {"true", "TRUE", "false", "0", "on"})
            {
                SCOPED_TRACE(kind.key + (gateOpen ? " open " : " closed ") + state);
                ThermalMessage message;
                message.key = {{"AreaId", "4"}};
                message.data = {{"State", state}};
                message.data.insert(message.data.end(), kTemperatures.begin(), kTemperatures.end());
                agent->clearPackets();
                // The push has to succeed with a closed gate too, since a suppressed alarm is not
                // an error towards the host.
                EXPECT_TRUE(agent->pushMetadata(
                    5000000, test::thermalNotificationXml({kind.topic, {message}})));

                const auto packets = agent->packets();
                if (!gateOpen)
                {
                    EXPECT_TRUE(packets.empty());
                    continue;
                }
                ASSERT_EQ(packets.size(), 1u);
                // The packet's time stamp is passed through unchanged and the duration stays zero,
                // because the event marks a change of state and not a span.
                EXPECT_EQ(packets[0].timestampUs, 5000000);
                EXPECT_EQ(packets[0].durationUs, 0);
                ASSERT_EQ(packets[0].events.size(), 1u);
                const auto& event = packets[0].events[0];
                const bool on = state == "true" || state == "TRUE";
                EXPECT_EQ(event.typeId, kind.eventTypeId);
                EXPECT_EQ(event.caption, kind.caption + (on ? ":STARTED" : ":FINISHED"));
                EXPECT_EQ(event.isActive, on);
                EXPECT_EQ(event.description, "");
                EXPECT_EQ(event.key, "");
                // The area in the key is "4", so the id has to match the one for this kind and
                // that same area.
                EXPECT_EQ(event.trackId, uuidText(kind.eventIndex, "4"));
                EXPECT_EQ(attributesOf(event), kSortedTemperatures);
            }
        }
    }
}

TEST_F(ThermalNotifications, TrackIdsTellAlarmKindsAndAreasApart)
{
    const auto agent = attachWithGatesOpen();
    std::map<std::string, std::string> trackOf; //< kind + area -> track id
    // The first round records an id for each of the 21 pairs of kind and area, and the second
    // expects the same ids again. An id that depended on a counter or on time would fail there.
    for (int round = 0; round < 2; ++round)
    {
        for (const auto& kind: test::simulatedAlarmKinds())
        {
            for (const std::string area: {"1", "2", "19"})
            {
                ThermalMessage message;
                message.key = {{"AreaId", area}};
                message.data = {{"State", "true"}};
                agent->clearPackets();
                agent->pushMetadata(1, test::thermalNotificationXml({kind.topic, {message}}));
                const auto packets = agent->packets();
                ASSERT_EQ(packets.size(), 1u);
                // The subscript creates an empty entry in the first round. The reference stays
                // valid when the map grows, so the second round can compare against the stored id.
                const auto& track = trackOf[kind.key + "#" + area];
                if (round == 0)
                    trackOf[kind.key + "#" + area] = packets[0].events[0].trackId;
                else
                    EXPECT_EQ(packets[0].events[0].trackId, track) << kind.key << area;
            }
        }
    }
    // A set keeps equal ids only once, so the sizes match only if all 21 pairs have ids of their
    // own.
    std::set<std::string> distinct;
    for (const auto& [name, track]: trackOf)
        distinct.insert(track);
    EXPECT_EQ(distinct.size(), trackOf.size());
}

TEST_F(ThermalNotifications, DocumentsThatGiveNoEventOrAnotherOne)
{
    const auto agent = attachWithGatesOpen();
    const std::string topic = test::simulatedAlarmKind("ThresholdAlarm").topic;
    // Builds a message with a State and one temperature. The cases below start from it and change
    // a single aspect each.
    const auto state = [](const std::string& value)
        {
            ThermalMessage message;
            message.data = {{"State", value}, {"MaxTemperature", "38.5"}};
            return message;
        };

    struct Case
    {
        const char* name;
        std::string xml;
        std::string caption; //< Empty: no packet.
        std::string log;
        // The cases leave this default in place, so every expected event carries exactly one
        // attribute with the value 38.5.
        test::AttributeList attributes = {{"MaxTemperature", "38.5"}};
    };
    ThermalMessage initialized = state("true");
    initialized.operation = "Initialized";
    ThermalMessage noKey = state("true");
    noKey.withKey = false;
    ThermalMessage noData = state("true");
    noData.withData = false;
    ThermalMessage noState = state("true");
    noState.data = {{"MaxTemperature", "38.5"}};
    ThermalMessage otherKey = state("true");
    // Puts AreaId second, behind another item. The event itself must still come; what happens to
    // its track id is checked at the end of the test.
    otherKey.key = {{"Rule", "r"}, {"AreaId", "3"}};
    // The items then run State true, MaxTemperature 38.5, MaxTemperature 99, tt:State false. The
    // temperature keeps its first value while the state takes its last, so the event is finished
    // and shows 38.5.
    ThermalMessage twice = state("true");
    twice.data.push_back({"MaxTemperature", "99"});
    twice.data.push_back({"tt:State", "false"});
    ThermalNotification unprefixed{topic, {state("true")}};
    unprefixed.prefixed = false;
    ThermalNotification prefixedRoot{topic, {state("true")}};
    prefixedRoot.prefixedRoot = true;
    // Joins two complete events under one root by cutting the second out of a document of its own.
    // Their states differ, so the caption reveals which of the two was used.
    std::string twoEvents = test::thermalNotificationXml({topic, {state("true")}});
    const std::string secondEvent = test::thermalNotificationXml({topic, {state("false")}});
    {
        const auto eventStart = secondEvent.find("<tt:Event>");
        // Adds 11, the length of the closing tag, so that the cut includes the tag itself.
        const auto eventEnd = secondEvent.find("</tt:Event>") + 11;
        twoEvents.insert(twoEvents.find("</MetadataStream>"),
            secondEvent.substr(eventStart, eventEnd - eventStart) + "\n");
    }

    // An empty caption means that no packet may come. An empty log text means only that the log is
    // not examined, not that the agent must stay silent.
    const Case cases[] = {
        {"started", test::thermalNotificationXml({topic, {state("true")}}),
            "Threshould Alarm:STARTED", ""},
        {"unprefixed names", test::thermalNotificationXml(unprefixed),
            "Threshould Alarm:STARTED", ""},
        {"lower-case topic with another prefix",
            test::thermalNotificationXml({"tt:ruleengine/temperaturealarm/sholdalarm",
                {state("true")}}), "Threshould Alarm:STARTED", ""},
        {"topic with white space",
            test::thermalNotificationXml({" " + topic + "\n", {state("true")}}), "", ""},
        {"state with white space", test::thermalNotificationXml({topic, {state(" true")}}),
            "Threshould Alarm:FINISHED", ""},
        {"not Changed", test::thermalNotificationXml({topic, {initialized}}), "", ""},
        {"Initialized then Changed",
            test::thermalNotificationXml({topic, {initialized, state("false")}}),
            "Threshould Alarm:FINISHED", ""},
        {"changed message without Key", test::thermalNotificationXml({topic, {noKey}}), "",
            "[device_agent] parse key fail"},
        {"a later message without Key drops it all",
            test::thermalNotificationXml({topic, {state("true"), noKey}}), "",
            "[device_agent] parse key fail"},
        {"changed message without Data", test::thermalNotificationXml({topic, {noData}}), "",
            "[device_agent] parse data fail"},
        {"no State item", test::thermalNotificationXml({topic, {noState}}), "", ""},
        {"first value wins, a later State sets again",
            test::thermalNotificationXml({topic, {twice}}), "Threshould Alarm:FINISHED", ""},
        {"key without AreaId first", test::thermalNotificationXml({topic, {otherKey}}),
            "Threshould Alarm:STARTED", ""},
        {"prefixed root", test::thermalNotificationXml(prefixedRoot), "",
            "parse xml, no find Parameters!"},
        {"two events: the first", twoEvents, "Threshould Alarm:STARTED", ""},
        {"not XML", "<MetadataStream><NotificationMessage>", "", "parse xml doc error!"},
        {"no topic", "<MetadataStream><Event><NotificationMessage/></Event></MetadataStream>",
            "", "[device_agent] parseNotifyMessagePacket fail:Topic"},
        {"no notification message", "<MetadataStream><Event/></MetadataStream>"
            "<!-- NotificationMessage -->", "", "[device_agent] parseNotifyMessagePacket fail:Topic"},
        {"empty topic", "<MetadataStream><Event><NotificationMessage><Topic/>"
            "</NotificationMessage></Event></MetadataStream>", "", "[device_agent] parse Topic fail"},
        {"foreign topic", test::thermalNotificationXml(
            {"tns1:RuleEngine/FieldDetector/ObjectsInside", {state("true")}}), "", ""},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        // A capture for each case keeps a message of an earlier document from satisfying a later
        // one.
        const test::LogCapture log;
        agent->clearPackets();
        // Even text that is not XML has to be accepted, so one bad document is not reported to the
        // host as a failed push.
        EXPECT_TRUE(agent->pushMetadata(1, c.xml));
        const auto packets = agent->packets();
        if (c.caption.empty())
        {
            EXPECT_TRUE(packets.empty());
        }
        else
        {
            // One document gives at most one packet with one event, including the case with two
            // events in it.
            ASSERT_EQ(packets.size(), 1u);
            ASSERT_EQ(packets[0].events.size(), 1u);
            EXPECT_EQ(packets[0].events[0].caption, c.caption);
            EXPECT_EQ(attributesOf(packets[0].events[0]), c.attributes);
        }
        if (!c.log.empty())
        {
            EXPECT_TRUE(log.contains(c.log));
        }
    }

    // The track id comes only from a first key item named AreaId.
    agent->clearPackets();
    // Pushes the message with AreaId in second place once more, this time to look at the track id,
    // which the table does not cover.
    agent->pushMetadata(1, test::thermalNotificationXml({topic, {otherKey}}));
    ASSERT_EQ(agent->packets().size(), 1u);
    // The id is empty and not derived from the value of the other key item.
    EXPECT_EQ(agent->packets()[0].events[0].trackId, "");
}

// The packet reports a size and has further bytes lying behind it. Code that treated the data as a
// null-terminated string would read on into them and give other packet counts.
TEST_F(ThermalNotifications, PacketTextIsReadOnlyWithinItsSize)
{
    const auto agent = attachWithGatesOpen();
    const std::string alarm = test::thermalNotificationXml(test::thresholdAlarmNotification(true));

    struct Case
    {
        const char* name;
        std::string text;
        std::string following;
        size_t packets;
    };
    // In the last case the bytes behind the packet complete the document. Reading too far would
    // therefore find a valid alarm and give one packet, where the cut text alone gives none.
    const Case cases[] = {
        {"the notification, more bytes after it", alarm, "<!-- x -->", 1},
        {"the marker only after the packet's end", "<MetadataStream/>", "NotificationMessage", 0},
        {"the notification cut short", alarm.substr(0, alarm.size() / 2),
            alarm.substr(alarm.size() / 2), 0},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        agent->clearPackets();
        const auto packet = nx::sdk::makePtr<test::OverlongMetadataPacket>(c.text, c.following);
        // The smart pointer above remains in scope and holds the packet during the push; this is
        // only a view of it through the interface that the push takes.
        nx::sdk::analytics::IDataPacket* raw = packet.get();
        EXPECT_TRUE(agent->pushPacket(raw));
        EXPECT_EQ(agent->packets().size(), c.packets);
    }
}

TEST_F(ThermalNotifications, SettingsWithoutTheGatesCloseThemAll)
{
    const auto agent = attach();
    const std::string alarm = test::thermalNotificationXml(test::thresholdAlarmNotification(true));

    // Until the first settings every gate is open.
    agent->pushMetadata(1, alarm);
    // The agent is attached but has received no settings yet, and the alarm still gets through.
    EXPECT_EQ(agent->packets().size(), 1u);

    // Sends a report switch but none of the four gates. A gate missing from a delivery counts as
    // closed, and the enabled switch does not stand in for it.
    agent->setSettings({{"event.thresholdAlarm.enable", "true"}});
    // Tries all seven kinds, because each gate has to close by itself; the threshold alarm alone
    // would say nothing about the other three.
    for (const auto& kind: test::simulatedAlarmKinds())
    {
        ThermalMessage message;
        message.data = {{"State", "true"}};
        agent->clearPackets();
        agent->pushMetadata(1, test::thermalNotificationXml({kind.topic, {message}}));
        EXPECT_TRUE(agent->packets().empty()) << kind.key;
    }
}

} // namespace
