/*
 * Describes the ambient temperature page as data: a table of two decimal fields and a page
 * description, both handed to FieldTablePage by the constructor. This code does no reading or
 * sending of its own, so a change to the page is a change to these two descriptions.
 */
#include "ambient_temperature_setting_builder.h"

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/log.h>

namespace nx::vms_server_plugins::analytics::thermal {

namespace {

// Anchored at both ends, so the whole text must fit: "36" and "36.5" pass, while "-5", "36.", ".5"
// and an empty text do not.
const Validation kTemperatureCheck{
    R"(^[0-9]+(\.[0-9]+)?$)", "Only numbers or decimal values can be entered."};
const Validation kDisplayOnlyCheck{R"(^[0-9]+(\.[0-9]+)?$)", "Can only display, cannot be set."};

FieldTable table()
{
    FieldTable table;
    table.rows = {
        textRow(kEnvTemperatureSetting, "Ambient Temperature", FieldType::decimal, "0",
            kEnvironmentTemperature).validatedBy(kTemperatureCheck),
        // Shown only: taken from the host but never sent.
        textRow(kSelfAdaptiveEnvTempSetting, "Self-adaptive Temperature", FieldType::decimal, "0",
            kSelfAdaptiveEnvironmentTemperature)
            .describedAs("Can only display, cannot be set.").validatedBy(kDisplayOnlyCheck),
    };
    table.layout = {groupNode("Ambient Temperature",
        {rowNode(kEnvTemperatureSetting), rowNode(kSelfAdaptiveEnvTempSetting)})};
    // Names the first row alone; adding the self-adaptive row here would make it part of the
    // command.
    table.setCommand = {{kEnvTemperatureSetting}};
    return table;
}

PageDescription page()
{
    PageDescription page;
    page.className = "ambientTemperatureSettingsBuilder";
    page.logPrefix = logPrefixOf(__FILE__);
    page.key = ambientTemperatureKey;
    page.caption = "Ambient Temperature";
    page.paramType = "environmentTemperature";
    page.paramLabel = "GetAmbientTemperatureParam:";
    page.setLabel = "SetPerimeterParam:";
    return page;
}

} // namespace

ambientTemperatureSettingsBuilder::ambientTemperatureSettingsBuilder():
    FieldTablePage(page(), table())
{
}

} // namespace nx::vms_server_plugins::analytics::thermal
