// plugin-host feed with files it cannot use: each is told on standard error before anything is
// set up, the others are fed at their place in stream time, and the exit status is 1; a
// document that gave no packet is told too. Standard output holds the packets' JSON lines only.

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <support/plugin_test_support.h>

namespace {

// Runs the plugin-host program's feed command as a separate process and checks its exit status,
// standard output and standard error. The first test pairs one problem file with one good document
// in each run, the second gives a prefixed root to another plugin, and the third passes only files
// that cannot be used. Each run has its own temporary directory as TMPDIR, which is where the last
// test looks for a log.
const std::string kPluginHost = PLUGIN_HOST_PATH;

std::string dataFile(const std::string& name)
{
    return test::dataFile("intelligent_analysis", name);
}

/** The JSON line of the intrusion start at that time. */
std::string startedLine(int64_t timestampUs)
{
    // The closing newline is an ordinary literal because a raw string would keep \n as two
    // characters. With it, the result can be compared with the whole of standard output.
    return R"({"kind":"event","timestampUs":)" + std::to_string(timestampUs)
        + R"(,"durationUs":0,"events":[{"typeId":"intelligent.intrusion","caption":)"
        R"("Intrusion:STARTED","description":"","isActive":true,"attributes":[]}]})" "\n";
}

TEST(PluginHostFeed, FilesItCannotUseAreToldAndTheOthersFed)
{
    test::TemporaryDirectory files;
    std::filesystem::create_directory(files.path() + "/recordings");
    const std::string fifo = files.path() + "/pipe.xml";
    // Opening a pipe for reading blocks until a writer appears, and none ever does here, so a feed
    // that tried to read it would hang instead of failing.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case
    {
        std::string name;
        std::string file;
        std::string told;
        // The expected exit status. It is 1 when the file could not be used, but 0 for a document
        // that was read and merely raised nothing, as with the foreign topic.
        int status;
    };
    // Texts that end in an open parenthesis or in XML_ERROR_ stop before the parser's own wording.
    // The binary case passes its length, 16, because the string would otherwise end at the first
    // zero byte, after 8. The two size cases sit on either side of the limit: 1048576 bytes get as
    // far as the XML parser, 1048577 are refused by size.
    const std::vector<Case> cases{
        {"missing", files.path() + "/nope.xml",
            files.path() + "/nope.xml: cannot read it: No such file or directory\n", 1},
        {"a directory", files.path() + "/recordings",
            files.path() + "/recordings: a directory, not a file\n", 1},
        {"empty", files.write("empty.xml", ""),
            files.path() + "/empty.xml: 0 packets, the file is empty\n", 1},
        {"binary", files.write("frame.bin", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)),
            files.path() + "/frame.bin: 0 packets, a binary file, not a metadata document\n",
            1},
        {"not XML", dataFile("malformed.xml"),
            dataFile("malformed.xml") + ": 0 packets, not well-formed XML (XML_ERROR_", 1},
        {"no usable root", files.write("frame.xml", "<tt:Frame UtcTime=\"x\"/>"),
            files.path() + "/frame.xml: 0 packets, no usable root: <tt:Frame> is not a "
                "MetadataStream document\n", 1},
        {"a prefixed root", dataFile("intrusion_prefixed_root.xml"),
            dataFile("intrusion_prefixed_root.xml") + ": 0 packets, its root is "
                "<tt:MetadataStream>, and the intelligent plugin reads only a root named "
                "<MetadataStream>, without a prefix\n", 1},
        // Regular files only, up to 1 MiB: a device or a pipe with no writer is never read.
        {"a named pipe", fifo, fifo + ": cannot use it: a named pipe; feed reads regular "
            "files\n", 1},
        {"a device", "/dev/zero", "/dev/zero: cannot use it: a character device; feed reads "
            "regular files\n", 1},
        {"over 1 MiB", files.write("huge.xml", std::string(1024 * 1024 + 1, ' ')),
            files.path() + "/huge.xml: cannot use it: 1048577 bytes, over the 1 MiB feed reads "
                "(a metadata packet is a few kilobytes)\n", 1},
        {"1 MiB", files.write("large.xml", std::string(1024 * 1024, ' ')),
            files.path() + "/large.xml: 0 packets, not well-formed XML (", 1},
        {"another plugin's topic", dataFile("foreign_topic.xml"),
            dataFile("foreign_topic.xml") + ": 0 packets, the intelligent plugin raised "
                "nothing from it (root <MetadataStream>, topic "
                "tns1:RuleEngine/MotionRegionDetector/Motion)\n", 0},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        test::TemporaryDirectory directory;
        // The case's file comes first and the good document second, so the event must be stamped
        // 2000000. A feed that gave the first file no slot would stamp it 1000000.
        const auto result = test::runSplit("TMPDIR='" + directory.path() + "' " + kPluginHost
            + " feed --plugin intelligent '" + c.file + "' '"
            + dataFile("intrusion_started.xml") + "'", directory);
        EXPECT_EQ(result.status, c.status) << result.err;
        // The usable file keeps its place: the second second of stream time.
        EXPECT_EQ(result.out, startedLine(2000000));
        // Only the start of standard error is compared, so the message about the file must come
        // before any other output.
        EXPECT_EQ(result.err.rfind(c.told, 0), 0u) << result.err;
        if (c.status != 0)
        {
            EXPECT_NE(result.err.find("1 of 2 files could not be used.\n"), std::string::npos);
        }
    }
}

TEST(PluginHostFeed, ObjectPluginsReadAPrefixedRoot)
{
    test::TemporaryDirectory directory;
    // This is the same document that the intelligent plugin turns down in the test above; here the
    // words of that refusal must not appear.
    const auto result = test::runSplit("TMPDIR='" + directory.path() + "' " + kPluginHost
        + " feed --plugin object_detection '" + dataFile("intrusion_prefixed_root.xml") + "'",
        directory);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err.find("its root is"), std::string::npos) << result.err;
}

TEST(PluginHostFeed, NothingIsSetUpWhenNoFileCanBeUsed)
{
    test::TemporaryDirectory directory;
    // This file lies in the directory searched below, so the search goes by the .log extension and
    // does not expect an empty directory.
    const std::string empty = directory.write("empty.xml", "");
    const auto result = test::runSplit("TMPDIR='" + directory.path() + "' " + kPluginHost
        + " feed --plugin thermal '" + empty + "' '" + directory.path() + "/nope.xml'",
        directory);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    // Standard error is compared whole: one message for each file in argument order, then the
    // closing line, and nothing else.
    EXPECT_EQ(result.err, empty + ": 0 packets, the file is empty\n" + directory.path()
        + "/nope.xml: cannot read it: No such file or directory\n"
        "No file could be used; nothing was fed.\n");
    // The library was never loaded: it left no log.
    for (const auto& entry: std::filesystem::directory_iterator(directory.path()))
        EXPECT_NE(entry.path().extension(), ".log") << entry.path();
}

} // namespace
