#pragma once

/**@file
 * Options of a library read from a small text file, for developers and testers to tweak
 * behaviour without rebuilding.
 *
 * Usage:
 * <pre><code>
 *     struct Ini: nx::kit::IniConfig
 *     {
 *         Ini(): IniConfig("my_module.ini") { reload(); }
 *
 *         NX_INI_FLAG(false, enableOutput, "Print debug output.");
 *         NX_INI_INT(7, fps, "Frames per second.");
 *         NX_INI_STRING("", url, "Where to connect.");
 *     };
 *
 *     Ini& ini() { static Ini ini; return ini; }
 * </code></pre>
 *
 * The file lives in iniFilesDir(): "$NX_INI_DIR/" when NX_INI_DIR is set and not empty, else
 * "$HOME/.config/nx_ini/", else "/etc/nx_ini/". It holds one "name=value" per line; blanks (any
 * control character counts as one) around either are ignored, as are empty lines and lines
 * starting with "#"; a name alone stands for "name="; a value in double quotes is unquoted. An
 * empty value gives the default, except for strings. Bool values: true, True, TRUE, 1, false,
 * False, FALSE, 0.
 *
 * Registration leaves every option at its default; only reload() reads the file, looking for it
 * on every call, so a file created later is read from then on; a file that is gone leaves the
 * defaults, silently. reload() reports the file and the values to the output stream when it
 * first runs, when a value has changed, when a line cannot be parsed or when the file is empty;
 * invalid values and unexpected names are reported only along with one of these. An existing
 * file without a single line is empty, and is filled with commented-out defaults.
 *
 * Compiled with NX_INI_CONFIG_DISABLED, every IniConfig keeps its defaults and prints nothing.
 */

#include <functional>
#include <iosfwd>
#include <memory>
#include <vector>

#if !defined(NX_KIT_API)
    #define NX_KIT_API
#endif

namespace nx::kit {

class NX_KIT_API IniConfig
{
public:
    /** When disabled, reload() changes nothing and prints nothing. Enabled by default. */
    static void setEnabled(bool value);
    static bool isEnabled();

    /** Where IniConfig reports; null silences it. std::cerr by default. */
    static void setOutput(std::ostream* output);

    /**
     * The default, computed once from the environment, ends with "/"; one set with
     * setIniFilesDir() is as given. Valid until the next setIniFilesDir().
     */
    static const char* iniFilesDir();

    /**
     * Overrides the directory for IniConfig objects created afterwards with the text as given:
     * no separator is added, and null stands for the empty text.
     */
    static void setIniFilesDir(const char* iniFilesDir);

    /** @param iniFile File name, ending in ".ini". */
    explicit IniConfig(const char* iniFile);

    virtual ~IniConfig();

    IniConfig(const IniConfig&) = delete;
    IniConfig(IniConfig&&) = delete;
    IniConfig& operator=(const IniConfig&) = delete;
    IniConfig& operator=(IniConfig&&) = delete;

    const char* iniFile() const;

    /** iniFilesDir() at the time of construction, followed by iniFile(). */
    const char* iniFilePath() const;

    /** Sets each option from the file, or to its default when the file does not set it. */
    void reload();

    /**
     * Temporary overrides of option values, for tests. While any Tweaks object exists, IniConfig
     * is disabled, so that reload() cannot undo them; the destructor restores the values and the
     * previous enabled state.
     */
    class NX_KIT_API Tweaks
    {
    public:
        Tweaks();
        ~Tweaks();

        Tweaks(const Tweaks&) = delete;
        Tweaks(Tweaks&&) = delete;
        Tweaks& operator=(const Tweaks&) = delete;
        Tweaks& operator=(Tweaks&&) = delete;

        /** The value has the field's own type: a double option takes a double. */
        template<typename T>
        void set(const T* field, T newValue)
        {
            // Options are declared const for their users; IniConfig itself writes them.
            T* const mutableField = const_cast<T*>(field);
            const T oldValue = *mutableField;
            m_guards.push_back([mutableField, oldValue]() { *mutableField = oldValue; });
            *mutableField = newValue;
        }

    private:
        std::vector<std::function<void()>> m_guards;
    };

protected:
    // Each returns the default, which initializes the member; pValue is where reload() writes.
    bool regBoolParam(
        const bool* pValue, bool defaultValue, const char* paramName, const char* description);
    int regIntParam(
        const int* pValue, int defaultValue, const char* paramName, const char* description);
    const char* regStringParam(
        const char* const* pValue,
        const char* defaultValue,
        const char* paramName,
        const char* description);
    float regFloatParam(
        const float* pValue, float defaultValue, const char* paramName, const char* description);
    double regDoubleParam(
        const double* pValue,
        double defaultValue,
        const char* paramName,
        const char* description);

private:
    class Impl;
    const std::unique_ptr<Impl> d;
};

} // namespace nx::kit

/** Declares an option as a member of a class derived from nx::kit::IniConfig. */
#define NX_INI_FLAG(DEFAULT, PARAM, DESCRIPTION) \
    const bool PARAM = regBoolParam(&PARAM, (DEFAULT), #PARAM, (DESCRIPTION))

#define NX_INI_INT(DEFAULT, PARAM, DESCRIPTION) \
    const int PARAM = regIntParam(&PARAM, (DEFAULT), #PARAM, (DESCRIPTION))

/** The value stays valid until the next reload(). */
#define NX_INI_STRING(DEFAULT, PARAM, DESCRIPTION) \
    const char* const PARAM = regStringParam(&PARAM, (DEFAULT), #PARAM, (DESCRIPTION))

#define NX_INI_FLOAT(DEFAULT, PARAM, DESCRIPTION) \
    const float PARAM = regFloatParam(&PARAM, (DEFAULT), #PARAM, (DESCRIPTION))

#define NX_INI_DOUBLE(DEFAULT, PARAM, DESCRIPTION) \
    const double PARAM = regDoubleParam(&PARAM, (DEFAULT), #PARAM, (DESCRIPTION))
