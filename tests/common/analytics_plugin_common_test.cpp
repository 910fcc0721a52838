#include <locale>
#include <optional>
#include <string>
#include <vector>

#include <limits>

#include <gtest/gtest.h>

#include <nx/sdk/helpers/device_info.h>
#include <nx/sdk/ptr.h>
#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>

namespace nx::vms_server_plugins::analytics {
namespace {

// What the outputs of parseDeviceUrl hold before the call, to see which ones it wrote.
const std::string kUnsetHost = "<unset>";
constexpr int kUnsetPort = -7;
constexpr bool kUnsetIsHttps = true;
constexpr int kUnsetChannel = -9;

struct DeviceUrlCase
{
    const char* url;
    bool accepted;
    std::string host;
    int port;
    bool isHttps;
    int channel;
};

TEST(ParseDeviceUrl, Cases)
{
    const DeviceUrlCase cases[] = {
        {"http://10.0.0.5/", true, "10.0.0.5", 80, false, 1},
        {"https://10.0.0.5/", true, "10.0.0.5", 443, true, 1},
        {"https://cam.local:8443/onvif/device_service?channel=2", true, "cam.local", 8443, true, 2},
        {"http://cam.local:8080/?channel=3&stream=1", true, "cam.local", 8080, false, 3},
        {"http://A:80x/", true, "A", 80, false, 1},
        {"http://A: 8080/", true, "A", 8080, false, 1},
        {"http://A:65535/", true, "A", 65535, false, 1},
        {"http://A/channel=2", true, "A", 80, false, 1},
        {"http://A/?channel=1?channel=4", true, "A", 80, false, 1},
        {"http://A/?channel=-2", true, "A", 80, false, -2},
        {"http://A/?channel= +5", true, "A", 80, false, 5},
        {"http://A/?channel=2147483647", true, "A", 80, false, 2147483647},
        {"http://A/?channel=-2147483648", true, "A", 80, false, -2147483647 - 1},

        // No "/" after the host: refused once the channel and the scheme flag are written.
        {"http://A:8080?channel=2", false, kUnsetHost, kUnsetPort, false, 2},
        {"http://A", false, kUnsetHost, kUnsetPort, false, 1},
        {"https://A", false, kUnsetHost, kUnsetPort, true, 1},

        // Not a scheme we speak, or not at the start.
        {nullptr, false, kUnsetHost, kUnsetPort, kUnsetIsHttps, kUnsetChannel},
        {"", false, kUnsetHost, kUnsetPort, false, 1},
        {"HTTP://A/", false, kUnsetHost, kUnsetPort, false, 1},
        {"rtsp://A/", false, kUnsetHost, kUnsetPort, false, 1},
        {" http://A/", false, kUnsetHost, kUnsetPort, false, 1},
        {"xhttp://A/", false, kUnsetHost, kUnsetPort, false, 1},
        {"rtsp://A/?next=http://B/", false, kUnsetHost, kUnsetPort, false, 1},

        // A plain-HTTP address later in a secure URL must not redirect the login.
        {"https://A/path?next=http://evil.example/", true, "A", 443, true, 1},
        {"https://A:8443/x/http://evil.example:80/?channel=2", true, "A", 8443, true, 2},

        // Ports that do not convert or that no socket can use.
        {"http://A:/", false, "A", kUnsetPort, false, 1},
        {"http://A:abc/", false, "A", kUnsetPort, false, 1},
        {"http://A:0/", false, "A", kUnsetPort, false, 1},
        {"http://A:-80/", false, "A", kUnsetPort, false, 1},
        {"http://A:65536/", false, "A", kUnsetPort, false, 1},
        {"http://A:99999/", false, "A", kUnsetPort, false, 1},
        {"http://A:99999999999999999999/", false, "A", kUnsetPort, false, 1},

        // Channels that do not convert.
        {"http://A/?channel=", false, kUnsetHost, kUnsetPort, false, kUnsetChannel},
        {"http://A/?channel=abc", false, kUnsetHost, kUnsetPort, false, kUnsetChannel},
        {"http://A/?channel=+-5", false, kUnsetHost, kUnsetPort, false, kUnsetChannel},
        {"http://A/?channel=99999999999", false, kUnsetHost, kUnsetPort, false, kUnsetChannel},
        {"https://A/?channel=2147483648", false, kUnsetHost, kUnsetPort, false, kUnsetChannel},

        // No usable host.
        {"http:///", false, kUnsetHost, kUnsetPort, false, 1},
        {"http://:80/", false, kUnsetHost, kUnsetPort, false, 1},
        {"http://A B/", false, kUnsetHost, kUnsetPort, false, 1},
        {"http://A\r\nX-Injected: 1/", false, kUnsetHost, kUnsetPort, false, 1},

        // User information is not understood and never sends the login elsewhere.
        {"http://user:pw@A/", false, kUnsetHost, kUnsetPort, false, 1},
        {"http://user:123@A/", false, kUnsetHost, kUnsetPort, false, 1},
        {"https://user@A/", false, kUnsetHost, kUnsetPort, true, 1},

        // Bracketed IPv6 literals are not understood.
        {"http://[::1]:80/", false, "[", kUnsetPort, false, 1},
        {"http://[fe80::1]/", false, "[fe80", kUnsetPort, false, 1},
    };

    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.url ? c.url : "(null)");
        std::string host = kUnsetHost;
        int port = kUnsetPort;
        bool isHttps = kUnsetIsHttps;
        int channel = kUnsetChannel;

