#pragma once

#include <memory>
#include <string>

namespace nx::kit {

/**
 * Bool options read from a "name=value" text file. The file lives in the directory named by
 * NX_INI_DIR, else in ".config/nx_ini/" under HOME, else in "/etc/nx_ini/". A missing file or
 * option leaves the default.
 */
class IniConfig
{
public:
    explicit IniConfig(const char* iniFile);
    virtual ~IniConfig();
    IniConfig(const IniConfig&) = delete;
    IniConfig& operator=(const IniConfig&) = delete;

    /** Reads the file again and sets every registered option from it or from its default. */
    void reload();

    const char* iniFile() const;
    std::string iniFilePath() const;
    static std::string iniFilesDir();

protected:
    /** Registers an option whose value lives in the derived object; returns the default. */
    bool regBoolParam(bool* value, bool defaultValue, const char* name, const char* description);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace nx::kit

/** Declares a bool option as a member of a class derived from IniConfig. */
#define NX_INI_FLAG(DEFAULT, NAME, DESCRIPTION) \
    bool NAME = regBoolParam(&NAME, (DEFAULT), #NAME, (DESCRIPTION))
