// Linked into every test binary: the tests, and every program they start, write their temporary
// files in a folder of the test process's own, removed with what it holds once the tests have
// run, whatever their outcome. A plugin-host run that fails keeps its log there for its user,
// and tests make such runs fail on purpose.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

namespace {

class OwnTemporaryFolder: public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Taken once: a repeated run makes its next folder beside this one.
        if (m_base.empty())
        {
            std::error_code error;
            m_base = std::filesystem::temp_directory_path(error);
            if (error)
                m_base = "/tmp";
        }
        std::string pattern = (m_base / "veltrix-tests-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return; //< The tests write where they would have.
        m_folder = pattern;
        setenv("TMPDIR", m_folder.c_str(), /*overwrite*/ 1);
    }

    void TearDown() override
    {
        if (m_folder.empty())
            return;
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
        m_folder.clear();
    }

private:
    std::filesystem::path m_base;
    std::string m_folder;
};

[[maybe_unused]] ::testing::Environment* const kInstalled =
    ::testing::AddGlobalTestEnvironment(new OwnTemporaryFolder);

} // namespace