        EXPECT_EQ(c.accepted, parseDeviceUrl(c.url, host, port, isHttps, channel));
        EXPECT_EQ(c.host, host);
        EXPECT_EQ(c.port, port);
        EXPECT_EQ(c.isHttps, isHttps);
        EXPECT_EQ(c.channel, channel);
    }
}

TEST(ParseDeviceUrl, FillsDeviceParam)
{
    // A new connection is what an "http://" URL without port or channel gives.
    DeviceParam param;
    EXPECT_FALSE(param.isHttps);
    EXPECT_EQ(1, param.channel);
    EXPECT_EQ(80, param.port);
    EXPECT_EQ("", param.host);

    ASSERT_TRUE(parseDeviceUrl(
        "https://192.168.1.20/onvif/device_service", param.host, param.port, param.isHttps,
        param.channel));
    EXPECT_EQ("192.168.1.20", param.host);
    EXPECT_EQ(443, param.port);
    EXPECT_TRUE(param.isHttps);
    EXPECT_EQ(1, param.channel);
}

/** A device whose host gave no login and no password (null texts). */
class DeviceWithoutCredentials: public nx::sdk::DeviceInfo
{
public:
    const char* login() const override { return nullptr; }
    const char* password() const override { return nullptr; }
};

TEST(ReadDeviceParam, FromDeviceInfo)
{
    const auto device = nx::sdk::makePtr<nx::sdk::DeviceInfo>();
    device->setUrl("https://cam.local:8443/onvif/device_service?channel=2");
    device->setLogin("admin");
    device->setPassword("secret");
    DeviceParam param;
    ASSERT_TRUE(readDeviceParam(device.get(), param));
    EXPECT_EQ("cam.local", param.host);
    EXPECT_EQ(8443, param.port);
    EXPECT_TRUE(param.isHttps);
    EXPECT_EQ(2, param.channel);
    EXPECT_EQ("admin", param.login);
    EXPECT_EQ("secret", param.password);

    const auto anonymous = nx::sdk::makePtr<DeviceWithoutCredentials>();
    anonymous->setUrl("http://10.0.0.5/");
    DeviceParam anonymousParam;
    anonymousParam.login = "stale";
    anonymousParam.password = "stale";
    ASSERT_TRUE(readDeviceParam(anonymous.get(), anonymousParam));
    EXPECT_EQ("", anonymousParam.login);
    EXPECT_EQ("", anonymousParam.password);
    EXPECT_EQ("10.0.0.5", anonymousParam.host);

    // An unreadable URL is reported; what parseDeviceUrl wrote before refusing stays.
    device->setUrl("http://A");
    DeviceParam refused;
    EXPECT_FALSE(readDeviceParam(device.get(), refused));
    EXPECT_EQ("", refused.host);
    EXPECT_EQ(1, refused.channel);

    DeviceParam untouched;
    untouched.login = "kept";
    EXPECT_FALSE(readDeviceParam(nullptr, untouched));
    EXPECT_EQ("kept", untouched.login);
    EXPECT_FALSE(checkProductModelAndVendor(static_cast<const nx::sdk::IDeviceInfo*>(nullptr)));
}

