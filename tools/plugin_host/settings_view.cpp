#include "settings_view.h"

#include <set>

#include "console.h"

namespace plugin_host {

namespace {

bool anyValue(const SettingsPage& page, const test::StringMap& values)
{
    for (const auto& id: page.ids)
    {
        if (values.count(id))
            return true;
    }
    return false;
}

std::string pageTitle(const SettingsPage& page)
{
    if (page.name.empty())
        return "The plugin's own switches";
    return page.caption.empty() ? page.name : page.name + " (" + page.caption + ")";
}

} // namespace

ReadStatus readStatus(const SettingsModel& model, const test::StringMap& values)
{
    ReadStatus status;
    for (const auto& page: model.pages())
    {
        if (page.name.empty())
            continue;
        ++status.pages;
        if (!anyValue(page, values))
            status.unread.push_back(&page);
    }
    return status;
}

std::string counted(size_t count, const std::string& unit)
{
    return std::to_string(count) + " " + unit + (count == 1 ? "" : "s");
}

std::string unreadLine(const ReadStatus& status, const std::string& unit)
{
    std::string line = std::to_string(status.unread.size()) + " of "
        + counted(status.pages, unit) + " could not be read:";
    for (size_t i = 0; i < status.unread.size(); ++i)
        line += (i == 0 ? " " : ", ") + pageTitle(*status.unread[i]);
    return line;
}

void printValuesByPage(const SettingsModel& model, const test::StringMap& values,
    const ValueStyle& style)
{
    const std::string inner = style.indent + "  ";
    for (const auto& page: model.pages())
    {
        const bool read = page.name.empty() || anyValue(page, values) || !style.fromCamera;
        out() << style.indent << pageTitle(page)
            << (read ? ":" : ": not read from the camera; the plugin's defaults:") << "\n";
        for (const auto& id: page.ids)
        {
            const SettingItem& setting = *model.find(id);
            const auto value = values.find(id);
            const bool hasDefault = setting.item.contains("defaultValue");
            std::string shown = value != values.end() ? value->second
                : hasDefault ? defaultText(setting) : "(none)";
            if (style.rounded)
                shown = roundedForDisplay(shown);
            out() << inner << id;
            if (style.withAllowed)
                out() << " (" << typeName(setting) << ": " << allowedValues(setting) << ")";
            out() << " = " << shown << (value == values.end() && hasDefault ? " (default)" : "")
                << "\n";
        }
    }
    if (!style.withOthers)
        return;
    bool first = true;
    for (const auto& [id, value]: values)
    {
        if (model.find(id))
            continue;
        if (first)
            out() << style.indent << "Held by the agent beyond the settings model:\n";
        first = false;
        out() << inner << id << " = " << (style.rounded ? roundedForDisplay(value) : value)
            << "\n";
    }
}

} // namespace plugin_host
