// Why a plugin refused a camera, as plugin-host tells it: each cause made by the fake camera or
// by a socket that behaves so. Every case first asks the built library, so that each line
// explains a refusal the plugin really makes. One test per case: the library reads the
// certificate settings once per process.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/x509_vfy.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/camera_transport.h>
#include <nx/vms_server_plugins/analytics/common/utils.h>
#include <plugin_host/refusal_cause.h>
#include <plugin_host/self_signed_certificate.h>
#include <support/fake_camera.h>
#include <support/misbehaving_sockets.h>
#include <support/test_host.h>

namespace {

namespace analytics = nx::vms_server_plugins::analytics;
using test::FakeCamera;
using test::MisbehavingListener;

const std::map<std::string, int> kPluginIndex = {
    {"intelligent", 0}, {"object_detection", 1}, {"thermal", 2},
    {"advanced_intelligent", 3}, {"lpr", 4}, {"event", 5},
};

const std::string kVerify = "VELTRIX_VERIFY_CAMERA_CERTIFICATE";
const std::string kCaFile = "VELTRIX_CAMERA_CA_FILE";
/** Where OpenSSL finds the system's trust store. */
const std::string kSystemCaFile = "SSL_CERT_FILE";
const std::string kSystemCaDirectory = "SSL_CERT_DIR";

/** Everything a case may point the plugin at, and the environment it sets for the case. */
class Scene
{
public:
    Scene()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "refusal_cause_XXXXXX").string();
        if (mkdtemp(pattern.data()))
            dir = pattern;
        for (const auto& name: {kVerify, kCaFile, kSystemCaFile, kSystemCaDirectory})
        {
            const char* value = std::getenv(name.c_str());
            m_saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
            unsetenv(name.c_str());
        }
        // The system's trust store is a file of one authority that signed no camera here: the
        // real one takes much of a plugin's time-out to read in the sanitizer build.
        const std::string systemCa = dir + "/system-ca.pem";
        plugin_host::writePemFiles(
            plugin_host::makeLoopbackCertificate(), systemCa, dir + "/system-ca.key");
        setenv(kSystemCaFile.c_str(), systemCa.c_str(), /*overwrite*/ 1);
        setenv(kSystemCaDirectory.c_str(), (dir + "/no-system-ca-directory").c_str(), 1);
        // The tool's own reading of the settings, linked in here, is read once a process: it
        // is told what the library, loaded again for each case, reads from the environment.
        analytics::setVerifyCameraCertificate(false);
        analytics::setCameraCertificateAuthorityFile("");
    }

    ~Scene()
    {
        for (const auto& [name, value]: m_saved)
        {
            if (value)
                setenv(name.c_str(), value->c_str(), /*overwrite*/ 1);
            else
                unsetenv(name.c_str());
        }
        std::error_code error;
        std::filesystem::remove_all(dir, error);
    }

    static std::string at(int port, bool https = false, const std::string& rest = "/")
    {
        return std::string(https ? "https" : "http") + "://127.0.0.1:" + std::to_string(port)
            + rest;
    }

    static std::string where(int port) { return "127.0.0.1:" + std::to_string(port); }

    void verifyCertificates(const std::string& caFile = {})
    {
        setenv(kVerify.c_str(), "1", /*overwrite*/ 1);
        analytics::setVerifyCameraCertificate(true);
        if (!caFile.empty())
        {
            setenv(kCaFile.c_str(), caFile.c_str(), /*overwrite*/ 1);
            analytics::setCameraCertificateAuthorityFile(caFile);
        }
    }

    std::string file(const std::string& name, const std::string& content)
    {
        const std::string path = dir + "/" + name;
        std::ofstream(path) << content;
        return path;
    }

    FakeCamera camera;
    test::ClosedPort closed;
    MisbehavingListener resetting{MisbehavingListener::Behaviour::reset};
    MisbehavingListener silent{MisbehavingListener::Behaviour::silent};
    std::string dir;

private:
    std::map<std::string, std::optional<std::string>> m_saved;
};

std::string selfSigned()
{
    return X509_verify_cert_error_string(X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT);
}

