// Reading plugin-host's command lines: options with values, flags, plain arguments, and the
// camera's password from the command line, a file or the environment.
#pragma once

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <support/test_host.h>

namespace plugin_host {

/** The environment variable that may hold the camera's password. */
constexpr const char* kPasswordVariable = "VELTRIX_CAMERA_PASSWORD";

/** A command line plugin-host cannot run; what() names what is wrong. */
class UsageError: public std::runtime_error
{
public:
    /** `command` is the command whose usage line goes with the message; empty for none. */
    UsageError(const std::string& message, std::string command = {}):
        std::runtime_error(message), m_command(std::move(command))
    {
    }

    const std::string& command() const { return m_command; }

private:
    std::string m_command;
};

/** The arguments of one command, taken one by one. */
class ArgumentReader
{
public:
    ArgumentReader(std::string command, std::vector<std::string> args);

    bool done() const { return m_next >= m_args.size(); }

    /**
     * Whether the next argument is the option `name` ("--url URL" or "--url=URL"); if so it is
     * taken with its value. A missing value is a usage error, and so is an option given twice:
     * which of the two was meant is not for the tool to guess.
     */
    bool option(const char* name, std::string& value);

    /** As option(), for an option that may be given several times. */
    bool repeatableOption(const char* name, std::string& value);

    /** Whether the next argument is the flag `name`; if so it is taken. */
    bool flag(const char* name);

    /** Takes the next argument as a plain one: an unknown option is a usage error. */
    std::string plain();

    /** The usage error for the next argument, which no reading took. */
    [[noreturn]] void unexpected() const;

    const std::string& command() const { return m_command; }

private:
    bool take(const char* name, std::string& value);

    std::string m_command;
    std::vector<std::string> m_args;
    size_t m_next = 0;
    std::set<std::string> m_taken;
};

/** How a command reaches a camera. */
struct CameraArguments
{
    std::string url;
    std::string login;
    std::string password;
    bool passwordGiven = false;
    std::string passwordFile;
    /** What the plugin is told of the camera instead of what its device information says. */
    std::string model;
    bool modelGiven = false;
    std::string firmware;
    bool firmwareGiven = false;

    /**
     * Takes --url, --login, --password, --password-file, --model or --firmware; false for
     * another argument.
     */
    bool read(ArgumentReader& reader);

    /** Whether any of those was given. */
    bool given() const;

    /**
     * Checks that a URL that plugin `plugin` takes and a login were given, says what of the
     * URL the plugins do not read, and settles the password: --password, else the first line
     * of --password-file (a regular file of up to 4 KiB; a UTF-8 byte order mark before it is
     * not part of it), else the environment variable; none, or an empty one, is a usage error,
     * as are an empty --model or --firmware. Usage errors name what is wrong; the password
     * itself is never in them.
     */
    void finish(const std::string& command, const std::string& plugin);

    test::DeviceSpec device() const;
};

/** The names, "a, b or c" (another word than "or" as `lastJoin`). */
std::string choiceList(const std::vector<std::string>& names, const std::string& lastJoin = "or");

/** Throws the usage error "unknown plugin 'NAME' for COMMAND; choose ..." unless listed. */
void requirePlugin(const std::string& command, const std::string& plugin,
    const std::vector<std::string>& plugins);

} // namespace plugin_host