struct VendorModelCase
{
    const char* model;
    const char* vendor;
    bool accepted;
};

TEST(CheckProductModelAndVendor, BuildConfiguration)
{
    const VendorModelCase cases[] = {
        {"QVM-F2101", "Veltrix", true},
        {"QVM-F", "Veltrix", true},
        {"QVM-F2101", "Veltrix Technologies", true},
        {"QVM-F2101", "ACME-Veltrix", true},
        {"QVM-F2101", "veltrix", false},
        {"QVM-F2101", "VELTRIX", false},
        {"QVM-F2101", "Veltri", false},
        {"QVM-G2101", "Veltrix", false},
        {"qvm-f2101", "Veltrix", false},
        {"QVM-", "Veltrix", false},
        {" QVM-F2101", "Veltrix", false},
        {"", "Veltrix", false},
        {"QVM-F2101", "", false},
        {nullptr, "Veltrix", false},
        {"QVM-F2101", nullptr, false},
        {nullptr, nullptr, false},
    };

    for (const auto& c: cases)
    {
        SCOPED_TRACE(std::string(c.model ? c.model : "(null)") + " / "
            + (c.vendor ? c.vendor : "(null)"));
        EXPECT_EQ(c.accepted, checkProductModelAndVendor(c.model, c.vendor));
    }
}

TEST(CheckProductModelAndVendor, OtherConfigurations)
{
    const CustomConfig nordavi{false, "NORDAVI", "1.0", {"NV-"}};
    const CustomConfig open{false, "", "1.0", {}};
    const CustomConfig twoModels{false, "Veltrix", "1.0", {"ABC", "QVM-F"}};

    struct Case
    {
        const CustomConfig* config;
        const char* model;
        const char* vendor;
        bool accepted;
    };
    const Case cases[] = {
        {&nordavi, "NV-100", "NORDAVI", true},
        {&nordavi, "NV-100", "nordavi systems", true},
        {&nordavi, "NV-100", "NordAvi", true},
        {&nordavi, "nv-100", "nordavi", false}, //< Only the vendor ignores letter case.
        {&nordavi, "NV-100", "Veltrix", false},
        {&open, "anything", "anyone", true},
        {&open, "", "anyone", false},
        {&open, "anything", "", false},
        {&open, nullptr, "anyone", false},
        {&twoModels, "QVM-F1", "Veltrix", true},
        {&twoModels, "ABC1", "Veltrix", true},
        {&twoModels, "AB", "Veltrix", false},
    };

    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.config->vendor + ": " + (c.model ? c.model : "(null)") + " / "
            + c.vendor);
        EXPECT_EQ(c.accepted, detail::checkProductModelAndVendor(c.model, c.vendor, *c.config));
    }
}

