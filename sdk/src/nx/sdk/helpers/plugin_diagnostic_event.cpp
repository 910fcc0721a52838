/*
 * Builds a diagnostic event whose fields are fixed at construction, and formats it as text for the
 * log.
 */
#include <nx/sdk/helpers/plugin_diagnostic_event.h>

#include <nx/kit/utils.h>

namespace nx::sdk {

namespace {

// A value with no case here is shown by its number, e.g. 7 as "unknown(7)".
std::string levelToString(IPluginDiagnosticEvent::Level level)
{
    switch (level)
    {
        case IPluginDiagnosticEvent::Level::info: return "info";
        case IPluginDiagnosticEvent::Level::warning: return "warning";
        case IPluginDiagnosticEvent::Level::error: return "error";
    }
    return "unknown(" + std::to_string((int) level) + ")";
}

} // namespace

PluginDiagnosticEvent::PluginDiagnosticEvent(
    Level level, std::string caption, std::string description)
    :
    m_level(level), m_caption(std::move(caption)), m_description(std::move(description))
{
}

IPluginDiagnosticEvent::Level PluginDiagnosticEvent::level() const
{
    return m_level;
}

const char* PluginDiagnosticEvent::caption() const
{
    return m_caption.c_str();
}

const char* PluginDiagnosticEvent::description() const
{
    return m_description.c_str();
}

std::string PluginDiagnosticEvent::toString() const
{
    // Caption and description are quoted and escaped, which keeps the parts apart: a warning with
    // the texts A and B gives PluginDiagnosticEvent(level: warning, caption: "A", description:
    // "B").
    return "PluginDiagnosticEvent(level: " + levelToString(m_level)
        + ", caption: " + nx::kit::utils::toString(m_caption)
        + ", description: " + nx::kit::utils::toString(m_description) + ")";
}

} // namespace nx::sdk
