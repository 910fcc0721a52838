/*
 * Checks how elements of metadata XML are found and how the edges of a box become a Rect. Names
 * are compared after the first ':', with letter case kept. Edges run from -1 to 1 with y pointing
 * up, while the Rect holds a corner and a size as fractions of the frame with y pointing down. The
 * last test calls the arithmetic without XML and shows that dropping an overflowed box is a
 * separate step.
 */
#include <cmath>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <nx/vms_server_plugins/analytics/common/metadata_xml.h>

namespace nx::vms_server_plugins::analytics {
namespace {

using nx::sdk::analytics::Rect;

// Tolerates the rounding of float arithmetic, and goes on after a mismatch so that one run reports
// every wrong member.
void expectRect(const Rect& expected, const Rect& actual)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x);
    EXPECT_FLOAT_EQ(expected.y, actual.y);
    EXPECT_FLOAT_EQ(expected.width, actual.width);
    EXPECT_FLOAT_EQ(expected.height, actual.height);
}

TEST(MetadataXml, LookupsIgnorePrefixesButNotLetterCase)
{
    tinyxml2::XMLDocument document;
    ASSERT_EQ(tinyxml2::XML_SUCCESS, document.Parse(
        "<tt:Root><frame id='0'/><tt:Frame id='1'/><x/><Frame id='2'/><a:b:Frame id='3'/>"
        "</tt:Root>"));
    auto* root = firstChildElementByLocalName(&document, "Root");
    ASSERT_NE(nullptr, root);

    // The element with id 0 is passed over because its name is in lower case.
    auto* first = firstChildElementByLocalName(root, "Frame");
    ASSERT_NE(nullptr, first);
    EXPECT_STREQ("1", first->Attribute("id"));
    auto* second = nextSiblingElementByLocalName(first, "Frame");
    ASSERT_NE(nullptr, second);
    EXPECT_STREQ("2", second->Attribute("id"));
    // Only the first ':' separates the prefix.
    EXPECT_EQ(nullptr, nextSiblingElementByLocalName(second, "Frame"));
    // The element with id 3 comes later, but its local name is "b:Frame", so id 2 is the last
    // match.
    EXPECT_STREQ("2", lastChildElementByLocalName(root, "Frame")->Attribute("id"));

    // A null name matches whichever element comes first.
    EXPECT_STREQ("0", firstChildElementByLocalName(root, nullptr)->Attribute("id"));
    EXPECT_EQ(nullptr, firstChildElementByLocalName(nullptr, "Frame"));
    EXPECT_EQ(nullptr, nextSiblingElementByLocalName(nullptr, "Frame"));
    EXPECT_EQ(nullptr, lastChildElementByLocalName(nullptr, "Frame"));
}

struct BoxCase
{
    const char* name;
    const char* rectangle;
    Rect expected;
};

TEST(MetadataXml, RectangleBox)
{
    const BoxCase cases[] = {
        {"whole frame", R"(<Rectangle left="-1" top="1" right="1" bottom="-1"/>)",
            Rect(0, 0, 1, 1)},
        {"centre", R"(<tt:Rectangle tt:Left="-0.5" TOP="0.5" right="0.5" bottom="-0.5"/>)",
            Rect(0.25F, 0.25F, 0.5F, 0.5F)},
        // A missing left or top edge counts as 0 in the size; its own value stays unset.
        {"no left, no top", R"(<Rectangle right="0.5" bottom="-0.5"/>)",
            Rect(-1, -1, 0.25F, 0.25F)},
        {"no edges", "<Rectangle/>", Rect()},
        {"texts without numbers", R"(<Rectangle left="a" top="b" right="c" bottom="d"/>)",
            Rect(0.5F, 0.5F, 0, 0)},
        // Edges at the float limits overflow the size: no box rather than an infinite one.
        {"overflowing width",
            R"(<Rectangle left="-3.4e38" top="1" right="3.4e38" bottom="-1"/>)", Rect()},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        tinyxml2::XMLDocument document;
        ASSERT_EQ(tinyxml2::XML_SUCCESS, document.Parse(c.rectangle));
        expectRect(c.expected, readRectangleBox(document.RootElement()));
    }
    expectRect(Rect(), readRectangleBox(nullptr));
}

TEST(MetadataXml, FrameRectOfEdgesAsGiven)
{
    CameraBoxEdges edges;
    edges.left = 0.2F;
    edges.top = -0.1F;
    edges.right = 0.9F;
    edges.bottom = -0.7F;
    // The width is (0.9 - 0.2) / 2 = 0.35 and the height (-0.1 + 0.7) / 2 = 0.3.
    expectRect(Rect(0.6F, 0.55F, 0.35F, 0.3F), frameRectOf(edges));

    // Each edge fits a float, but their distance of 6e38 is beyond its limit of about 3.4e38, so
    // the width becomes infinite.
    edges.right = 3e38F;
    edges.left = -3e38F;
    const Rect overflowing = frameRectOf(edges);
    EXPECT_FALSE(std::isfinite(overflowing.width));
    expectRect(Rect(), unsetUnlessFinite(overflowing));
}

} // namespace
} // namespace nx::vms_server_plugins::analytics