TEST(ParseChannelIdByVsToken, Cases)
{
    struct Case
    {
        const char* token;
        int channel;
    };
    const Case cases[] = {
        {"videosource_cam3", 3},
        {"videosource_cam2", 2},
        {"videosource_config_cam4", 4},
        {"videosource_cam2_main", 2},
        {"videosource_cam 7", 7},
        {"videosource_cam-1", -1},
        {"videosource_cam+5", 5},
        {"videosource_cam", 0},
        {"videosource_config_cam", 0},
        {"VideoSource_cam3", 0},
        {"profile_1", 0},
        {"xvideosource_cam3", 0},
        {"", 0},
        {nullptr, 0},
        {"videosource_cam99999999999", 0},
        {"videosource_config_cam99999999999999999999", 0},
        {"videosource_cam2147483647", 2147483647},
    };

    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.token ? c.token : "(null)");
        EXPECT_EQ(c.channel, parseChannelIdByVsToken(c.token));
    }
}

class ObjectAttributeSupport: public ::testing::Test
{
protected:
    void TearDown() override { test_support::overrideObjectAttributeSupport(std::nullopt); }
};

TEST_F(ObjectAttributeSupport, FollowsBuildUnlessOverridden)
{
    EXPECT_FALSE(checkSupportObjectAttritube()); //< Off in this build.

    test_support::overrideObjectAttributeSupport(true);
    EXPECT_TRUE(checkSupportObjectAttritube());

    test_support::overrideObjectAttributeSupport(false);
    EXPECT_FALSE(checkSupportObjectAttritube());

    test_support::overrideObjectAttributeSupport(true);
    test_support::overrideObjectAttributeSupport(std::nullopt);
    EXPECT_FALSE(checkSupportObjectAttritube());
}

TEST(ToLower, OnlyAsciiCapitalsChange)
{
    EXPECT_EQ("nordavi-123 ok", toLower("NorDAVI-123 OK"));
    EXPECT_EQ("\xC3\x89t\xC3\xA9", toLower("\xC3\x89T\xC3\xA9"));
    EXPECT_EQ("", toLower(""));
}

regionConfig makeRegion(std::vector<std::pair<float, float>> points)
{
    regionConfig region;
    region.pointCount = static_cast<int>(points.size());
    for (size_t i = 0; i < points.size() && i < kMaxRegionPointCount; ++i)
    {
        region.points[i][0] = points[i].first;
        region.points[i][1] = points[i].second;
    }
    return region;
}

TEST(AddRegionToStr, Lists)
{
    const regionConfig twoRegions[] = {
        makeRegion({{10, 20}, {30, 20}, {30.5f, 40}}),
        makeRegion({}),
    };
    const regionConfig onePoint[] = {makeRegion({{0, 100}})};
    const regionConfig nearlyHundred[] = {makeRegion({{99.99f, 0.1f}})};
    regionConfig negativePoints[1];
    negativePoints[0].pointCount = -3;

    struct Case
    {
        const char* name;
        const regionConfig* regions;
        int count;
        std::string expected;
    };
    const Case cases[] = {
        {"none", twoRegions, 0, "&areaParamAction=remove&regionCount=0"},
        {"negative count", twoRegions, -1, "&areaParamAction=remove&regionCount=0"},
        {"null records", nullptr, 3, "&areaParamAction=remove&regionCount=0"},
        {"two regions", twoRegions, 2,
            "&regionCount=2&regionBegin=1&pointCount=3&pointBegin=1&pointX=10.000000"
            "&pointY=20.000000&next_pointURL=2&pointX=30.000000&pointY=20.000000&next_pointURL=3"
            "&pointX=30.500000&pointY=40.000000&pointEnd=3&next_regionURL=2&pointCount=0"
            "&regionEnd=2"},
        {"one point", onePoint, 1,
            "&regionCount=1&regionBegin=1&pointCount=1&pointBegin=1&pointX=0.000000"
            "&pointY=100.000000&pointEnd=1&regionEnd=1"},
        {"float rounding", nearlyHundred, 1,
            "&regionCount=1&regionBegin=1&pointCount=1&pointBegin=1&pointX=99.989998"
            "&pointY=0.100000&pointEnd=1&regionEnd=1"},
        {"negative point count", negativePoints, 1,
            "&regionCount=1&regionBegin=1&pointCount=0&regionEnd=1"},
    };

    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, addRegionToStr(c.regions, c.count));
    }
}

