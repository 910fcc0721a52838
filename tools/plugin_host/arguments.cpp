#include "arguments.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

#include "console.h"
#include "refusal_cause.h"

namespace plugin_host {

ArgumentReader::ArgumentReader(std::string command, std::vector<std::string> args):
    m_command(std::move(command)), m_args(std::move(args))
{
}

bool ArgumentReader::option(const char* name, std::string& value)
{
    if (done())
        return false;
    const std::string& argument = m_args[m_next];
    const std::string withEquals = std::string(name) + "=";
    if (argument.rfind(withEquals, 0) == 0)
    {
        value = argument.substr(withEquals.size());
        ++m_next;
        return true;
    }
    if (argument != name)
        return false;
    if (m_next + 1 >= m_args.size())
        throw UsageError(std::string(name) + " needs a value", m_command);
    value = m_args[m_next + 1];
    m_next += 2;
    return true;
}

bool ArgumentReader::flag(const char* name)
{
    if (done() || m_args[m_next] != name)
        return false;
    ++m_next;
    return true;
}

std::string ArgumentReader::plain()
{
    if (done())
        throw UsageError("an argument is missing", m_command);
    if (m_args[m_next].rfind("--", 0) == 0)
        unexpected();
    return m_args[m_next++];
}

void ArgumentReader::unexpected() const
{
    const std::string& argument = m_args.at(m_next);
    if (argument.rfind("-", 0) == 0)
    {
        throw UsageError("unknown option '" + argument.substr(0, argument.find('='))
            + "' for " + m_command, m_command);
    }
    throw UsageError("unexpected argument '" + argument + "' for " + m_command, m_command);
}

bool CameraArguments::read(ArgumentReader& reader)
{
    if (reader.option("--url", url) || reader.option("--login", login)
        || reader.option("--password-file", passwordFile) || reader.option("--model", model)
        || reader.option("--firmware", firmware))
    {
        return true;
    }
    if (reader.option("--password", password))
    {
        passwordGiven = true;
        return true;
    }
    return false;
}

namespace {

/** The first line of the file, without its line end. */
std::string readPasswordFile(const std::string& path, const std::string& command)
{
    struct stat status{};
    if (stat(path.c_str(), &status) != 0)
    {
        throw UsageError("cannot read the password file '" + path + "': "
            + std::strerror(errno), command);
    }
    if (S_ISDIR(status.st_mode))
        throw UsageError("the password file '" + path + "' is a directory", command);
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        throw UsageError("cannot read the password file '" + path + "': "
            + std::strerror(errno), command);
    }
    std::string line;
    std::getline(file, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.empty())
    {
        throw UsageError("the password file '" + path + "' holds no password on its first line",
            command);
    }
    return line;
}

} // namespace

void CameraArguments::finish(const std::string& command)
{
    if (url.empty())
        throw UsageError("missing --url", command);
    // The library refuses a URL without its "/"; the check goes on with it added, and says so.
    const UrlFix fix = addMissingPath(url);
    if (!fix.note.empty())
        out() << fix.note << "\n";
    url = fix.url;
    if (passwordGiven && !passwordFile.empty())
        throw UsageError("give --password or --password-file, not both", command);
    if (!passwordFile.empty())
    {
        password = readPasswordFile(passwordFile, command);
        passwordGiven = true;
    }
    else if (!passwordGiven)
    {
        const char* fromEnvironment = std::getenv(kPasswordVariable);
        if (fromEnvironment && *fromEnvironment)
        {
            password = fromEnvironment;
            passwordGiven = true;
        }
    }
    // Told before the camera is asked anything: it would only refuse the login.
    if (login.empty())
        throw UsageError("missing --login: the camera's user name", command);
    if (!passwordGiven)
    {
        const char* fromEnvironment = std::getenv(kPasswordVariable);
        throw UsageError(std::string("missing password: give --password P, --password-file "
            "FILE or the environment variable ") + kPasswordVariable
            + (fromEnvironment ? " (it is set, but empty)" : ""), command);
    }
}

test::DeviceSpec CameraArguments::device() const
{
    test::DeviceSpec device;
    device.url = url;
    device.login = login;
    device.password = password;
    device.model = model;
    device.firmware = firmware;
    return device;
}

std::string choiceList(const std::vector<std::string>& names)
{
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (i > 0)
            text += i + 1 == names.size() ? " or " : ", ";
        text += names[i];
    }
    return text;
}

void requirePlugin(const std::string& command, const std::string& plugin,
    const std::vector<std::string>& plugins)
{
    if (plugin.empty())
    {
        throw UsageError("missing --plugin for " + command + "; choose " + choiceList(plugins),
            command);
    }
    if (std::find(plugins.begin(), plugins.end(), plugin) == plugins.end())
    {
        throw UsageError("unknown plugin '" + plugin + "' for " + command + "; choose "
            + choiceList(plugins), command);
    }
}

} // namespace plugin_host
