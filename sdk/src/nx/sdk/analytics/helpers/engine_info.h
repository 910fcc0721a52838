/*
 * Holds an engine's id and name for readers of IEngineInfo; until the setters run, both read as
 * empty strings, not null.
 */
#pragma once

#include <string>

#include <nx/sdk/analytics/i_engine_info.h>
#include <nx/sdk/helpers/ref_countable.h>

namespace nx::sdk::analytics {

class EngineInfo: public RefCountable<IEngineInfo>
{
public:
    virtual const char* id() const override;
    virtual const char* name() const override;

    void setId(std::string id);
    void setName(std::string name);

private:
    std::string m_id;
    std::string m_name;
};

} // namespace nx::sdk::analytics
