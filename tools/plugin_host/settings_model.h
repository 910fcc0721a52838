// A device agent's settings model as a host reads it: every setting with its type, range or
// choices and default, the page (named section) that holds it, and the check of a value
// against it before anything is sent.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <support/test_host.h>

namespace plugin_host {

struct SettingItem
{
    std::string id;
    std::string type;
    /** The named section that holds the setting; empty for the plugin's own switches. */
    std::string page;
    /** The model item, repeated items with their number in place of "#". */
    nlohmann::json item;
};

struct SettingsPage
{
    std::string name; //< Empty: the settings outside every named section.
    std::string caption;
    std::vector<std::string> ids;
};

class SettingsModel
{
public:
    /** The model of a JSON text; empty when the text is no model. */
    static SettingsModel parse(const std::string& text);

    /** The "deviceAgentSettingsModel" of an engine manifest. */
    static SettingsModel ofEngineManifest(const std::string& manifest);

    bool empty() const { return m_items.empty(); }

    /** The settings in the model's order. */
    const std::vector<SettingItem>& items() const { return m_items; }

    /** The setting of that id; null when the model has none. */
    const SettingItem* find(const std::string& id) const;

    /**
     * Whether a model the plugin gives for a camera may hold the id, though this one need not:
     * it is here, or a numbered item of a repeater (the camera gives the count), or of a page
     * with a setting that changes the model when it is set (the plugin's isActive).
     */
    bool mayHold(const std::string& id) const;

    /** The pages, in the model's order; the settings outside them first, unnamed. */
    const std::vector<SettingsPage>& pages() const { return m_pages; }

    /** The named pages. */
    size_t pageCount() const;

    /**
     * What a host delivers, as a server does: every setting of the model with the value the
     * host stored for it, else the model's default (a setting with neither is left out); the
     * stored values the model does not hold go too.
     */
    test::StringMap hostValues(const test::StringMap& stored = {}) const;

    /** The settings of the model that have a default but no value in `stored`. */
    std::vector<const SettingItem*> withoutValue(const test::StringMap& stored) const;

private:
    void walk(const nlohmann::json& node, const std::string& page, const std::string& caption);
    void add(const nlohmann::json& item, const std::string& page, const std::string& caption);
    void addTemplates(const nlohmann::json& node);

    std::vector<SettingItem> m_items;
    std::map<std::string, size_t> m_byId;
    std::vector<SettingsPage> m_pages;
    /** The names of the repeaters' items, "#" for the number. */
    std::vector<std::string> m_templates;
    /** The pages with a setting that changes the model. */
    std::set<std::string> m_activePages;
};

/** The default as a host sends it: a JSON text unless the default is a string. */
std::string defaultText(const SettingItem& setting);

/** Whether the setting is a switch: a check box or a switch button. */
bool takesTrueOrFalse(const SettingItem& setting);

/** "check box", "spin box"... */
std::string typeName(const SettingItem& setting);

/**
 * What the setting takes: "true or false", "a whole number from 1 to 5", ...; `detailed` adds
 * the JSON form of a figure.
 */
std::string allowedValues(const SettingItem& setting, bool detailed = false);

/** Whether the value fits the setting. */
bool fits(const SettingItem& setting, const std::string& value);

/**
 * What is odd in a value that fits the setting, though the settings model does not refuse it
 * (a box without area, a choice listed twice); empty when nothing is.
 */
std::string oddity(const SettingItem& setting, const std::string& value);

/** The value with every decimal number rounded to three places, for display. */
std::string roundedForDisplay(const std::string& value);

} // namespace plugin_host
