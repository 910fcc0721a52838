/*
 * Describes a display-only settings page of two text rows as plain data. table() gives the rows
 * and their layout, page() gives the camera query, and the constructor hands both to
 * FieldTablePage, which does the work.
 */
#include "version_information_setting_builder.h"

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/log.h>

namespace nx::vms_server_plugins::analytics::thermal {

namespace {

const std::string kCannotBeSet = "Can only display, cannot be set.";
const Validation kDisplayOnlyCheck{nullptr, "Can only display, cannot be set."};

FieldTable table()
{
    FieldTable table;
    table.rows = {
        textRow(kVersionSetting, "MCU Version", FieldType::text, "0", kVersion)
            .describedAs(kCannotBeSet).validatedBy(kDisplayOnlyCheck),
        textRow(kSequenceSetting, "MCU Sequence Number", FieldType::text, "0", kSequence)
            .describedAs(kCannotBeSet).validatedBy(kDisplayOnlyCheck),
    };
    // The layout refers to the rows by setting id, so the ids here have to be those used in the
    // rows above.
    table.layout = {groupNode("Version Information",
        {rowNode(kVersionSetting), rowNode(kSequenceSetting)})};
    return table;
}

PageDescription page()
{
    PageDescription page;
    page.className = "versionInformationSettingsBuilder";
    page.logPrefix = logPrefixOf(__FILE__);
    page.key = versionInformationKey;
    page.caption = "Version Information";
    page.paramType = "AIThermalVersionInfo";
    page.paramLabel = "GetVersionInformationParam:";
    // The version belongs to the camera as a whole, and nothing of it can be set.
    page.paramQueryNamesChannel = false;
    // Host values are still taken, but nothing is sent, which is why setLabel stays empty.
    page.hasSetCommand = false;
    return page;
}

} // namespace

versionInformationSettingsBuilder::versionInformationSettingsBuilder():
    FieldTablePage(page(), table())
{
}

} // namespace nx::vms_server_plugins::analytics::thermal
