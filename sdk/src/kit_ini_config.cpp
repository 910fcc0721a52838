/*
 * Fills bool options from a text file of "name=value" lines. Registering an option only records
 * its address, default and name; reload() then reads the whole file and writes a value through
 * every recorded address, so those variables must outlive the last reload(). The path is worked
 * out afresh on each reload() from the environment. Nothing here takes a lock.
 */
#include <nx/kit/ini_config.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <vector>

namespace nx::kit {

namespace {

struct BoolParam
{
    bool* value;
    bool defaultValue;
    std::string name;
};

std::string trimmed(const std::string& text)
{
    // A blank text has no first character to keep; past this check the search for the last one
    // cannot fail.
    const auto begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return "";
    const auto end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

/** Reads "name=value" lines; "#" starts a comment line. */
std::map<std::string, std::string> readIniFile(const std::string& path)
{
    std::map<std::string, std::string> values;
    std::ifstream file(path);
    std::string line;
    // A file that cannot be opened yields no lines, so the map stays empty and reload() sets all
    // options to their defaults.
    while (std::getline(file, line))
    {
        line = trimmed(line);
        if (line.empty() || line[0] == '#')
            continue;
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        // Only the first "=" splits the line: "a = b=c" gives name "a" and value "b=c". A repeated
        // name keeps its last value.
        values[trimmed(line.substr(0, equals))] = trimmed(line.substr(equals + 1));
    }
    return values;
}

/** The texts a bool option accepts; anything else leaves the default. */
bool parseBool(const std::string& text, bool* result)
{
    std::string lower = text;
    // Taken as unsigned char because std::tolower is undefined for negative values other than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(),
        [](unsigned char c) { return (char) std::tolower(c); });
    if (lower == "1" || lower == "true")
        *result = true;
    else if (lower == "0" || lower == "false")
        *result = false;
    else
        return false;
    return true;
}

} // namespace

struct IniConfig::Impl
{
    std::string iniFile;
    std::vector<BoolParam> params;
};

IniConfig::IniConfig(const char* iniFile): d(std::make_unique<Impl>())
{
    d->iniFile = iniFile ? iniFile : "";
}

IniConfig::~IniConfig() = default;

bool IniConfig::regBoolParam(
    bool* value, bool defaultValue, const char* name, const char* /*description*/)
{
    // The variable itself is untouched until reload(); the caller gets the default back to
    // initialize it with.
    d->params.push_back({value, defaultValue, name ? name : ""});
    return defaultValue;
}

void IniConfig::reload()
{
    const auto values = readIniFile(iniFilePath());
    for (const auto& param: d->params)
    {
        // Starting from the default means an option whose line was removed from the file goes back
        // to it on the next reload().
        bool value = param.defaultValue;
        const auto it = values.find(param.name);
        if (it != values.end() && !parseBool(it->second, &value))
            value = param.defaultValue;
        *param.value = value;
    }
}

const char* IniConfig::iniFile() const
{
    return d->iniFile.c_str();
}

std::string IniConfig::iniFilePath() const
{
    return iniFilesDir() + d->iniFile;
}

std::string IniConfig::iniFilesDir()
{
    const auto withSlash =
        [](std::string dir)
        {
            if (!dir.empty() && dir.back() != '/')
                dir += '/';
            return dir;
        };

    // A variable that is set but empty counts as unset. NX_INI_DIR=/tmp/ini gives "/tmp/ini/"; the
    // closing slash lets iniFilePath() simply append the file name.
    if (const char* dir = std::getenv("NX_INI_DIR"); dir && *dir)
        return withSlash(dir);
    if (const char* home = std::getenv("HOME"); home && *home)
        return withSlash(home) + ".config/nx_ini/";
    return "/etc/nx_ini/";
}

} // namespace nx::kit