struct Case
{
    std::string name;
    std::string plugin;
    /** Makes the camera, the sockets and the environment behave; the URL to check. */
    std::function<std::string(Scene&)> prepare;
    /** The line explainRefusal gives; empty: the camera is accepted. */
    std::function<std::string(const Scene&)> expected;
    std::string login = "admin";
    std::string password = "Cam-pass1";
};

const std::string kUrlForm = "write it as http://HOST[:PORT]/[?channel=N].";

/** An answer body one byte beyond what the library reads. */
const std::string kOverTheLimit(analytics::camera_transport::kMaxAnswerBytes + 1, 'x');

const std::vector<Case>& cases()
{
    static const std::vector<Case> cases{
        // The URL.
        {"UrlWithoutScheme", "intelligent",
            [](Scene&) { return std::string("rtsp://127.0.0.1/"); },
            [](const Scene&)
            {
                return "URL refused: it must begin with \"http://\" or \"https://\", in lower "
                    "case; " + kUrlForm;
            }},
        {"UrlSchemeInCapitals", "event",
            [](Scene& s) { return "HTTP://127.0.0.1:" + std::to_string(s.camera.httpPort()) + "/"; },
            [](const Scene&)
            {
                return "URL refused: it must begin with \"http://\" or \"https://\", in lower "
                    "case; " + kUrlForm;
            }},
        {"UrlWithoutSlash", "thermal",
            [](Scene& s) { return Scene::at(s.camera.httpPort(), false, "?channel=1"); },
            [](const Scene& s)
            {
                return "URL refused: no \"/\" after the host and port; write it as "
                    + Scene::at(s.camera.httpPort(), false, "/?channel=1") + ".";
            }},
        {"UrlWithUserInformation", "lpr",
            [](Scene& s)
            {
                return "http://admin:Cam-pass1@127.0.0.1:" + std::to_string(s.camera.httpPort())
                    + "/";
            },
            [](const Scene&)
            {
                return std::string("URL refused: a user name or password before the host is "
                    "not understood; remove it from the URL and give --login and --password.");
            }},
        {"UrlPortOutOfRange", "event",
            [](Scene&) { return std::string("http://127.0.0.1:99999/"); },
            [](const Scene&)
            {
                return std::string("URL refused: the port \"99999\" is not a number from 1 to "
                    "65535; write it as http://HOST:PORT/.");
            }},
        {"UrlChannelNotANumber", "object_detection",
            [](Scene& s) { return Scene::at(s.camera.httpPort(), false, "/?channel=two"); },
            [](const Scene&)
            {
                return std::string("URL refused: \"?channel=\" must be followed by a whole "
                    "number, not \"two\"; write e.g. ?channel=1.");
            }},
        {"UrlWithoutHost", "intelligent",
            [](Scene& s) { return "http://:" + std::to_string(s.camera.httpPort()) + "/"; },
            [](const Scene&)
            {
                return "URL refused: the host is empty or holds a blank or control character; "
                    + kUrlForm;
            }},
        {"UrlChannelZero", "advanced_intelligent",
            [](Scene& s) { return Scene::at(s.camera.httpPort(), false, "/?channel=0"); },
            [](const Scene&)
            {
                return std::string("URL refused: \"?channel=0\" names no camera channel, and "
                    "the fire and smoke plugin refuses it unasked; give ?channel=1 or higher.");
            }},

        // The connection.
        {"HostNotResolved", "intelligent",
            [](Scene&) { return std::string("http://no-such-camera.invalid/"); },
            [](const Scene&)
            {
                return std::string("The host \"no-such-camera.invalid\" cannot be resolved (");
            }},
        {"NothingListening", "intelligent",
            [](Scene& s) { return Scene::at(s.closed.port()); },
            [](const Scene& s)
            {
                return "Nothing listens on " + Scene::where(s.closed.port()) + " (connection "
                    "refused); check the host and port in the URL, and that the camera is on.";
            }},
        {"NothingListeningHttps", "thermal",
            [](Scene& s) { return Scene::at(s.closed.port(), true); },
            [](const Scene& s)
            {
                return "Nothing listens on " + Scene::where(s.closed.port()) + " (connection "
                    "refused); check the host and port in the URL, and that the camera is on.";
            }},
        {"ConnectionReset", "event",
            [](Scene& s) { return Scene::at(s.resetting.port()); },
            [](const Scene& s)
            {
                return Scene::where(s.resetting.port()) + " dropped or reset the connection "
                    "without answering the WhiteLedManualControl request; check that it is the "
                    "camera's web port, then retry.";
            }},
        {"ConnectionDropped", "object_detection",
            [](Scene& s)
            {
                s.camera.setDrop(FakeCamera::kParamCgi, "AIMultiObjectDetectAbility", true);
                return Scene::at(s.camera.httpPort());
            },
            [](const Scene& s)
            {
                return Scene::where(s.camera.httpPort()) + " dropped or reset the connection "
                    "without answering the AIMultiObjectDetectAbility request; check that it is "
                    "the camera's web port, then retry.";
            }},
        {"ConnectionDroppedHttps", "lpr",
            [](Scene& s)
            {
                s.camera.setDrop(FakeCamera::kParamCgi, "LprLinkParam", true);
                return Scene::at(s.camera.httpsPort(), true);
            },
            [](const Scene& s)
            {
                return Scene::where(s.camera.httpsPort()) + " dropped or reset the connection "
                    "without answering the LprLinkParam request; check that it is the camera's "
                    "web port, then retry.";
            }},
        {"SecondRequestDropped", "event",
            [](Scene& s)
            {
                s.camera.setParams(FakeCamera::kParamCgi, "WhiteLedManualControl",
                    {{"WhiteLedBrightness", "50"}});
                s.camera.setDrop(FakeCamera::kSensorCgi, "RedBlueLamp", true);
                return Scene::at(s.camera.httpPort());
            },
            [](const Scene& s)
            {
                return Scene::where(s.camera.httpPort()) + " dropped or reset the connection "
                    "without answering the RedBlueLamp request; check that it is the camera's "
                    "web port, then retry.";
            }},
        {"NoAnswerInTime", "thermal",
            [](Scene& s) { return Scene::at(s.silent.port()); },
            [](const Scene& s)
            {
                return Scene::where(s.silent.port()) + " did not answer the thermalAbility "
                    "request within the plugin's 1 s time-out; check that it is the camera's "
                    "web port and that the camera is not overloaded.";
            }},
        {"CameraTooSlow", "advanced_intelligent",
            [](Scene& s)
            {
                s.camera.setDelay(FakeCamera::kParamCgi, "getSupportIntelligences",
                    std::chrono::seconds(30));
                return Scene::at(s.camera.httpPort());
            },
            [](const Scene& s)
            {
                return Scene::where(s.camera.httpPort()) + " did not answer the "
                    "getSupportIntelligences request within the plugin's 2 s time-out; check "
                    "that it is the camera's web port and that the camera is not overloaded.";
            }},

        // TLS.
        {"HttpUrlOnHttpsPort", "intelligent",
            [](Scene& s) { return Scene::at(s.camera.httpsPort()); },
            [](const Scene& s)
            {
                return Scene::where(s.camera.httpsPort()) + " speaks HTTPS, but the URL says "
                    "http://; write the URL with https://.";
            }},
        {"HttpsUrlOnHttpPort", "thermal",
            [](Scene& s) { return Scene::at(s.camera.httpPort(), true); },
            [](const Scene& s)
            {
                return Scene::where(s.camera.httpPort()) + " answers plain HTTP, not TLS, but "
                    "the URL says https://; write the URL with http://, or give the camera's "
                    "HTTPS port.";
            }},
        {"HandshakeReset", "advanced_intelligent",
            [](Scene& s) { return Scene::at(s.resetting.port(), true); },
            [](const Scene& s)
            {
                return "The TLS handshake with " + Scene::where(s.resetting.port()) + " failed: "
                    "the connection was closed or reset during it; check that the port serves "
                    "HTTPS.";
            }},
        {"HandshakeNotAnswered", "lpr",
            [](Scene& s) { return Scene::at(s.silent.port(), true); },
            [](const Scene& s)
            {
                return Scene::where(s.silent.port()) + " did not finish the TLS handshake "
                    "within 1 s; check that the port serves HTTPS.";
            }},
        {"CertificateNotTrusted", "advanced_intelligent",
            [](Scene& s)
            {
                s.verifyCertificates();
                return Scene::at(s.camera.httpsPort(), true);
            },
            [](const Scene&)
            {
                return "TLS handshake failed: the certificate check is on and the system's "
                    "trust store does not trust the camera's certificate (" + selfSigned()
                    + "); put its CA in VELTRIX_CAMERA_CA_FILE, or unset "
                    "VELTRIX_VERIFY_CAMERA_CERTIFICATE.";
            }},
        {"CertificateNotInCaFile", "thermal",
            [](Scene& s)
            {
                const FakeCamera other;
                std::filesystem::copy_file(other.certificatePath(), s.dir + "/other.pem");
                s.verifyCertificates(s.dir + "/other.pem");
                return Scene::at(s.camera.httpsPort(), true);
            },
            [](const Scene& s)
            {
                return "TLS handshake failed: the certificate check is on and the CA file \""
                    + s.dir + "/other.pem\" does not trust the camera's certificate ("
                    + selfSigned() + "); put its CA in VELTRIX_CAMERA_CA_FILE, or unset "
                    "VELTRIX_VERIFY_CAMERA_CERTIFICATE.";
            }},
        {"CaFileMissing", "object_detection",
            [](Scene& s)
            {
                s.verifyCertificates(s.dir + "/missing.pem");
                return Scene::at(s.camera.httpsPort(), true);
            },
            [](const Scene& s)
            {
                return "No TLS connection: the certificate check is on but the CA file \""
                    + s.dir + "/missing.pem\" (VELTRIX_CAMERA_CA_FILE) does not exist; fix the "
                    "path, or unset the variable.";
            }},
        {"CaFileNotPem", "event",
            [](Scene& s)
            {
                s.verifyCertificates(s.file("cameras.pem", "not a certificate\n"));
                return Scene::at(s.camera.httpsPort(), true);
            },
            [](const Scene& s)
            {
                return "No TLS connection: the certificate check is on but the CA file \""
                    + s.dir + "/cameras.pem\" (VELTRIX_CAMERA_CA_FILE) holds no readable PEM "
                    "certificate; fix the file, or unset the variable.";
            }},
        {"CertificateForAnotherHost", "intelligent",
            [](Scene& s)
            {
                s.verifyCertificates(s.camera.certificatePath());
                return "https://localhost:" + std::to_string(s.camera.httpsPort()) + "/";
            },
            [](const Scene&)
            {
                return std::string("TLS handshake failed: the certificate check is on and the "
                    "camera's certificate does not name the host \"localhost\"; put the name it "
                    "names in the URL, or unset VELTRIX_VERIFY_CAMERA_CERTIFICATE.");
            }},
        {"CertificateTrusted", "intelligent",
            [](Scene& s)
            {
                s.camera.setParams(FakeCamera::kParamCgi, "deviceInfo", {{"deviceName", "X"}});
                s.verifyCertificates(s.camera.certificatePath());
                return Scene::at(s.camera.httpsPort(), true);
            },
            [](const Scene&) { return std::string(); }},

        // Authentication.
        {"WrongPassword", "intelligent",
            [](Scene& s) { return Scene::at(s.camera.httpPort()); },
            [](const Scene&)
            {
                return std::string("The camera refused the login \"admin\" (HTTP 401 after the "
                    "Digest answer); check --login and --password.");
            },
            "admin", "Wrong-pass2"},
        {"WrongPasswordHttps", "event",
            [](Scene& s) { return Scene::at(s.camera.httpsPort(), true); },
            [](const Scene&)
            {
                return std::string("The camera refused the login \"operator\" (HTTP 401 after "
                    "the Digest answer); check --login and --password.");
            },
            "operator", "Cam-pass1"},
        {"UnauthorizedWithoutChallenge", "lpr",
            [](Scene& s)
            {
                test::ChallengeOptions options;
                options.sendChallenge = false;
                s.camera.setChallengeOptions(options);
                return Scene::at(s.camera.httpPort());
            },
            [](const Scene&)
            {
                return std::string("The camera answered HTTP 401 without a challenge, so no "
                    "login can be sent; turn on Digest authentication on the camera.");
            }},
        {"BasicAuthenticationOnly", "object_detection",
            [](Scene& s)
            {
                test::ChallengeOptions options;
                options.scheme = "Basic";
                s.camera.setChallengeOptions(options);
                return Scene::at(s.camera.httpPort());
            },
            [](const Scene&)
            {
                return std::string("The camera asks for \"Basic\" authentication only, and the "
                    "plugins answer Digest only; turn on Digest authentication on the camera.");
            }},
        {"DigestOfAnotherAlgorithmOnly", "object_detection",
            [](Scene& s)
            {
                test::ChallengeOptions options;
                options.algorithmName = "SHA-256";
                s.camera.setChallengeOptions(options);
                return Scene::at(s.camera.httpPort());
            },
            [](const Scene&)
            {
                return std::string("The camera asks for Digest authentication with the "
                    "algorithm \"SHA-256\" only, and the plugins answer Digest with MD5 only; "
                    "set the camera's Digest algorithm to MD5.");
            }},
        {"ChallengeOverTheLimit", "intelligent",
            [](Scene& s)
            {
                // A page for a browser with the 401, as large as it likes: the login goes on.
                test::ChallengeOptions options;
                options.body = kOverTheLimit;
                s.camera.setChallengeOptions(options);
                s.camera.setParams(FakeCamera::kParamCgi, "deviceInfo", {{"deviceName", "X"}});
                return Scene::at(s.camera.httpPort());
            },
            [](const Scene&) { return std::string(); }},
        {"LoginWithLineBreak", "intelligent",
            [](Scene& s) { return Scene::at(s.camera.httpPort()); },
            [](const Scene&)
            {
                return std::string("The login holds a line break, which no request can carry, "
                    "so the plugin sends nothing; check --login.");
            },
            "admin\r\nX-Injected: 1", "Cam-pass1"},

        // The answer.
        {"CameraRefusesRequest", "intelligent",
            [](Scene& s)
            {
                s.camera.setAnswer(FakeCamera::kParamCgi, "deviceInfo", "Error,return=-1\n");
                return Scene::at(s.camera.httpPort());
            },
            [](const Scene&)
            {
                return std::string("The camera refused the deviceInfo request: it answered "
                    "\"Error,return=-1\"; the camera lacks this function, or the login lacks the "
                    "right to it.");
            }},
        {"StatusNotOk", "lpr",
            [](Scene& s) { return Scene::at(s.camera.httpPort()); },
            [](const Scene& s)
            {
                return "The camera answered the LprLinkParam request with HTTP 404, not 200; "
                    "check that " + Scene::where(s.camera.httpPort()) + " is the camera's web "
                    "port, else the camera lacks this function.";
            }},
        {"AnswerTooLarge", "thermal",
            [](Scene& s)
            {
                s.camera.setAnswer(FakeCamera::kParamCgi, "thermalAbility",
                    std::string(1024 * 1024 + 1, 'x'));
                return Scene::at(s.camera.httpPort());
            },
            [](const Scene& s)
            {
                return "The camera's answer to the thermalAbility request is larger than 1 MiB, "
                    "more than the plugin reads; check that " + Scene::where(s.camera.httpPort())
                    + " is the camera's web port.";
            }},
        {"StatusNotOkOverTheLimit", "lpr",
            [](Scene& s)
            {
                s.camera.setAnswer(FakeCamera::kParamCgi, "LprLinkParam", kOverTheLimit, 404);
                return Scene::at(s.camera.httpPort());
            },
            [](const Scene& s)
            {
                return "The camera answered the LprLinkParam request with HTTP 404, not 200; "
                    "check that " + Scene::where(s.camera.httpPort()) + " is the camera's web "
                    "port, else the camera lacks this function.";
            }},
        {"ServerErrorOverTheLimit", "intelligent",
            [](Scene& s)
            {
                s.camera.setAnswer(FakeCamera::kParamCgi, "deviceInfo", kOverTheLimit, 500);
                return Scene::at(s.camera.httpPort());
            },
            [](const Scene&)
            {
                return std::string("The camera answered the deviceInfo request with HTTP 500, "
                    "not 200; the camera failed on it; retry the check, and restart the camera "
                    "if it stays so.");
            }},
        {"NoFireAndSmokeAnalysis", "advanced_intelligent",
            [](Scene& s)
            {
                s.camera.setParams(FakeCamera::kParamCgi, "getSupportIntelligences",
                    {{"intelligenceAnalyse", "27"}, {"intelligenceAnalyse", "5"}});
                return Scene::at(s.camera.httpPort(), false, "/?channel=2");
            },
            [](const Scene&)
            {
                return std::string("No fire and smoke analysis: "
                    "getSupportIntelligences gave intelligenceAnalyse=27, intelligenceAnalyse=5, "
                    "the plugin needs intelligenceAnalyse=28, 29 or 30; use a camera or firmware "
                    "that has it.");
            }},
        {"NotThermal", "thermal",
            [](Scene& s)
            {
                s.camera.setParams(FakeCamera::kParamCgi, "thermalAbility",
                    {{"IsThermal", "false"}, {"IsSupportTempMeasure", "true"}});
                return Scene::at(s.camera.httpsPort(), true);
            },
            [](const Scene&)
            {
                return std::string("Not a thermal camera: thermalAbility gave "
                    "IsThermal=false, the plugin needs IsThermal=true; use the thermal plugin on "
                    "thermal cameras only.");
            }},
        {"ThermalKeyInOtherLetterCase", "thermal",
            [](Scene& s)
            {
                s.camera.setParams(FakeCamera::kParamCgi, "thermalAbility", {{"isThermal", "true"}});
                return Scene::at(s.camera.httpPort());
            },
            [](const Scene&)
            {
                return std::string("Not a thermal camera: thermalAbility gave "
                    "isThermal=true, the plugin needs IsThermal=true; use the thermal plugin on "
                    "thermal cameras only.");
            }},
        {"NoObjectDetection", "object_detection",
            [](Scene& s)
            {
                s.camera.setParams(FakeCamera::kParamCgi, "AIMultiObjectDetectAbility",
                    {{"faceEnable", "0"}, {"fullBodyEnable", "0"}});
                return Scene::at(s.camera.httpPort());
            },
            [](const Scene&)
            {
                return std::string("No object detection on: "
                    "AIMultiObjectDetectAbility gave faceEnable=0, fullBodyEnable=0, no "
                    "vehicleEnable, the plugin needs one of them =1; turn on face, body or "
                    "vehicle detection on the camera.");
            }},
        {"PlateWhiteListOff", "lpr",
            [](Scene& s)
            {
                s.camera.setParams(FakeCamera::kParamCgi, "LprLinkParam",
                    {{"WhiteListOpen", "0"}, {"BlackListOpen", "1"}});
                return Scene::at(s.camera.httpPort());
            },
            [](const Scene&)
            {
                return std::string("Plate white list off: LprLinkParam gave "
                    "WhiteListOpen=0, the plugin needs WhiteListOpen=1; turn the white list on "
                    "in the camera's plate settings.");
            }},
        {"NoLamps", "event",
            [](Scene& s)
            {
                s.camera.setParams(FakeCamera::kParamCgi, "WhiteLedManualControl",
                    {{"WhiteLedBrightness", "50"}});
                s.camera.setParams(FakeCamera::kSensorCgi, "RedBlueLamp", {{"Volume", "3"}});
                return Scene::at(s.camera.httpPort());
            },
            [](const Scene&)
            {
                return std::string("No switchable lamp: WhiteLedManualControl "
                    "gave no WhiteLedManualMode and RedBlueLamp no RedBlueLampMode, the plugin "
                    "needs one of them; use the lamp control plugin on cameras with lamps.");
            }},
    };
    return cases;
}

