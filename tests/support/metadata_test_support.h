// What the tests of the metadata parsers share: recorded documents, the items of a camera
// notification, the attributes of an object, and a packet that is longer than it says.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "host_objects.h"
#include "test_host.h"

namespace test {

/** The whole file as it is on disk; empty when it cannot be read. */
inline std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

/** A SimpleItem of a notification's Source or Data. */
inline std::string simpleItem(const std::string& name, const std::string& value)
{
    return R"(<tt:SimpleItem Name=")" + name + R"(" Value=")" + value + R"("/>)";
}

/** The channel 1 Source item of a notification. */
const std::string kChannel1Source =
    R"(<tt:SimpleItem Name="VideoSourceConfigurationToken" Value="videosource_config_cam1"/>)";

using AttributeList = std::vector<std::pair<std::string, std::string>>;

/** The object's attributes as (name, value), in the order the host got them. */
inline AttributeList attributesOf(const ObjectRecord& object)
{
    AttributeList result;
    for (const auto& attribute: object.attributes)
        result.emplace_back(attribute.name, attribute.value);
    return result;
}

/** Metadata whose text is followed in memory by more bytes that are not part of it. */
class OverlongMetadataPacket: public HostObject<nx::sdk::analytics::ICustomMetadataPacket>
{
public:
    OverlongMetadataPacket(const std::string& text, const std::string& following):
        m_buffer(text + following), m_size((int) text.size())
    {
    }

    int64_t timestampUs() const override { return 1; }
    const char* codec() const override { return "xml"; }
    const char* data() const override { return m_buffer.data(); }
    int dataSize() const override { return m_size; }
    const char* contextData() const override { return nullptr; }
    int contextDataSize() const override { return 0; }

private:
    std::string m_buffer;
    int m_size;
};

} // namespace test
