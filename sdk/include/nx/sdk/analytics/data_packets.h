/*
 * Defines what travels from the host into a device agent: packets read through abstract
 * interfaces, and the request saying which metadata is wanted. A receiver asks a packet for its
 * kind, casts to the interface that goes with it, and reads the payload as a pointer plus a byte
 * count. The concrete classes own their strings and buffers and lend out raw pointers, so a
 * pointer is good only while the packet lives and its buffer is not replaced.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nx/sdk/ref_countable.h>

namespace nx::sdk::analytics {

/** What the host pushes into a device agent: a video frame or a metadata packet. */
class IDataPacket: public IRefCountable
{
public:
    enum class Kind: int { compressedVideo, customMetadata };

    virtual Kind kind() const = 0;
    virtual int64_t timestampUs() const = 0;
};

class ICompressedVideoPacket: public IDataPacket
{
public:
    // Final, so a class built on this interface cannot report another kind; a cast chosen from
    // kind() depends on that.
    Kind kind() const final { return Kind::compressedVideo; }
    virtual const char* codec() const = 0;
    virtual const char* data() const = 0;
    virtual int dataSize() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
};

/** Metadata of the camera that the host passes on as it came, e.g. XML text (not terminated). */
class ICustomMetadataPacket: public IDataPacket
{
public:
    Kind kind() const final { return Kind::customMetadata; }
    virtual const char* codec() const = 0;
    virtual const char* data() const = 0;
    virtual int dataSize() const = 0;
};

class CompressedVideoPacket: public RefCountable<ICompressedVideoPacket>
{
public:
    CompressedVideoPacket(int64_t timestampUs, std::string codec = "h264", int width = 1920,
        int height = 1080):
        m_timestampUs(timestampUs), m_codec(std::move(codec)), m_width(width), m_height(height)
    {
    }

    // Takes over the buffer by move. A pointer obtained from data() earlier must not be used
    // afterwards. Without this call the size is 0, and data() may then be null.
    void setData(std::vector<char> data) { m_data = std::move(data); }

    int64_t timestampUs() const override { return m_timestampUs; }
    const char* codec() const override { return m_codec.c_str(); }
    const char* data() const override { return m_data.data(); }
    int dataSize() const override { return (int) m_data.size(); }
    int width() const override { return m_width; }
    int height() const override { return m_height; }

private:
    int64_t m_timestampUs;
    std::string m_codec;
    std::vector<char> m_data;
    int m_width;
    int m_height;
};

class CustomMetadataPacket: public RefCountable<ICustomMetadataPacket>
{
public:
    // The text is copied into a byte vector without the terminating zero: "abcd" gives a
    // dataSize() of 4, and a reader looking for a zero byte would run past the end.
    CustomMetadataPacket(int64_t timestampUs, std::string data, std::string codec = "xml"):
        m_timestampUs(timestampUs), m_data(data.begin(), data.end()), m_codec(std::move(codec))
    {
    }

    int64_t timestampUs() const override { return m_timestampUs; }
    const char* codec() const override { return m_codec.c_str(); }
    const char* data() const override { return m_data.data(); }
    int dataSize() const override { return (int) m_data.size(); }

private:
    int64_t m_timestampUs;
    std::vector<char> m_data; //< Deliberately not terminated: readers must respect dataSize().
    std::string m_codec;
};

/** Which metadata the host wants from an agent. */
class IMetadataTypes: public IRefCountable
{
public:
    virtual bool isEmpty() const = 0;
    virtual int eventTypeCount() const = 0;
    virtual const char* eventTypeId(int index) const = 0;
    virtual int objectTypeCount() const = 0;
    virtual const char* objectTypeId(int index) const = 0;
};

class MetadataTypes: public RefCountable<IMetadataTypes>
{
public:
    void addEventTypeId(std::string id) { m_eventTypeIds.push_back(std::move(id)); }
    void addObjectTypeId(std::string id) { m_objectTypeIds.push_back(std::move(id)); }

    // True only when both lists are empty: a request for object types alone is not empty.
    bool isEmpty() const override { return m_eventTypeIds.empty() && m_objectTypeIds.empty(); }
    int eventTypeCount() const override { return (int) m_eventTypeIds.size(); }
    const char* eventTypeId(int index) const override { return at(m_eventTypeIds, index); }
    int objectTypeCount() const override { return (int) m_objectTypeIds.size(); }
    const char* objectTypeId(int index) const override { return at(m_objectTypeIds, index); }

private:
    // Bounds check shared by both id getters: with two ids, indexes 0 and 1 give text, while -1
    // and 2 give null. The text belongs to the list, and adding another id may move it.
    static const char* at(const std::vector<std::string>& list, int index)
    {
        return (index >= 0 && index < (int) list.size()) ? list[index].c_str() : nullptr;
    }

private:
    std::vector<std::string> m_eventTypeIds;
    std::vector<std::string> m_objectTypeIds;
};

} // namespace nx::sdk::analytics
