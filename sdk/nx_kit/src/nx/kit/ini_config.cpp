/*
 * Loads named options from a text file into variables that belong to the caller, and reports the
 * outcome to a stream. Registering an option wraps the variable's address in a Param and returns
 * the default, for the caller to initialize the variable with. A reload parses the file into a map
 * of names to texts, then has the registered Params convert their texts or fall back to their
 * defaults. The on/off switch, the output and the directory are process-wide and guarded by one
 * mutex, held for a whole reload. Options registered after a reload get file values only at the
 * next one.
 */
#include <nx/kit/ini_config.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <locale>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>

namespace nx::kit {

namespace {

#if defined(NX_INI_CONFIG_DISABLED)
    constexpr bool kInert = true;
#else
    constexpr bool kInert = false;
#endif

/** Process-wide state; the mutex also serializes reload(). */
struct Globals
{
    // Not recursive: code that holds it must not call print() or the public static methods, which
    // lock it themselves.
    std::mutex mutex;
    bool enabled = !kInert;
    std::ostream* output = &std::cerr;
    // Unset means the default directory. An empty string is still an override and makes the paths
    // relative to the current directory.
    std::optional<std::string> iniFilesDirOverride;
    int tweaksCount = 0;
    // Has a meaning only while tweaksCount is above 0.
    bool enabledBeforeTweaks = !kInert;
};

Globals& globals()
{
    // Created on first use, so IniConfig objects that are themselves static can rely on it
    // whatever the initialization order.
    static Globals globals;
    return globals;
}

//-------------------------------------------------------------------------------------------------
// Text helpers.

/** The separator is added even after one the variable ends in: paths are only ever joined. */
const std::string& defaultIniFilesDir()
{
    // The environment is read once, at the first call; later changes to it have no effect. A
    // variable set to an empty string counts as unset. NX_INI_DIR=/tmp/ini gives "/tmp/ini/".
    static const std::string dir =
        []() -> std::string
        {
            if (const char* dir = std::getenv("NX_INI_DIR"); dir && *dir)
                return std::string(dir) + "/";
            if (const char* home = std::getenv("HOME"); home && *home)
                return std::string(home) + "/.config/nx_ini/";
            return "/etc/nx_ini/";
        }();
    return dir;
}

/** Needs globals().mutex locked. */
const std::string& currentIniFilesDir()
{
    const Globals& g = globals();
    return g.iniFilesDirOverride ? *g.iniFilesDirOverride : defaultIniFilesDir();
}

// Locks the mutex itself, so it serves only code that does not hold it, such as the file name
// checks made before the Impl constructor takes the lock.
void print(const std::string& text)
{
    if (kInert)
        return;
    Globals& g = globals();
    const std::lock_guard<std::mutex> lock(g.mutex);
    if (g.output)
    {
        *g.output << text;
        g.output->flush();
    }
}

/** Every control character, DEL included, counts as a blank in a line of the file. */
bool isBlank(char c)
{
    // Where char is signed, bytes from 0x80 up are negative and would pass for blanks without the
    // cast, breaking UTF-8 text.
    const auto byte = (unsigned char) c;
    return byte <= ' ' || byte == 0x7F;
}

std::string unquoted(const std::string& text)
{
    // The size check keeps a lone quote as it is. Just the outer pair goes and there are no
    // escapes: ""a"" becomes "a" with its quotes.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return text.substr(1, text.size() - 2);
    return text;
}

/** Floating-point values in .ini files always have '.' as the decimal point. */
locale_t cLocale()
{
    // Made once and kept for the life of the process. Passing it to the conversions explicitly
    // makes them independent of setlocale(); if it could not be made, they reject the text.
    static const locale_t locale = newlocale(LC_NUMERIC_MASK, "C", (locale_t) 0);
    return locale;
}

bool fromText(const std::string& text, bool* value)
{
    if (text == "true" || text == "True" || text == "TRUE" || text == "1")
    {
        *value = true;
        return true;
    }
    if (text == "false" || text == "False" || text == "FALSE" || text == "0")
    {
        *value = false;
        return true;
    }
    return false;
}

bool fromText(const std::string& text, int* value)
{
    char* end = nullptr;
    errno = 0;
    // Base 0 takes "0x1F" as 31 and "010" as 8. For "12a" the end stops at the "a", so the text is
    // rejected. errno is cleared beforehand because strtol() does not reset it on success, and an
    // old ERANGE would reject a good number. Where long has 64 bits, 3000000000 converts without
    // ERANGE, and only the comparison with INT_MAX refuses it.
    const long result = std::strtol(text.c_str(), &end, /*base: decimal, 0x..., 0...*/ 0);
    if (text.empty() || *end != '\0' || errno == ERANGE || result < INT_MIN || result > INT_MAX)
        return false;
    *value = (int) result;
    return true;
}

bool fromText(const std::string& text, double* value)
{
    if (text.empty() || !cLocale())
        return false;
    char* end = nullptr;
    const double result = strtod_l(text.c_str(), &end, cLocale());
    if (*end != '\0')
        return false;
    *value = result;
    return true;
}

bool fromText(const std::string& text, float* value)
{
    if (text.empty() || !cLocale())
        return false;
    char* end = nullptr;
    // Converted straight to float, so the text is rounded once and not first to double and then
    // again.
    const float result = strtof_l(text.c_str(), &end, cLocale());
    if (*end != '\0')
        return false;
    *value = result;
    return true;
}

std::string toText(bool value) { return value ? "1" : "0"; }
std::string toText(int value) { return std::to_string(value); }

template<typename Real>
std::string toText(Real value)
{
    std::ostringstream stream;
    // The global locale could otherwise put a comma for the decimal point or group the digits, and
    // fromText() would not read that back. The stream's default precision is six significant
    // digits: 1.23456789 gives "1.23457".
    stream.imbue(std::locale::classic());
    stream << value;
    return stream.str();
}

//-------------------------------------------------------------------------------------------------
// Options.

class Param
{
public:
    Param(const char* name, const char* description):
        name(name ? name : ""), description(description ? description : "")
    {
    }

