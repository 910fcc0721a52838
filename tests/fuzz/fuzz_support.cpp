/*
 * Gives the fuzz targets their inputs, a camera address where connections fail, and the checks
 * that turn a broken rule into a crash. A check that finds a broken rule calls fail, which prints
 * the input's detail and aborts, so libFuzzer reports the input. The builder targets pass queries,
 * set answers and host values to the checks here, while MetadataRoad keeps an engine with two
 * agents alive and pushes each input through both. The unreachable addresses share one port,
 * picked once per process. Object attribute support is a switch outside the agents, so
 * MetadataRoad sets it before using an agent and clears it afterwards.
 */
#include "fuzz_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include <nlohmann/json.hpp>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/camera_answer.h>
#include <nx/vms_server_plugins/analytics/common/query_text.h>

#include <support/log_capture.h>

// The library's entry point, linked in: libFuzzer needs the code in the binary.
extern "C" nx::sdk::IPlugin* createNxPluginByIndex(int instanceIndex);

namespace fuzz {

namespace analytics = nx::vms_server_plugins::analytics;

namespace {

/** A port on 127.0.0.1 that was free a moment ago: bound by the system, then let go. */
int freePort()
{
    const int socketFd = socket(AF_INET, SOCK_STREAM, 0);
    if (socketFd < 0)
        return 9; //< "discard": closed on any machine that runs the tests.
    // The zeroed structure leaves the port at 0, which asks the system to choose a free one;
    // getsockname then reads back which it was. If either call fails, the fallback of 9 stays.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 9;
    if (bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
        && getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    {
        port = ntohs(address.sin_port);
    }
    // The socket never listened, so a connection to this port is refused at once and a fuzz run
    // does not spend its time on timeouts.
    close(socketFd);
    return port;
}

int closedPort()
{
    // The static keeps one port for the whole process, so a camera and a device built at different
    // times point to the same address.
    static const int port = freePort();
    return port;
}

// Walks arrays and objects down to their numbers. The id is handed on unchanged, so a failure
// names the setting even when the number lies deep inside it.
void checkJsonNumbers(const nlohmann::json& value, const std::string& id)
{
    if (value.is_number_float() && !std::isfinite(value.get<double>()))
        fail("non-finite number in a host value", id);
    if (value.is_structured())
    {
        for (const auto& item: value)
            checkJsonNumbers(item, id);
    }
}

void checkBox(const test::RectRecord& box, const std::string& what)
{
    if (box.x == -1 && box.y == -1 && box.width == -1 && box.height == -1)
        return; //< Unset.
    const std::string detail = what + " " + std::to_string(box.x) + "," + std::to_string(box.y)
        + " " + std::to_string(box.width) + "x" + std::to_string(box.height);
    // This has to come before the range checks: comparisons with NaN are false, so a NaN edge
    // would pass as lying inside the frame.
    if (!std::isfinite(box.x) || !std::isfinite(box.y) || !std::isfinite(box.width)
        || !std::isfinite(box.height))
    {
        fail("box with a non-finite edge", detail);
    }
    // A value whose edge the camera left out stays unset (-1); a set one lies in the frame.
    // A float sum may round a hair past the edge.
    constexpr float kSlack = 1e-5F;
    const auto outside =
        [](float value) { return value != -1 && (value < 0 || value > 1 + kSlack); };
    // An unset corner counts as 0 for the sums. With x 0.7 and width 0.4 the right edge is 1.1 and
    // the box fails; with x unset the same width reaches 0.4 and passes.
    const float x = box.x == -1 ? 0 : box.x;
    const float y = box.y == -1 ? 0 : box.y;
    if (outside(box.x) || outside(box.y) || outside(box.width) || outside(box.height)
        || (box.width != -1 && x + box.width > 1 + kSlack)
        || (box.height != -1 && y + box.height > 1 + kSlack))
    {
        fail("box outside the frame", detail);
    }
}

/** The defaults of the section's items, Repeater templates once per repeat. */
void collectDefaults(const nlohmann::json& item, SettingValues& defaults)
{
    if (item.is_array())
    {
        for (const auto& element: item)
            collectDefaults(element, defaults);
        return;
    }
    if (!item.is_object())
        return;
    if (item.value("type", "") == "Repeater" && item.contains("template"))
    {
        // The template is expanded as text, so "#" is replaced wherever it occurs in names,
        // captions or nested items. With a count of 2, an item named "zone#.figure" yields
        // zone1.figure and zone2.figure; a missing count yields nothing.
        const std::string text = item["template"].dump();
        for (int n = 1; n <= item.value("count", 0); ++n)
        {
            std::string repeated = text;
            // The search resumes at the place just replaced. Digits contain no "#", so it moves on
            // to the next mark and ends.
            for (size_t at = repeated.find('#'); at != std::string::npos;
                at = repeated.find('#', at))
            {
                repeated.replace(at, 1, std::to_string(n));
            }
            collectDefaults(nlohmann::json::parse(repeated), defaults);
        }
        // Returning here keeps the raw template, with its "#" still in the names, out of the
        // defaults.
        return;
    }
    if (item.contains("name") && item.contains("defaultValue"))
    {
        const nlohmann::json& value = item["defaultValue"];
        // Host values are texts. A string default is taken without its JSON quotes, and other
        // kinds are written as JSON, so true becomes "true" and 5 becomes "5".
        defaults[item["name"].get<std::string>()] =
            value.is_string() ? value.get<std::string>() : value.dump();
    }
    if (item.contains("items"))
        collectDefaults(item["items"], defaults);
}

} // namespace

std::string text(const uint8_t* data, size_t size)
{
    // The size is passed on, so zero bytes inside the input are kept, and the pointer is not
    // touched when there is no input.
    return size ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
}

void quietLog()
{
    test::MutedLog::muteForever();
}

analytics::DeviceParam unreachableCamera()
{
    analytics::DeviceParam camera;
    camera.isHttps = false;
    camera.channel = 1;
    camera.port = closedPort();
    camera.host = "127.0.0.1";
    camera.login = "admin";
    camera.password = "fuzz-pass";
    return camera;
}

test::DeviceSpec unreachableDevice()
{
    test::DeviceSpec device;
    device.url = "http://127.0.0.1:" + std::to_string(closedPort()) + "/onvif/device_service";
    device.login = "admin";
    device.password = "fuzz-pass";
    return device;
}

// Does not return, and callers rely on that: several go on to use a value that they have just
// reported as missing. Aborting, unlike throwing, cannot be caught by the code under test.
void fail(const std::string& what, const std::string& detail)
{
    std::fprintf(stderr, "fuzz check failed: %s: %s\n", what.c_str(), detail.c_str());
    std::fflush(stderr);
    std::abort();
}

// Looks at the first three letters of each value, after an optional sign and in any case, so
// "=-Infinity" and "=NaN" are both caught. A text value such as "Nancy" would be caught too, which
// is why the overload taking the camera's answer removes the camera's own values first.
void checkQuery(const std::string& query)
{
    // A value starts after "=" and runs to the next "&".
    size_t begin = query.find('=');
    while (begin != std::string::npos)
    {
        size_t start = begin + 1;
        if (start < query.size() && (query[start] == '+' || query[start] == '-'))
            ++start;
        std::string word;
        for (size_t i = start; i < query.size() && i < start + 3; ++i)
            word += (char) std::tolower((unsigned char) query[i]);
        if (word == "inf" || word == "nan")
            fail("non-finite number in a CGI query", query);
        begin = query.find('=', begin + 1);
    }
}

void addModelDefaults(SettingValues& values, const std::string& sectionPiece)
{
    // A piece is one JSON object followed by a comma; a rule the camera lacks has none.
    if (sectionPiece.empty())
        return;
    // Cutting at the last comma removes the one that joins the piece to its neighbour; the rest
    // must parse by itself. With exceptions off, bad JSON comes back as a discarded value and is
    // reported below.
    const auto section = nlohmann::json::parse(
        sectionPiece.substr(0, sectionPiece.rfind(',')), nullptr, /*exceptions*/ false);
    if (section.is_discarded())
        fail("a settings section that is no JSON", sectionPiece);
    SettingValues defaults;
    collectDefaults(section, defaults);
    // emplace leaves an id that is already present alone, so defaults fill gaps and never replace
    // a value the builder has shown.
    for (const auto& [id, value]: defaults)
        values.emplace(id, value);
}

void checkRegionsKept(const std::string& query, const std::string& cameraAnswer)
{
    const std::string none = "&regionCount=0";
    const size_t at = query.find(none);
    // The zero must be the whole value: "&regionCount=0&x=1" goes on to the check, while a count
    // written as "05" does not.
    if (at == std::string::npos
        || (at + none.size() < query.size() && query[at + none.size()] != '&'))
    {
        return;
    }
    const analytics::CameraAnswer answer(cameraAnswer);
    // Either key means the camera's answer had a region block, and a written count of 0 would tell
    // the camera to give up its regions.
    if (answer.names("regionBegin") || answer.names("next_regionURL"))
        fail("no regions written over the camera's region block", query);
}

void checkSetAnswer(bool taken, const std::string& answer)
{
    // The builder's verdict is held to the shared rule, so a builder cannot quietly judge set
    // answers in its own way.
    if (taken != analytics::setAnswerAccepted(answer))
        fail("a set answer judged by a rule of its own", answer);
    // Accepted and refused are not opposites. An answer may be neither, so only both at once is an
    // error.
    const bool refused = analytics::setAnswerRefused(answer);
    if (taken && refused)
        fail("a set answer taken and refused at once", answer);
    // "NOT" and "OK" apart by punctuation or a no-break space refuse as "NOT OK" does; markup
    // between them adds no refusal.
    for (const char* notOk: {" NOT:OK", " NOT.OK", " NOT\xC2\xA0OK", "\nNOT, OK"})
    {
        if (!analytics::setAnswerRefused(answer + notOk)
            || analytics::setAnswerAccepted(answer + notOk))
        {
            fail("a set answer that says NOT and OK apart by punctuation not refused",
                answer + notOk);
        }
    }
    // Compared with the earlier verdict and not with false, because the answer may already be a
    // refusal by itself.
    if (analytics::setAnswerRefused(answer + " NOT<br>OK") != refused)
        fail("markup between NOT and OK taken for a refusal", answer + " NOT<br>OK");
    if (!taken)
        return;
    const auto wordCharacter =
        [](char c) { return std::isalnum((unsigned char) c) || c == '_'; };
    // Finds an "OK" with no letter, digit or underscore on either side. "OK=1" qualifies; "TOKEN"
    // and "OK_1" do not.
    bool okWord = false;
    for (size_t at = answer.find("OK"); at != std::string::npos && !okWord;
        at = answer.find("OK", at + 1))
    {
        okWord = (at == 0 || !wordCharacter(answer[at - 1]))
            && (at + 2 == answer.size() || !wordCharacter(answer[at + 2]));
    }
    if (!okWord)
        fail("a set answer taken without \"OK\" as a word of its own", answer);
    std::string lowerCase = answer;
    for (char& c: lowerCase)
        c = (char) std::tolower((unsigned char) c);
    if (lowerCase.find("error") != std::string::npos)
        fail("a set answer that says error taken", answer);
    // Takes an accepted answer and adds a refusal before or after it in different spellings; each
    // result must lose its acceptance. The loop variable is the altered text and hides the bool of
    // the same name.
    for (const std::string& refused: {answer + "\nNOT OK", "FAILED: NOT OK\n" + answer,
        answer + " not-ok", answer + "\nerror: value out of range"})
    {
        if (analytics::setAnswerAccepted(refused))
            fail("a set answer that says NOT OK or error taken", refused);
    }
    // Its "OK" inside a word says nothing (and "TOKEN" makes no "OK" of its own with what
    // stands around it).
    std::string tokens;
    // Each "OK" becomes "TOKEN" and both its letters are skipped, one by the addition and one by
    // the loop, so "OK 1" turns into "TOKEN 1". No free-standing "OK" is left, and the answer must
    // no longer be accepted.
    for (size_t i = 0; i < answer.size(); ++i)
    {
        const bool ok = answer.compare(i, 2, "OK") == 0;
        tokens += ok ? "TOKEN" : std::string(1, answer[i]);
        i += ok ? 1 : 0;
    }
    if (analytics::setAnswerAccepted(tokens))
        fail("a set answer taken for an \"OK\" inside a word", tokens);
}

std::string percentDecoded(const std::string& text)
{
    const auto hexDigit =
        [](char c)
        {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            return -1;
        };
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Decodes upper-case hex digits alone: "%3D" gives 3 * 16 + 13 = 61, the "=" sign. A
        // lower-case or cut-off escape such as "%3d" or "%3" is copied as it stands.
        if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0
            && hexDigit(text[i + 2]) >= 0)
        {
            decoded += (char) (hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        }
        else
        {
            decoded += text[i];
        }
    }
    return decoded;
}

void checkQuery(const std::string& query, const std::string& cameraAnswer)
{
    const nx::vms_server_plugins::analytics::CameraAnswer answer(cameraAnswer);
    const auto givenByCamera =
        [&answer](const std::string& key, const std::string& value)
        {
            for (const auto& line: answer.lines())
            {
                // The query holds values percent-encoded, so the camera's value is encoded before
                // the two are compared. Key and value must both match for a pair to be left out of
                // the check.
                if (line.key == key
                    && nx::vms_server_plugins::analytics::percentEncoded(line.value) == value)
                {
                    return true;
                }
            }
            return false;
        };
    std::string checked;
    size_t start = 0;
    while (start < query.size())
    {
        // Each piece after the first begins with its "&", so the search starts one past it.
        // "/a.cgi?action=set&name=Nan1" splits into "/a.cgi?action=set" and "&name=Nan1".
        const size_t end = std::min(query.find('&', start + 1), query.size());
        const std::string pair = query.substr(start, end - start);
        const size_t equals = pair.find('=');
        const bool isParameter = pair.rfind('&', 0) == 0 && equals != std::string::npos;
        // The first piece has no leading "&" and is therefore always checked. For "&name=Nan1" the
        // "=" is at 5, which gives the key "name" and the value "Nan1"; the pair is skipped if the
        // camera sent that line.
        if (!isParameter || !givenByCamera(pair.substr(1, equals - 1), pair.substr(equals + 1)))
            checked += pair;
        start = end;
    }
    checkQuery(checked);
}

bool isFigureId(const std::string& id)
{
    static const std::string kEnd = ".figure";
    // The length is tested first because the subtraction is unsigned and would wrap around for an
    // id shorter than the ending.
    return id.size() >= kEnd.size() && id.compare(id.size() - kEnd.size(), kEnd.size(), kEnd) == 0;
}

/**
 * The text with every byte that is not part of a well-formed UTF-8 sequence replaced by '?'.
 * A figure's texts (its colour, its label) go back to the host as the host sent them, bytes
 * that are not UTF-8 included, as the SDK's JSON writes them; a server only ever sends UTF-8.
 */
std::string withNonUtf8Replaced(const std::string& text)
{
    // Well-formed sequences as RFC 3629 gives them: no overlong forms, no surrogates, nothing
    // beyond U+10FFFF.
    const auto at = [&text](size_t i) { return i < text.size() ? (unsigned char) text[i] : 0; };
    const auto within = [](unsigned char c, unsigned char low, unsigned char high)
        { return c >= low && c <= high; };
    std::string result = text;
    size_t i = 0;
    while (i < text.size())
    {
        const unsigned char c = at(i);
        size_t length = 0;
        if (c < 0x80)
            length = 1;
        else if (within(c, 0xC2, 0xDF))
            length = within(at(i + 1), 0x80, 0xBF) ? 2 : 0;
        else if (within(c, 0xE0, 0xEF))
        {
            // The second byte carries the special limits: after E0 it starts at A0 to rule out
            // overlong forms, and after ED it ends at 9F to rule out surrogates. F0 and F4 are
            // narrowed below in the same way, the latter to stop at U+10FFFF.
            const unsigned char low = c == 0xE0 ? 0xA0 : 0x80;
            const unsigned char high = c == 0xED ? 0x9F : 0xBF;
            length = within(at(i + 1), low, high) && within(at(i + 2), 0x80, 0xBF) ? 3 : 0;
        }
        else if (within(c, 0xF0, 0xF4))
        {
            const unsigned char low = c == 0xF0 ? 0x90 : 0x80;
            const unsigned char high = c == 0xF4 ? 0x8F : 0xBF;
            length = within(at(i + 1), low, high) && within(at(i + 2), 0x80, 0xBF)
                && within(at(i + 3), 0x80, 0xBF) ? 4 : 0;
        }
        if (length == 0)
        {
            result[i] = '?';
            length = 1;
        }
        i += length;
    }
    return result;
}

void checkHostValues(const SettingValues& values)
{
    for (const auto& [id, value]: values)
    {
        if (!isFigureId(id))
            continue;
        // The parser rejects text that is not UTF-8, so a cleaned copy is parsed. The failure
        // message still shows the value as the host would get it.
        const auto json = nlohmann::json::parse(
            withNonUtf8Replaced(value), nullptr, /*allow_exceptions*/ false);
        if (json.is_discarded())
            fail("figure value that is not JSON", id + " = " + value);
        checkJsonNumbers(json, id);
    }
}

void checkPackets(const std::vector<test::PacketRecord>& packets)
{
    for (const auto& packet: packets)
    {
        for (const auto& object: packet.objects)
        {
            // The track id goes into the report because the type id, which normally names the
            // object, is the very thing that is missing.
            if (object.typeId.empty())
                fail("object without a type id", object.trackId);
            checkBox(object.boundingBox, "object " + object.typeId);
        }
        if (packet.kind == test::PacketRecord::Kind::bestShot)
            checkBox(packet.bestShot.boundingBox, "best shot");
    }
}

//-------------------------------------------------------------------------------------------------

struct MetadataRoad::Agent
{
    std::shared_ptr<test::HostDeviceAgent> agent;
    // The switch setting under which this agent was made; push restores it before the agent is
    // used.
    bool objectAttributes = false;
};

MetadataRoad::MetadataRoad(
    int pluginIndex, bool withVideoFrames, const SettingValues& settings):
    m_withVideoFrames(withVideoFrames)
{
    quietLog();
    // A reference the plugin keeps past the host's last release is a finding too.
    test::setHostCheckHandler([](const std::string& problem) { fail("references", problem); });
    m_library = test::Library::linked(&createNxPluginByIndex);
    const auto plugin = m_library->createPlugin(pluginIndex);
    if (!plugin)
        fail("no plugin", std::to_string(pluginIndex));
    m_engine = plugin->createEngine();
    if (!m_engine)
        fail("no engine", "");
    // Two agents are made from one engine, one for each state of the switch, so each input is
    // tried both ways. The override must be set before the agent is obtained.
    for (const bool attributes: {false, true})
    {
        // Some agents read the switch when they are made, others at every notification.
        analytics::test_support::overrideObjectAttributeSupport(attributes);
        Agent agent{m_engine->obtainDeviceAgent(unreachableDevice()), attributes};
        if (!agent.agent)
            fail("no device agent", "");
        if (!settings.empty())
            agent.agent->setSettings(settings);
        m_agents.push_back(std::move(agent));
    }
    // Clearing the override leaves the switch as it was found for code that runs outside this
    // class; push does the same.
    analytics::test_support::overrideObjectAttributeSupport(std::nullopt);
}

// Defined here because Agent is complete only in this file, and destroying the stored agents needs
// the complete type.
MetadataRoad::~MetadataRoad() = default;

void MetadataRoad::push(const uint8_t* data, size_t size)
{
    const std::string metadata = text(data, size);
    for (auto& agent: m_agents)
    {
        analytics::test_support::overrideObjectAttributeSupport(agent.objectAttributes);
        // The clock advances for each agent and never goes back. Two agents at 40 ms a step means
        // that each sees its own packets 80 ms apart.
        m_timestampUs += 40'000;
        // The frame goes in first and shares the packet's timestamp, so an agent that works from
        // video frames already has one for that moment.
        if (m_withVideoFrames)
            agent.agent->pushVideoFrame(m_timestampUs);
        agent.agent->pushMetadata(m_timestampUs, metadata);
        checkPackets(agent.agent->packets());
        // The agents live on from input to input, so their packets are emptied here; otherwise old
        // ones would be checked again and pile up in memory.
        agent.agent->clearPackets();
    }
    analytics::test_support::overrideObjectAttributeSupport(std::nullopt);
}

} // namespace fuzz