TEST(AddRegionToStr, CountsBeyondCapacityAreCut)
{
    // Exactly the capacity: a read past the end shows in the sanitizer build.
    std::vector<regionConfig> regions(kMaxRegionCount);
    for (auto& region: regions)
        region.pointCount = 1;
    regions.back().pointCount = kMaxRegionPointCount + 1;

    const std::string text = addRegionToStr(regions.data(), kMaxRegionCount + 1);
    EXPECT_EQ(0u, text.find("&regionCount=8&regionBegin=1&"));
    EXPECT_NE(std::string::npos, text.find("&next_regionURL=8&pointCount=8&pointBegin=1&"));
    EXPECT_NE(std::string::npos, text.find("&next_pointURL=8&pointX=0.000000&pointY=0.000000"
        "&pointEnd=8&regionEnd=8"));
    EXPECT_EQ(text.size() - std::string("&regionEnd=8").size(), text.rfind("&regionEnd=8"));
    EXPECT_EQ(std::string::npos, text.find("next_regionURL=9"));
    EXPECT_EQ(std::string::npos, text.find("next_pointURL=9"));
}

TEST(AddScheduleToStr, Lists)
{
    const scheduleConfig two[] = {{1, 0, 43200}, {3, 3600, 86400}};
    const scheduleConfig sameDay[] = {{1, 0, 3600}, {1, 7200, 10800}, {2, 0, 86400}};
    const scheduleConfig interleaved[] = {{1, 0, 1}, {2, 2, 3}, {1, 4, 5}};
    const scheduleConfig odd[] = {{9, 0, 1}, {-1, 2, 3}, {9, 4, 5}, {0, 6, 7}};

    struct Case
    {
        const char* name;
        std::string (*function)(const scheduleConfig*, int);
        const scheduleConfig* entries;
        int count;
        std::string expected;
    };
    const Case cases[] = {
        {"plain, none", &addScheduleToStr, two, 0, "&weekDayCount=0"},
        {"numbered, none", &addScheduleNumToStr, two, 0, "&weekDayCount=0"},
        {"plain, negative", &addScheduleToStr, two, -4, "&weekDayCount=0"},
        {"numbered, null records", &addScheduleNumToStr, nullptr, 2, "&weekDayCount=0"},
        {"plain, two", &addScheduleToStr, two, 2,
            "&weekDayCount=2&weekDayBegin=1&weekDay=1&startTime=0&endTime=43200"
            "&next_weekDayURL=2&weekDay=3&startTime=3600&endTime=86400&weekDayEnd=2"},
        {"numbered, same weekday", &addScheduleNumToStr, sameDay, 3,
            "&weekDayCount=3&weekDayBegin=1&weekDay=1&startTime1=0&endTime1=3600"
            "&next_weekDayURL=2&weekDay=1&startTime2=7200&endTime2=10800&next_weekDayURL=3"
            "&weekDay=2&startTime1=0&endTime1=86400&weekDayEnd=3"},
        {"numbered, counters per weekday", &addScheduleNumToStr, interleaved, 3,
            "&weekDayCount=3&weekDayBegin=1&weekDay=1&startTime1=0&endTime1=1"
            "&next_weekDayURL=2&weekDay=2&startTime1=2&endTime1=3&next_weekDayURL=3"
            "&weekDay=1&startTime2=4&endTime2=5&weekDayEnd=3"},
        {"numbered, weekdays outside 0 to 7", &addScheduleNumToStr, odd, 4,
            "&weekDayCount=4&weekDayBegin=1&weekDay=9&startTime1=0&endTime1=1"
            "&next_weekDayURL=2&weekDay=-1&startTime1=2&endTime1=3&next_weekDayURL=3"
            "&weekDay=9&startTime2=4&endTime2=5&next_weekDayURL=4"
            "&weekDay=0&startTime1=6&endTime1=7&weekDayEnd=4"},
    };

    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, c.function(c.entries, c.count));
    }
}

