#include "privacy_zone_masking_setting_builder.h"

#include <algorithm>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/camera_answer.h>
#include <nx/vms_server_plugins/analytics/common/log.h>
#include <nx/vms_server_plugins/analytics/common/number_text.h>

#include "thermal_figures.h"

namespace nx::vms_server_plugins::analytics::thermal {

namespace {

FieldTable table()
{
    FieldTable table;
    table.rows = {
        checkBoxRow(kShieldEnableSetting, "Status", kShieldEnable).sentAs(CameraFlag::digits),
        checkBoxRow(kShowShieldEnableSetting, "Privacy Zone Masking Display", kShowShieldEnable)
            .sentAs(CameraFlag::digits),
    };
    table.layout = {groupNode("Privacy Zone Masking",
        {rowNode(kShieldEnableSetting), rowNode(kShowShieldEnableSetting), figuresNode()})};
    table.setCommand = {{kShieldEnableSetting}, {kShowShieldEnableSetting}};
    return table;
}

PageDescription page()
{
    PageDescription page;
    page.className = "privacyZoneMaskingSettingsBuilder";
    page.logPrefix = logPrefixOf(__FILE__);
    page.key = privacyZoneMaskingKey;
    page.caption = "Privacy Zone Masking";
    page.paramType = "shieldArea";
    page.paramLabel = "GetPrivacyZoneMaskingParam:";
    page.setLabel = "SetPrivacyZoneMaskingParam:";
    return page;
}

/**
 * The masks of a described region list into `regions`, their points put within the camera's
 * range; colours and show-on-camera flags, which the camera does not report, stay the slots'.
 * False, with nothing written, when a coordinate is not a number.
 */
bool takeMasks(const CountedBlock& masks, regionConfig* regions)
{
    regionConfig read[kMaxRegionCount];
    if (masks.entries.size() > (size_t) kMaxRegionCount)
        return false;
    for (size_t i = 0; i < masks.entries.size(); ++i)
    {
        const BlockEntry& mask = masks.entries[i];
        read[i] = regions[i];
        read[i].pointCount = (int) mask.inner.size();
        if (!takeAnsweredPoints(mask.inner, kPointX, kPointY, read[i].points))
            return false;
    }
    std::copy(read, read + masks.entries.size(), regions);
    return true;
}

} // namespace

privacyZoneMaskingSettingsBuilder::privacyZoneMaskingSettingsBuilder():
    FieldTablePage(page(), table())
{
}

std::string privacyZoneMaskingSettingsBuilder::figureItems() const
{
    return figureRepeater(maxRegionNum, "Polygon #", "PolygonFigure",
        settingId(kPolygonIntelligentSetting) + "#" + kFigureSetting,
        R"(, "minPoints": 3, "maxPoints": 8)");
}

void privacyZoneMaskingSettingsBuilder::readAbilityLine(
    const std::string& key, std::string_view text)
{
    // The page reads and writes eight polygons: more slots would lose what is drawn in them.
    if (key == kMaxRegionNum && readLeadingInt(text, maxRegionNum))
        maxRegionNum = std::clamp(maxRegionNum, 0, kMaxRegionCount);
}

std::string privacyZoneMaskingSettingsBuilder::recordFault(const CameraAnswer& answer) const
{
    const CountedBlock masks = readCountedBlock(answer, regionBlockGrammar());
    if (masks.broken())
        return "its masks do not add up: " + masks.fault;
    regionConfig probe[kMaxRegionCount];
    if (masks.described() && !takeMasks(masks, probe))
        return "a point of its masks is not a number";
    return FieldTablePage::recordFault(answer);
}

bool privacyZoneMaskingSettingsBuilder::reportsOwnValues(const CameraAnswer& answer) const
{
    return readCountedBlock(answer, regionBlockGrammar()).described();
}

void privacyZoneMaskingSettingsBuilder::readParamAnswer(const CameraAnswer& answer)
{
    FieldTablePage::readParamAnswer(answer);
    // The camera's list as a whole, or, when the answer gives none, the masks held before.
    const CountedBlock masks = readCountedBlock(answer, regionBlockGrammar());
    if (masks.described() && takeMasks(masks, m_regions))
    {
        m_regionCount = masks.count;
        m_masksKnown = true;
    }
}

int privacyZoneMaskingSettingsBuilder::getReginPoint(
    const std::string& figureText, regionConfig& region, std::string& err) const
{
    Json valueJson;
    if (!parseFigureValue(figureText, valueJson, err))
        return -1;
    const Json& figure = valueJson[kFigureJsonSetting];
    if (figure.is_null())
    {
        region.pointCount = 0;
    }
    else if (!takePolygonFigure(figure, region))
    {
        return 0;
    }
    region.showOnCamera = valueJson[kShowOnCameraJsonSetting].bool_value();
    return region.pointCount;
}

int privacyZoneMaskingSettingsBuilder::setReginPoint(
    int number, std::string& figureText, const regionConfig& region) const
{
    figureText = figureValue(region.points, number < 0 ? 0 : region.pointCount, region.color,
        region.showOnCamera, privacyZoneMaskingKey + "#" + std::to_string(number) + "#",
        /*isLine*/ false);
    return 0;
}

void privacyZoneMaskingSettingsBuilder::giveHostValues(SettingValues& values) const
{
    FieldTablePage::giveHostValues(values);
    for (int i = 1; i <= kMaxRegionCount; ++i)
    {
        std::string& figure =
            values[settingId(kPolygonIntelligentSetting) + std::to_string(i) + kFigureSetting];
        if (i <= m_regionCount)
            setReginPoint(i, figure, m_regions[i - 1]);
        else
            setReginPoint(-1, figure, m_regions[0]);
    }
}

int privacyZoneMaskingSettingsBuilder::takeHostFigures(
    const SettingValues& values, std::string& err)
{
    // Each slot holds the mask read from the camera (or last written) until the user changes
    // it: a polygon the host did not send, or sent back as shown, keeps the slot's mask, so
    // that masks beyond the slots the model offers stay too; only an empty figure removes
    // one. A polygon that cannot be taken (more than eight points) keeps the slot's mask as
    // well. The masks are then packed at the front in slot order. A polygon that is not JSON
    // stops the write, and the masks stay as they were.
    regionConfig regions[kMaxRegionCount];
    int filled = 0;
    bool drawn = false;
    for (int slot = 0; slot < kMaxRegionCount; ++slot)
    {
        const regionConfig* held = slot < m_regionCount ? &m_regions[slot] : nullptr;
        const std::string* text = changedHostValue(values,
            settingId(kPolygonIntelligentSetting) + std::to_string(slot + 1) + kFigureSetting);
        if (!text)
        {
            if (held)
                regions[filled++] = *held;
            continue;
        }
        regionConfig region = held ? *held : regionConfig();
        const int taken = getReginPoint(*text, region, err);
        if (taken < 0)
            return -1;
        drawn = drawn || taken > 0;
        // No points: the user emptied the slot. A polygon that could not be taken has left
        // the region as it was.
        if (region.pointCount > 0)
            regions[filled++] = region;
    }
    std::copy(std::begin(regions), std::end(regions), std::begin(m_regions));
    m_regionCount = filled;
    // A mask the user has drawn makes the list the user's, though the camera reported none.
    m_masksKnown = m_masksKnown || drawn;
    return 0;
}

std::string privacyZoneMaskingSettingsBuilder::setQueryParams() const
{
    // Without the camera's count the page knows nothing of its masks: the list would remove
    // them all.
    return tableQueryParams() + (m_masksKnown ? addRegionToStr(m_regions, m_regionCount) : "");
}

} // namespace nx::vms_server_plugins::analytics::thermal