    virtual ~Param() = default;

    /**
     * Sets the value from the text in the file, or to the default when the file has no such
     * option (text is null).
     * @return False if the text is invalid: the value is then the default.
     */
    virtual bool load(const std::string* text, bool* outChanged) = 0;

    virtual bool isDefault() const = 0;

    /** The value and the name, as reload() reports them. */
    virtual std::string report() const = 0;

    /** As written to a file filled in with defaults. */
    virtual std::string defaultText() const = 0;

    const std::string name;
    const std::string description;
};

// Option of a type held by value. It writes straight into the caller's variable, which must
// therefore outlive it. The constructor does not touch the variable: until the first load() it
// holds what the caller initialized it with.
template<typename T>
class ValueParam: public Param
{
public:
    ValueParam(const T* value, T defaultValue, const char* name, const char* description):
        Param(name, description),
        m_value(const_cast<T*>(value)), //< Declared const for the users of the option only.
        m_defaultValue(defaultValue)
    {
    }

    virtual bool load(const std::string* text, bool* outChanged) override
    {
        // Starting from the default covers both a missing and an empty text. The old value is
        // compared before it is overwritten, so a reload of the same text reports no change.
        T newValue = m_defaultValue;
        bool valid = true;
        // An empty value stands for the default.
        if (text && !text->empty() && !fromText(*text, &newValue))
        {
            valid = false;
            newValue = m_defaultValue;
        }
        *outChanged = *m_value != newValue;
        *m_value = newValue;
        return valid;
    }

    virtual bool isDefault() const override { return *m_value == m_defaultValue; }

    virtual std::string report() const override
    {
        if constexpr (std::is_same_v<T, bool>)
            return toText(*m_value) + " " + name;
        else
            return toText(*m_value) + " = " + name;
    }

    virtual std::string defaultText() const override { return toText(m_defaultValue); }

private:
    T* const m_value;
    const T m_defaultValue;
};

// Option whose variable is a pointer to characters. The characters live in m_currentValue, so the
// pointer is good only while this object exists, and a copy of it taken before a load() may dangle
// afterwards.
class StringParam: public Param
{
public:
    StringParam(
        const char* const* value,
        const char* defaultValue,
        const char* name,
        const char* description)
        :
        Param(name, description),
        m_value(const_cast<const char**>(value)), //< Declared const for the users only.
        m_defaultValue(defaultValue ? defaultValue : ""),
        m_currentValue(m_defaultValue)
    {
    }

    const char* currentValue() const { return m_currentValue.c_str(); }

