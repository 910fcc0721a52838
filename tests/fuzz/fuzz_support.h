// What the fuzz targets share: a quiet log, a camera address that nothing answers, the checks
// every result of outside input must pass, and device agents fed as the host feeds them.
// A failed check aborts, so that libFuzzer and the corpus replay both report the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nx/vms_server_plugins/analytics/common/intelligent_event_setting.h>

#include <support/test_host.h>

namespace fuzz {

using SettingValues = std::map<std::string, std::string>;

/** The input as a text (it may hold any byte, zero included). */
std::string text(const uint8_t* data, size_t size);

/** Drops the library's log lines: writing them would be most of the work. */
void quietLog();

/**
 * A camera connection to 127.0.0.1 on a port nothing listens on, so that a request to it
 * fails at once without leaving the machine.
 */
nx::vms_server_plugins::analytics::DeviceParam unreachableCamera();

/** The same camera as the host describes it, on channel 1. */
test::DeviceSpec unreachableDevice();

/** Prints what failed and aborts. */
[[noreturn]] void fail(const std::string& what, const std::string& detail);

/** A CGI query never carries a non-finite number ("inf", "nan" in any letter case). */
void checkQuery(const std::string& query);

/**
 * The same for the query written after reading `cameraAnswer`, but for the values that are the
 * camera's own text for their key (a switch written in a form no reader takes goes back as the
 * camera wrote it): those are the camera's, not numbers the plugin made.
 */
void checkQuery(const std::string& query, const std::string& cameraAnswer);

/**
 * A write after reading `cameraAnswer` never says "no regions" ("regionCount=0") when the
 * answer holds a region block: a count of none does not add up with a block after it, and
 * such an answer is no reading, not one of no regions (lines, masks) to write back.
 */
void checkRegionsKept(const std::string& query, const std::string& cameraAnswer);

/**
 * A builder's judgement of a set answer (`taken`): the rule every rule and page shares, and
 * what it must hold: a taken answer holds "OK" as a word of its own and says neither "error"
 * nor "NOT OK"; "NOT OK" or "error" added to it (the words apart by blanks, punctuation or a
 * no-break space, not by markup), or its "OK" made part of a word ("TOKEN"), makes it a
 * refusal, which lamp commands read alike.
 */
void checkSetAnswer(bool taken, const std::string& answer);

/** A query value with its "%XX" escapes turned back into bytes. */
std::string percentDecoded(const std::string& text);

/** Whether the setting id names a figure (it ends in ".figure"). */
bool isFigureId(const std::string& id);

/**
 * The host values as a server holds them after the agent's answer: every setting of the
 * section (a builder's settings-model piece) that the answer left without a value gets its
 * default, which the next save sends back.
 */
void addModelDefaults(SettingValues& values, const std::string& sectionPiece);

/** Every figure value among the host values is JSON whose numbers are finite. */
void checkHostValues(const SettingValues& values);

/**
 * What a device agent pushed: every object has a type id; every box is unset or finite and
 * inside the frame.
 */
void checkPackets(const std::vector<test::PacketRecord>& packets);

/**
 * Device agents of one sub-plugin attached to an unreachable camera: one with object
 * attributes as this build has them, one with them forced on. Each input goes to both, after
 * a video frame where the sub-plugin stamps objects with video time.
 */
class MetadataRoad
{
public:
    MetadataRoad(int pluginIndex, bool withVideoFrames, const SettingValues& settings = {});
    ~MetadataRoad();

    /** Pushes the bytes as one custom metadata packet to every agent and checks the result. */
    void push(const uint8_t* data, size_t size);

private:
    struct Agent;

    std::shared_ptr<test::Library> m_library;
    std::shared_ptr<test::HostEngine> m_engine;
    std::vector<Agent> m_agents;
    bool m_withVideoFrames;
    int64_t m_timestampUs = 1'000'000;
};

/** The library's plugins, by their index of createNxPluginByIndex. */
enum PluginIndex
{
    kIntelligentPlugin = 0,
    kObjectDetectionPlugin = 1,
    kThermalPlugin = 2,
    kFirePlugin = 3,
    kLprPlugin = 4,
};

/**
 * The input pushed to the agents of the library's plugin `pluginIndex` (linked in, reached
 * through createNxPluginByIndex), which are made at the first input.
 */
template<int pluginIndex>
int pushMetadata(const uint8_t* data, size_t size, bool withVideoFrames,
    const SettingValues& settings = {})
{
    static MetadataRoad road(pluginIndex, withVideoFrames, settings);
    road.push(data, size);
    return 0;
}

} // namespace fuzz