TEST(AddScheduleToStr, CountsBeyondCapacityAreCut)
{
    // Exactly the capacity: a read past the end shows in the sanitizer build.
    std::vector<scheduleConfig> entries(kMaxScheduleCount);
    for (auto& entry: entries)
        entry = {7, 0, 86400};

    for (const auto function: {&addScheduleToStr, &addScheduleNumToStr})
    {
        const std::string text = function(entries.data(), kMaxScheduleCount + 1);
        EXPECT_EQ(0u, text.find("&weekDayCount=70&weekDayBegin=1&"));
        const std::string end = "&weekDayEnd=70";
        EXPECT_EQ(text.size() - end.size(), text.rfind(end));
        EXPECT_EQ(std::string::npos, text.find("next_weekDayURL=71"));
    }
    EXPECT_NE(std::string::npos,
        addScheduleNumToStr(entries.data(), kMaxScheduleCount).find("&startTime70=0&endTime70=86400"));
}

TEST(FloatToString, Cases)
{
    struct Case
    {
        float value;
        std::string text;
    };
    const Case cases[] = {
        {36.5f, "36.5"},
        {100.0f, "100"},
        {0.1f, "0.1"},
        {1234567.0f, "1234567"},
        {1e6f, "1000000"},
        {-2147483648.0f, "-2147483648"},
        {25.123457f, "25.123457"},
        {3.4e38f, "339999995214436424907732413799364296704"},
        {-0.0f, "0"},
        {50.0f, "50"},
        {19.5f, "19.5"},
        {0.95f, "0.95"},
        {-2.5f, "-2.5"},
        {0.0f, "0"},
        {25.5f, "25.5"},
        {0.00001f, "0.00001"},
        {123456.0f, "123456"},
    };

    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.text, floatToString(c.value));
    }
}

TEST(DoubleToString, FewestDigitsThatReadBackToTheSameDouble)
{
    const struct
    {
        double value;
        const char* text;
    } cases[] = {
        {48.3, "48.3"}, {23.2, "23.2"}, {16777217.0, "16777217"}, {0.1, "0.1"},
        {-2.5, "-2.5"}, {-0.0, "0"}, {1e21, "1000000000000000000000"},
        {std::numeric_limits<double>::infinity(), "0"},
        {std::numeric_limits<double>::quiet_NaN(), "0"},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.text, doubleToString(c.value));
    }
    // The largest double in full, never cut.
    EXPECT_EQ(309U, doubleToString(std::numeric_limits<double>::max()).size());
}

TEST(FloatToString, IgnoresGlobalLocale)
{
    struct CommaPunct: std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
    };
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    const std::string text = floatToString(36.5f);
    std::locale::global(previous);
    EXPECT_EQ("36.5", text);
}

TEST(UrlWithoutUserInfo, DropsEveryUserInformationAndKeepsTheRest)
{
    struct Case
    {
        std::string url;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"http://10.0.0.5:8080/onvif?channel=2", "http://10.0.0.5:8080/onvif?channel=2"},
        {"http://admin:secret@10.0.0.5/", "http://10.0.0.5/"},
        // The authority ends at the first "/": a password holding one cannot be told from a
        // path, so what could be part of it is hidden.
        {"https://viewer:a/b?c#d@cam:443/x", "https://.../..."},
        {"http://u:p@cam/?next=http://v:q@other/", "http://cam/..."},
        {"user:pw@cam", "cam"},
        {"", ""},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(urlWithoutUserInfo(c.url), c.expected);
    }
}

} // namespace
} // namespace nx::vms_server_plugins::analytics