    virtual bool load(const std::string* text, bool* outChanged) override
    {
        // Unlike in ValueParam, an empty text is a value of its own here: "name=" gives "", and
        // only a missing name gives the default.
        const std::string& newValue = text ? *text : m_defaultValue;
        *outChanged = newValue != *m_value;
        // Must follow the comparison above: the variable normally points into this very string, so
        // assigning first would compare the new value with itself or read a freed buffer. The
        // pointer is then set anew, since the assignment may have moved the buffer.
        m_currentValue = newValue;
        *m_value = m_currentValue.c_str();
        return true;
    }

    virtual bool isDefault() const override { return *m_value == m_defaultValue; }

    virtual std::string report() const override
    {
        return "\"" + std::string(*m_value) + "\" = " + name;
    }

    virtual std::string defaultText() const override { return "\"" + m_defaultValue + "\""; }

private:
    const char** const m_value;
    const std::string m_defaultValue;
    std::string m_currentValue;
};

// Problems with the name are only warned about. Null and empty names are replaced with a bracketed
// text, which then serves as the file name, and a name with another extension is used unchanged.
std::string validatedIniFile(const char* iniFile)
{
    if (!iniFile)
    {
        print("[null] WARNING: .ini file name is null.\n");
        return "[null]";
    }
    const std::string result = iniFile;
    if (result.empty())
    {
        print("[empty] WARNING: .ini file name is empty.\n");
        return "[empty]";
    }
    static const std::string kExtension = ".ini";
    // The size goes first: for a name shorter than four characters the unsigned subtraction would
    // wrap around.
    if (result.size() < kExtension.size()
        || result.compare(result.size() - kExtension.size(), kExtension.size(), kExtension) != 0)
    {
        print(result + " WARNING: .ini file name should end with \".ini\".\n");
    }
    return result;
}

/** @return False if the file cannot be opened. */
bool readFile(const std::string& path, std::string* outContent)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream content;
    // With an empty file this sets failbit on content, but str() still gives "" and the result is
    // true. That is how reload() tells an empty file from an absent one.
    content << file.rdbuf();
    *outContent = content.str();
    return true;
}

} // namespace

//-------------------------------------------------------------------------------------------------

class IniConfig::Impl
{
public:
    // The name is checked in the initializer, before the body locks the mutex, because the check
    // may call print(), which locks it too.
    explicit Impl(const char* iniFile): iniFile(validatedIniFile(iniFile))
    {
        Globals& g = globals();
        const std::lock_guard<std::mutex> lock(g.mutex);
        // The path is fixed here: a later setIniFilesDir() affects only objects constructed after
        // it.
        iniFilePath = currentIniFilesDir() + this->iniFile;
    }

    /** Needs globals().mutex locked. @return What to report, or an empty string. */
    std::string reload(bool firstReload);

public:
    const std::string iniFile;
    std::string iniFilePath;
    // In order of registration, which is also their order in the report and in a file filled in
    // with defaults.
    std::vector<std::unique_ptr<Param>> params;
    // Never goes back to false. Until a file has been read once, its absence leaves the variables
    // untouched; after that, it resets them to the defaults.
    bool fileExisted = false;
    bool reloadedOnce = false;

private:
    std::string fileWithDefaults() const;
};

std::string IniConfig::Impl::fileWithDefaults() const
{
    std::string result;
    for (const auto& param: params)
    {
        // The assignment is commented out, so the file produced still gives the defaults. An int
        // option n with default 5 and description "Limit." yields "# Limit. Default: 5", then
        // "#n=5", then an empty line.
        result += "# " + (param->description.empty() ? "" : param->description + " ")
            + "Default: " + param->defaultText() + "\n";
        result += "#" + param->name + "=" + param->defaultText() + "\n";
        result += "\n";
    }
    return result;
}