/** The case's name in test output, instead of its bytes. */
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class RefusalCause: public ::testing::TestWithParam<Case>
{
};

TEST_P(RefusalCause, SaysWhatTheCameraDid)
{
    const Case& c = GetParam();
    Scene scene;
    const std::string url = c.prepare(scene);
    const std::string expected = c.expected(scene);

    // The plugin itself refuses the camera (or takes it, when nothing is to explain).
    {
        std::string errorText;
        const auto library = test::Library::load(PLUGIN_LIBRARY_PATH, &errorText);
        ASSERT_TRUE(library) << errorText;
        const auto plugin = library->createPlugin(kPluginIndex.at(c.plugin));
        ASSERT_TRUE(plugin);
        const auto engine = plugin->createEngine(&errorText);
        ASSERT_TRUE(engine) << errorText;
        test::DeviceSpec device;
        device.url = url;
        device.login = c.login;
        device.password = c.password;
        EXPECT_EQ(expected.empty(), engine->isCompatible(device));
    }

    const std::string line = plugin_host::explainRefusal(c.plugin, url, c.login, c.password);
    if (c.name == "HostNotResolved")
        EXPECT_EQ(0u, line.rfind(expected, 0)) << line; //< The resolver's words follow.
    else
        EXPECT_EQ(expected, line);
    EXPECT_EQ(std::string::npos, line.find('\n'));
    EXPECT_EQ(std::string::npos, line.find(c.password));
    EXPECT_EQ(std::string::npos, line.find(scene.camera.password()));
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusalCause, ::testing::ValuesIn(cases()),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(RefusalCause, NothingToSayForAnUnknownPlugin)
{
    EXPECT_EQ("", plugin_host::explainRefusal("no_such_plugin", "rtsp://x", "admin", "p"));
}

//-------------------------------------------------------------------------------------------------
// The missing "/" after the host.

TEST(AddMissingPath, AddsTheSlashAndSaysSo)
{
    struct Row
    {
        std::string url;
        std::string fixed; //< Empty: left as it was, without a note.
        std::string shownAs; //< The URL in the note.
    };
    const Row rows[] = {
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/", "http://127.0.0.1:8080/"},
        {"http://127.0.0.1:8080?channel=2", "http://127.0.0.1:8080/?channel=2",
            "http://127.0.0.1:8080/?channel=2"},
        {"https://camera.local#top", "https://camera.local/#top", "https://camera.local/#top"},
        // The password stays in the URL checked, never in the note.
        {"http://admin:Cam-pass1@10.0.0.1:80", "http://admin:Cam-pass1@10.0.0.1:80/",
            "http://10.0.0.1:80/"},
        {"http://127.0.0.1/", "", ""},
        {"http://127.0.0.1/onvif/device_service?channel=2", "", ""},
        {"rtsp://127.0.0.1", "", ""},
        {"HTTP://127.0.0.1", "", ""},
        {"http://?channel=2", "", ""},
        {"", "", ""},
    };
    for (const auto& row: rows)
    {
        SCOPED_TRACE(row.url);
        const plugin_host::UrlFix fix = plugin_host::addMissingPath(row.url);
        if (row.fixed.empty())
        {
            EXPECT_EQ(row.url, fix.url);
            EXPECT_EQ("", fix.note);
            continue;
        }
        EXPECT_EQ(row.fixed, fix.url);
        EXPECT_EQ("Note: the URL has no \"/\" after the host; checking " + row.shownAs
            + " instead. The plugins refuse the URL without it: give the camera this URL in the "
            "server too.", fix.note);
        EXPECT_EQ(std::string::npos, fix.note.find("Cam-pass1"));
    }
}

TEST(AddMissingPath, ThePluginsTakeTheFixedUrlAndStillRefuseTheOriginal)
{
    FakeCamera camera;
    camera.setParams(FakeCamera::kParamCgi, "thermalAbility", {{"IsThermal", "true"}});
    const std::string url =
        "http://127.0.0.1:" + std::to_string(camera.httpPort()) + "?channel=1";
    const plugin_host::UrlFix fix = plugin_host::addMissingPath(url);

    std::string host;
    int port = 0;
    bool https = false;
    int channel = 0;
    using nx::vms_server_plugins::analytics::parseDeviceUrl;
    EXPECT_FALSE(parseDeviceUrl(url.c_str(), host, port, https, channel));
    EXPECT_TRUE(parseDeviceUrl(fix.url.c_str(), host, port, https, channel));

    std::string errorText;
    const auto library = test::Library::load(PLUGIN_LIBRARY_PATH, &errorText);
    ASSERT_TRUE(library) << errorText;
    const auto plugin = library->createPlugin(kPluginIndex.at("thermal"));
    ASSERT_TRUE(plugin);
    const auto engine = plugin->createEngine(&errorText);
    ASSERT_TRUE(engine) << errorText;
    test::DeviceSpec device;
    device.login = camera.login();
    device.password = camera.password();
    device.url = url;
    EXPECT_FALSE(engine->isCompatible(device));
    device.url = fix.url;
    EXPECT_TRUE(engine->isCompatible(device));
    EXPECT_EQ("", plugin_host::explainRefusal("thermal", fix.url, camera.login(),
        camera.password()));
}

} // namespace
