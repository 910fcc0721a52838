// What plugin-host asks the camera again for a rule or page the plugin no longer offers: for
// every section of each rule plugin of the built library, the query plugin-host names is the one
// the plugin sends, and the camera's refusal of it is what makes the plugin drop the section.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <plugin_host/unoffered_sections.h>
#include <support/fake_camera.h>
#include <support/simulated_camera.h>
#include <support/simulated_fire_camera.h>
#include <support/simulated_thermal_camera.h>
#include <support/test_host.h>

namespace {

using test::FakeCamera;

/** The named sections of a settings model, at any depth. */
void collectSections(const nlohmann::json& node, std::vector<std::string>& sections)
{
    if (node.is_array())
    {
        for (const auto& item: node)
            collectSections(item, sections);
        return;
    }
    if (!node.is_object())
        return;
    if (node.value("type", "") == "Section" && node.contains("name"))
        sections.push_back(node["name"].get<std::string>());
    for (const char* children: {"items", "sections"})
    {
        if (node.contains(children))
            collectSections(node[children], sections);
    }
}

std::vector<std::string> sectionsOf(const std::string& modelText)
{
    std::vector<std::string> sections;
    const auto model = nlohmann::json::parse(modelText, nullptr, /*allow_exceptions*/ false);
    collectSections(model.is_object() && model.contains("deviceAgentSettingsModel")
        ? model["deviceAgentSettingsModel"] : model, sections);
    return sections;
}

/** The parameter group a query names ("type=X&..."). */
std::string typeOf(const std::string& target)
{
    const size_t start = target.find("type=") + 5;
    return target.substr(start, target.find('&', start) - start);
}

struct Plugin
{
    std::string name;
    int index;
    void (*playCamera)(FakeCamera&);
    size_t sections;
};

TEST(UnofferedSections, EachSectionsQueryIsTheOneWhoseRefusalMakesThePluginDropIt)
{
    const std::vector<Plugin> plugins{
        {"intelligent", 0, test::playVeltrixCamera, 15},
        {"advanced_intelligent", 3, test::playVeltrixFireCamera, 3},
        {"thermal", 2, test::playThermalCamera, 32},
    };
    for (const auto& plugin: plugins)
    {
        SCOPED_TRACE(plugin.name);
        std::string errorText;
        const auto library = test::Library::load(PLUGIN_LIBRARY_PATH, &errorText);
        ASSERT_TRUE(library) << errorText;
        const auto hostPlugin = library->createPlugin(plugin.index);
        ASSERT_TRUE(hostPlugin);
        const auto engine = hostPlugin->createEngine(&errorText);
        ASSERT_TRUE(engine) << errorText;
        const auto sections = sectionsOf(engine->manifest());
        ASSERT_EQ(sections.size(), plugin.sections);

        for (const auto& section: sections)
        {
            SCOPED_TRACE(section);
            const plugin_host::SectionQueries queries =
                plugin_host::sectionQueries(section, /*channel*/ 2);
            ASSERT_FALSE(queries.paramTarget.empty());
            // The camera refuses the whole group: every section read from it goes with it.
            size_t sharing = 0;
            for (const auto& other: sections)
            {
                if (plugin_host::sectionQueries(other, 2).paramName == queries.paramName)
                    ++sharing;
            }
            const auto refused = [&](const std::string& target, size_t dropped)
            {
                FakeCamera camera;
                camera.setAuthenticationEnabled(false);
                plugin.playCamera(camera);
                camera.setAnswer(FakeCamera::kParamCgi, typeOf(target), "Error,return=-2");
                const auto agent =
                    engine->obtainDeviceAgent(test::simulatedDevice(camera, false, 2));
                EXPECT_TRUE(agent);
                if (!agent)
                    return;
                const auto targets = camera.requestTargets();
                EXPECT_NE(std::find(targets.begin(), targets.end(), target), targets.end())
                    << target;
                const auto first = agent->setSettings({});
                const auto offered = sectionsOf(first.model);
                EXPECT_EQ(std::find(offered.begin(), offered.end(), section), offered.end());
                EXPECT_EQ(offered.size() + dropped, sections.size());
            };
            refused(queries.paramTarget, sharing);
            if (!queries.abilityTarget.empty())
                refused(queries.abilityTarget, 1);
        }
    }
}

} // namespace
