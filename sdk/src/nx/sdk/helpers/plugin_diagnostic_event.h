/*
 * Carries a diagnostic message's level, caption and description through a ref-counted interface.
 */
#pragma once

#include <string>

#include <nx/sdk/helpers/ref_countable.h>
#include <nx/sdk/i_plugin_diagnostic_event.h>

namespace nx::sdk {

class PluginDiagnosticEvent: public RefCountable<IPluginDiagnosticEvent>
{
public:
    PluginDiagnosticEvent(Level level, std::string caption, std::string description);

    virtual Level level() const override;
    virtual const char* caption() const override;
    virtual const char* description() const override;

    /** For the log. */
    std::string toString() const;

private:
    // The fields are const, so pointers from caption() and description() stay valid for the
    // object's whole life.
    const Level m_level;
    const std::string m_caption;
    const std::string m_description;
};

} // namespace nx::sdk