std::string IniConfig::Impl::reload(bool firstReload)
{
    bool changed = false;
    const auto load =
        [&changed](Param* param, const std::string* text)
        {
            // A separate flag per option is needed because load() overwrites it; an unchanged
            // option would otherwise erase the change seen in an earlier one.
            bool paramChanged = false;
            const bool valid = param->load(text, &paramChanged);
            changed |= paramChanged;
            return valid;
        };

    std::string content;
    if (!readFile(iniFilePath, &content))
    {
        // A file that is gone leaves the defaults behind, without a word.
        if (fileExisted)
        {
            for (const auto& param: params)
                load(param.get(), nullptr);
        }
        if (!firstReload)
            return "";
        return iniFile + " (absent) To fill in defaults, touch " + iniFilePath + "\n";
    }
    fileExisted = true;

    bool hasUnparsedLines = false;
    std::string errors;
    // A repeated name keeps the last value; names the options lack are reported in name order.
    std::map<std::string, std::string> values;
    std::istringstream lines(content);
    std::string line;
    for (int lineNumber = 1; std::getline(lines, line); ++lineNumber)
    {
        if (const size_t nul = line.find('\0'); nul != std::string::npos)
            line.resize(nul); //< The line's text ends there.
        size_t pos = 0;
        const auto skipBlanks =
            [&line, &pos]() { while (pos < line.size() && isBlank(line[pos])) ++pos; };

        skipBlanks();
        const size_t nameBegin = pos;
        // For the line [ size = "10" ] the name is [size]; the blanks up to "=" and after it are
        // skipped, the end is trimmed, and unquoting leaves [10].
        while (pos < line.size() && line[pos] != '=' && line[pos] != '#' && !isBlank(line[pos]))
            ++pos;
        const std::string name = line.substr(nameBegin, pos - nameBegin);

        // A name alone (or followed by a comment) stands for "name=", so it gives the default.
        std::string value;
        if (pos < line.size() && line[pos] != '#')
        {
            skipBlanks();
            // Catches a second word before "=", as in "max size=5". The line is dropped and
            // reported by number, and the loop goes on.
            if (pos == line.size() || line[pos] != '=')
            {
                hasUnparsedLines = true;
                errors += iniFile + " ERROR: Cannot parse line " + std::to_string(lineNumber)
                    + ", file " + iniFilePath + "\n";
                continue;
            }
            ++pos;
            skipBlanks();
            size_t end = line.size();
            // Trimming comes before unquoting, so blanks inside quotes survive, while the "\r" of
            // a Windows line end goes. A "#" does not end the value: "a=5 # x" gives "5 # x",
            // invalid for a number.
            while (end > pos && isBlank(line[end - 1]))
                --end;
            value = unquoted(line.substr(pos, end - pos));
        }
        // Empty lines, comments and a value without a name.
        if (name.empty())
            continue;
        values[name] = value;
    }

    // Only a file without a single line is empty: one of blanks and empty lines is kept.
    const bool isEmpty = content.empty();
    if (isEmpty)
    {
        std::ofstream file(iniFilePath, std::ios::binary | std::ios::trunc);
        file << fileWithDefaults();
        // Pushes the text out now, so that the check below sees a failed write as well as a failed
        // open.
        file.flush();
        if (!file)
            errors += iniFile + " ERROR: Cannot write file " + iniFilePath + "\n";
    }

    std::string report = iniFile + " [" + iniFilePath + "]\n" + errors;
    if (isEmpty)
        report += "    ATTENTION: .ini file is empty; filling in defaults.\n";

    for (const auto& param: params)
    {
        // Null stands for a name the file lacks, which a string option must tell from an empty
        // value. For a file just filled in, the map is empty, so the options get their defaults
        // without reading it again.
        const auto it = values.find(param->name);
        const bool valid = load(param.get(), it == values.end() ? nullptr : &it->second);
        // "!" marks an invalid text and "*" a value that differs from the default. Validity is
        // tested first, since an invalid text leaves the default, which would pass for an ordinary
        // line.
        report += !valid ? "  ! " : (param->isDefault() ? "    " : "  * ");
        report += param->report();
        if (!valid)
            report += " [invalid value]";
        report += "\n";
    }

    for (const auto& [name, value]: values)
    {
        bool registered = false;
        for (const auto& param: params)
            registered |= param->name == name;
        if (!registered)
            report += "  ! " + name + " [unexpected param in file]\n";
    }

    // Invalid values and unexpected names are in the report, but do not call for it on their own.
    if (!firstReload && !changed && !hasUnparsedLines && !isEmpty)
        return "";
    // A line that cannot be parsed brings the whole report back at every reload until the file is
    // corrected.
    return report;
}

//-------------------------------------------------------------------------------------------------

void IniConfig::setEnabled(bool value)
{
    // The switch starts as false in such a build and stays so, which makes reload() return at
    // once.
    if (kInert)
        return;
    Globals& g = globals();
    const std::lock_guard<std::mutex> lock(g.mutex);
    // While a Tweaks exists this takes effect at once, but the value is lost when the last Tweaks
    // restores the saved one.
    g.enabled = value;
}

bool IniConfig::isEnabled()
{
    Globals& g = globals();
    const std::lock_guard<std::mutex> lock(g.mutex);
    return g.enabled;
}

void IniConfig::setOutput(std::ostream* output)
{
    Globals& g = globals();
    const std::lock_guard<std::mutex> lock(g.mutex);
    // The stream is not owned and must live until it is replaced here; null silences the reports.
    g.output = output;
}

const char* IniConfig::iniFilesDir()
{
    Globals& g = globals();
    const std::lock_guard<std::mutex> lock(g.mutex);
    // Points into a shared string: with an override in force, it is valid only until the next
    // setIniFilesDir().
    return currentIniFilesDir().c_str();
}

void IniConfig::setIniFilesDir(const char* iniFilesDir)
{
    Globals& g = globals();
    // Null is stored as an empty override; it does not bring back the default directory.
    const std::lock_guard<std::mutex> lock(g.mutex);
    // Taken as given: the caller ends it with a separator when it wants one.
    g.iniFilesDirOverride = iniFilesDir ? iniFilesDir : "";
}

IniConfig::IniConfig(const char* iniFile): d(std::make_unique<Impl>(iniFile))
{
}

// String options point into buffers kept by their Params, so their variables must not be read once
// this has run.
IniConfig::~IniConfig() = default;

const char* IniConfig::iniFile() const
{
    return d->iniFile.c_str();
}

const char* IniConfig::iniFilePath() const
{
    return d->iniFilePath.c_str();
}

void IniConfig::reload()
{
    Globals& g = globals();
    const std::lock_guard<std::mutex> lock(g.mutex);
    if (!g.enabled)
        return;

    // Reached only when enabled, so calls made while disabled do not use up the full report of the
    // first reload.
    const bool firstReload = !d->reloadedOnce;
    d->reloadedOnce = true;

    // The report is written right here, with the lock still held; print() would lock the mutex a
    // second time.
    const std::string report = d->reload(firstReload);
    if (!report.empty() && g.output)
    {
        *g.output << report;
        g.output->flush();
    }
}

// Nothing is read from the file here. The returned default is what the variable should be
// initialized with, since the next reload compares against its current value.
bool IniConfig::regBoolParam(
    const bool* pValue, bool defaultValue, const char* paramName, const char* description)
{
    d->params.push_back(
        std::make_unique<ValueParam<bool>>(pValue, defaultValue, paramName, description));
    return defaultValue;
}

int IniConfig::regIntParam(
    const int* pValue, int defaultValue, const char* paramName, const char* description)
{
    d->params.push_back(
        std::make_unique<ValueParam<int>>(pValue, defaultValue, paramName, description));
    return defaultValue;
}

const char* IniConfig::regStringParam(
    const char* const* pValue,
    const char* defaultValue,
    const char* paramName,
    const char* description)
{
    auto param = std::make_unique<StringParam>(pValue, defaultValue, paramName, description);
    // Taken before the move, which leaves param null. The object itself stays where it is on the
    // heap, so the pointer remains good. It refers to the option's own copy, so a null default
    // gives "".
    const char* const value = param->currentValue();
    d->params.push_back(std::move(param));
    return value;
}

float IniConfig::regFloatParam(
    const float* pValue, float defaultValue, const char* paramName, const char* description)
{
    d->params.push_back(
        std::make_unique<ValueParam<float>>(pValue, defaultValue, paramName, description));
    return defaultValue;
}

double IniConfig::regDoubleParam(
    const double* pValue, double defaultValue, const char* paramName, const char* description)
{
    d->params.push_back(
        std::make_unique<ValueParam<double>>(pValue, defaultValue, paramName, description));
    return defaultValue;
}

//-------------------------------------------------------------------------------------------------

IniConfig::Tweaks::Tweaks()
{
    Globals& g = globals();
    const std::lock_guard<std::mutex> lock(g.mutex);
    // Only the outermost object saves the switch. With two nested, the count goes 0, 1, 2, 1, 0:
    // the switch is saved and cleared at the first step and restored at the last.
    if (g.tweaksCount++ == 0)
    {
        g.enabledBeforeTweaks = g.enabled;
        g.enabled = false;
    }
}

IniConfig::Tweaks::~Tweaks()
{
    // Last added, first run: if two guards restore the same variable, the older saved value is
    // written last and stays. They run before the switch is restored and without the mutex held.
    for (auto guard = m_guards.rbegin(); guard != m_guards.rend(); ++guard)
        (*guard)();

    Globals& g = globals();
    const std::lock_guard<std::mutex> lock(g.mutex);
    if (--g.tweaksCount == 0)
        g.enabled = g.enabledBeforeTweaks;
}

} // namespace nx::kit
