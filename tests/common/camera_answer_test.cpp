/*
 * Feeds literal answer texts to the camera answer parser and to the readers built on it, and
 * compares what they give. A text becomes a CameraAnswer made of lines; readCountedBlock then
 * reads such an answer by a grammar and gives a block whose state, entries and fault the tables
 * check. Regions nest points inside their entries, schedules are flat, and one grammar is put
 * together by hand. The other tests pass plain strings to setAnswerAccepted, setAnswerRefused and
 * readCameraSwitch. Nothing is shared between tests and no camera takes part, so their order is
 * free.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nx/vms_server_plugins/analytics/common/camera_answer.h>

namespace nx::vms_server_plugins::analytics {
namespace {

TEST(CameraAnswer, LinesAndValues)
{
    // Five lines come out of this: the "\r" goes with its line feed, and the blank line at the end
    // is not counted. The enableFlag given twice is kept as two lines, which is why value() has to
    // choose between them.
    const CameraAnswer answer("enableFlag=1\r\nsensitivity= 3 rest\nalarmInterval=\nlonely\n"
        "enableFlag=0\n\n");
    ASSERT_EQ(5U, answer.lines().size());
    EXPECT_EQ("0", *answer.value("enableFlag")); //< The last line wins.
    // Taken from " 3 rest": the blank before the value is skipped and the text after the next
    // blank is dropped.
    EXPECT_EQ("3", *answer.value("sensitivity"));
    // A null value() alone does not tell a key given empty from a key not given; names() is what
    // separates alarmInterval here from targetType below.
    EXPECT_EQ(nullptr, answer.value("alarmInterval")); //< Given empty: not reported.
    EXPECT_TRUE(answer.names("alarmInterval"));
    EXPECT_EQ(nullptr, answer.value("targetType"));
    EXPECT_FALSE(answer.names("targetType"));
    // Index 3 is "lonely", which stays in the list although it gives no value.
    EXPECT_FALSE(answer.lines()[3].hasEquals);
}

// The end of the text decides. A last line with neither "=" nor a line feed counts as cut, even
// when it is a full key name such as "sensitivity", unless it is a plain OK in either letter case.
// "sensitivity=" is whole, as a key given empty.
TEST(CameraAnswer, CutShort)
{
    const struct
    {
        std::string text;
        bool cutShort;
    } cases[] = {
        {"enableFlag=1\nalarmInterval=10\nsensi", true},
        {"enableFlag=1\nalarmInterval=10\nsensitivity", true},
        {"enableFlag=1\nalarmInterval=10\n", false},
        {"enableFlag=1\nalarmInterval=1", false}, //< Whole as far as anything can tell.
        {"enableFlag=1\nsensitivity=", false},
        {"enableFlag=1\nsensi\n", false}, //< A line feed ends it: a stray line, not a cut.
        {"OK", false},
        {"enableFlag=1\r\nok\r", false},
        {"", false},
        {"enableFlag=1\n  \r", false},
        {"Error: NOT OK", true},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE("answer: \"" + c.text + "\"");
        EXPECT_EQ(c.cutShort, CameraAnswer(c.text).cutShort());
    }
}

// Flattens a block into one string, so that a table row can state nested regions and points as
// plain text. Points 1,2 and 3,4 in one region give "[(1,2)(3,4)]", a region without points gives
// "[]", and a block without entries gives "".
std::string regionText(const CountedBlock& block)
{
    std::string text;
    for (const BlockEntry& region: block.entries)
    {
        text += "[";
        // value() gives null for a key that is missing or empty, and it is dereferenced here, so
        // the points must hold both coordinates. A block that lacks one has to come out broken and
        // without entries, as the row "a point given empty" expects.
        for (const BlockEntry& point: region.inner)
            text += "(" + *point.value("pointX") + "," + *point.value("pointY") + ")";
        text += "]";
    }
    return text;
}

// A block is taken whole or not at all: when a count, a number or a point is wrong, the regions
// read before the fault are not handed out either. Under a count of one, a second region leaves
// "", not the first region.
TEST(CountedBlock, Regions)
{
    // Two points: pointBegin opens the first and next_pointURL the second, with no end marker
    // between them. The rows set a pointCount of 1, 2 or 3 around this same text to get too many,
    // matching and too few points.
    const std::string kPoints =
        "pointBegin=1\npointX=1\npointY=2\nnext_pointURL=2\npointX=3\npointY=4\npointEnd=2\n";
    const struct
    {
        const char* name;
        std::string text;
        // A count of 0 is described, whereas an answer with no region key is absent. The caller
        // can thus tell a camera that has no regions from one that says nothing about them.
        CountedBlock::State state;
        std::string regions;
    } cases[] = {
        {"well formed", "enableFlag=1\nregionCount=1\nregionBegin=1\npointCount=2\n" + kPoints
            + "regionEnd=1\nweekDayCount=0\n",
            CountedBlock::State::described, "[(1,2)(3,4)]"},
        {"no region keys", "enableFlag=1\nweekDayCount=0\n", CountedBlock::State::absent, ""},
        {"no regions", "areaParamAction=remove\nregionCount=0\n", CountedBlock::State::described, ""},
        {"counts after their entries", "regionBegin=1\n" + kPoints + "pointCount=2\nregionEnd=1\n"
            "regionCount=1\n", CountedBlock::State::described, "[(1,2)(3,4)]"},
        {"a region without points", "regionCount=2\nregionBegin=1\npointCount=2\n" + kPoints
            + "next_regionURL=2\npointCount=0\nregionEnd=2\n",
            CountedBlock::State::described, "[(1,2)(3,4)][]"},
        {"more points than counted", "regionCount=1\nregionBegin=1\npointCount=1\n" + kPoints,
            CountedBlock::State::broken, ""},
        {"fewer points than counted", "regionCount=1\nregionBegin=1\npointCount=3\n" + kPoints,
            CountedBlock::State::broken, ""},
        {"cut inside a point", "regionCount=1\nregionBegin=1\npointCount=2\npointBegin=1\n"
            "pointX=1\npointY=2\nnext_pointURL=2\npointX=3\n", CountedBlock::State::broken, ""},
        {"a point given empty", "regionCount=1\nregionBegin=1\npointCount=1\npointBegin=1\n"
            "pointX=1\npointY=\n", CountedBlock::State::broken, ""},
        {"two regions under a count of one", "regionCount=1\nregionBegin=1\npointCount=2\n"
            + kPoints + "next_regionURL=2\npointCount=2\n" + kPoints,
            CountedBlock::State::broken, ""},
        {"no count", "regionBegin=1\npointCount=2\n" + kPoints, CountedBlock::State::broken, ""},
        {"no point count", "regionCount=1\nregionBegin=1\n" + kPoints,
            CountedBlock::State::broken, ""},
        {"count beyond the capacity", "regionCount=9\n", CountedBlock::State::broken, ""},
        {"count that does not read", "regionCount=x\n", CountedBlock::State::broken, ""},
        {"region number out of range", "regionCount=1\nregionBegin=9\npointCount=0\n",
            CountedBlock::State::broken, ""},
        {"region given twice", "regionCount=2\nregionBegin=1\npointCount=0\nnext_regionURL=1\n"
            "pointCount=0\n", CountedBlock::State::broken, ""},
        {"regions 1 and 3 under a count of 2", "regionCount=2\nregionBegin=1\npointCount=0\n"
            "next_regionURL=3\npointCount=0\n", CountedBlock::State::broken, ""},
        {"a point outside any region", "regionCount=0\npointX=1\n", CountedBlock::State::broken,
            ""},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        // The answer is a temporary that is gone after this statement, while the block is still
        // read below, so the block must not point into the answer.
        const CountedBlock block = readCountedBlock(CameraAnswer(c.text), regionBlockGrammar());
        EXPECT_EQ(c.state, block.state) << block.fault;
        EXPECT_EQ(c.regions, regionText(block));
        // The fault text and the broken state go together: a broken block has to give a reason,
        // and an absent or described one must leave it empty.
        EXPECT_EQ(block.broken(), !block.fault.empty());
    }
}

TEST(CountedBlock, Schedules)
{
    // The body of an entry without its begin marker, so that rows can put it after weekDayBegin,
    // after next_weekDayURL, or straight after the count.
    const std::string kEntry2 = "weekDay=2\nstartTime=0\nendTime=3600\n";
    const struct
    {
        const char* name;
        std::string text;
        // Decides whether entry keys may come before any begin marker. "weekDayCount=1" followed
        // directly by weekDay=2 is broken with false and one entry with true. With true, a
        // weekDayBegin=1 after weekDay=2 goes on with that entry, so the count of 1 still holds.
        bool firstEntryOpen;
        CountedBlock::State state;
        int count;
    } cases[] = {
        {"well formed", "weekDayCount=2\nweekDayBegin=1\nweekDay=1\nstartTime=0\nendTime=60\n"
            "next_weekDayURL=2\n" + kEntry2 + "weekDayEnd=2\n", false,
            CountedBlock::State::described, 2},
        {"count after its entries", "weekDayBegin=1\nweekDay=1\nstartTime=0\nendTime=60\n"
            "next_weekDayURL=2\n" + kEntry2 + "weekDayEnd=2\nweekDayCount=2\n", false,
            CountedBlock::State::described, 2},
        {"count above the entries", "weekDayCount=3\nweekDayBegin=1\n" + kEntry2, false,
            CountedBlock::State::broken, 0},
        {"an entry without its end", "weekDayCount=1\nweekDayBegin=1\nweekDay=1\nstartTime=0\n",
            false, CountedBlock::State::broken, 0},
        {"entry keys before the first begin, not taken", "weekDayCount=1\n" + kEntry2, false,
            CountedBlock::State::broken, 0},
        {"entry keys before the first begin, taken", "weekDayCount=1\n" + kEntry2, true,
            CountedBlock::State::described, 1},
        {"and the begin after them continues the entry", "weekDayCount=1\nweekDay=2\n"
            "weekDayBegin=1\nstartTime=0\nendTime=3600\n", true,
            CountedBlock::State::described, 1},
        {"seventy-one", "weekDayCount=71\n", false, CountedBlock::State::broken, 0},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        const CountedBlock block =
            readCountedBlock(CameraAnswer(c.text), scheduleBlockGrammar(c.firstEntryOpen));
        EXPECT_EQ(c.state, block.state) << block.fault;
        // A broken block reports 0, not the number the camera announced: 3 announced over one
        // entry gives 0, and so does 71.
        EXPECT_EQ(c.count, block.count);
        EXPECT_EQ((size_t) c.count, block.entries.size());
    }
}

TEST(CountedBlock, BeginMarkerOfAnEmptyBlock)
{
    // Not const, since opensWhenEmpty is set again for each row while the keys stay the same.
    BlockGrammar grammar{"AlarmLinkageCount", {"AlarmLinkageBegin", "next_AlarmLinkageURL"},
        {"AlarmLinkageEnd"}, {"ActionID", "ActionType"}, {}, 10};
    const struct
    {
        const char* name;
        const char* text;
        // With true, a begin marker for entry 1 that no entry key follows opens nothing, so it
        // agrees with a count of 0. One ActionID line after it makes it a real entry, and the
        // count is wrong again.
        bool opensWhenEmpty;
        CountedBlock::State state;
    } cases[] = {
        {"the camera's empty list", "AlarmLinkageCount=0\nAlarmLinkageBegin=1\n"
            "AlarmLinkageEnd=0\n", true, CountedBlock::State::described},
        {"not for a grammar without it", "AlarmLinkageCount=0\nAlarmLinkageBegin=1\n", false,
            CountedBlock::State::broken},
        {"an entry with lines still counts", "AlarmLinkageCount=0\nAlarmLinkageBegin=1\n"
            "ActionID=1\n", true, CountedBlock::State::broken},
        {"only entry 1 may stand empty", "AlarmLinkageCount=0\nnext_AlarmLinkageURL=2\n", true,
            CountedBlock::State::broken},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.name);
        grammar.opensWhenEmpty = c.opensWhenEmpty;
        const CountedBlock block = readCountedBlock(CameraAnswer(c.text), grammar);
        EXPECT_EQ(c.state, block.state) << block.fault;
        EXPECT_TRUE(block.entries.empty());
    }
}

TEST(CameraAnswer, SomeLinesOfAnotherAnswer)
{
    const CameraAnswer whole("sourceType=31\nweekDayCount=1\nsourceType=32\nweekDayCount=2\n");
    const CameraAnswer record({whole.lines()[2], whole.lines()[3]});
    EXPECT_EQ("2", *record.value("weekDayCount"));
    EXPECT_EQ("32", *record.value("sourceType"));
    EXPECT_FALSE(record.cutShort());
}

// "OK" must be in capitals, while "error" refuses in the letter cases tried here, even when the
// text ends in OK. An empty answer is not an acceptance.
TEST(CameraAnswer, SetAnswerAccepted)
{
    const struct
    {
        const char* text;
        bool accepted;
    } cases[] = {
        {"OK", true}, {"OK\r\n", true}, {"result=OK\n", true},
        {"Error: NOT OK", false}, {"ERROR: BAD TOKEN OK", false}, {"error OK", false},
        {"Error,return=400 OK", false}, {"", false}, {"ok", false}, {"Done", false},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.accepted, setAnswerAccepted(c.text));
    }
}

TEST(CameraSwitch, OnlyTheFormsReadersTake)
{
    const struct
    {
        const char* text;
        // Empty means the text could not be read, which is different from false. "01" and "1.0"
        // are refused although they equal 1 as numbers, so the text must not be parsed as a
        // number.
        std::optional<bool> value;
    } cases[] = {
        {"1", true}, {"0", false}, {"true", true}, {"FALSE", false}, {"True", true},
        {"on", std::nullopt}, {"1.0", std::nullopt}, {"", std::nullopt}, {"01", std::nullopt},
        {"yes", std::nullopt},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.value, readCameraSwitch(c.text));
    }
}

// Underscores and digits belong to a word, so "TOKEN_OK" and "OK2" hold no OK of their own, while
// brackets, "=" and a full stop end one. The refusal outweighs an acceptance elsewhere: "OK\nNOT
// OK" is refused.
TEST(CameraAnswer, SetAnswerOkOnlyAsAWordAndNotOkIsARefusal)
{
    const struct
    {
        // A hex escape in these literals runs on for as long as hex digits follow. "\xA0OK" ends
        // at the "O"; a letter from A to F in that place would become part of the escape.
        const char* text;
        bool accepted;
    } cases[] = {
        // "OK" as a word of its own.
        {"OK", true}, {"OK\n", true}, {"[OK]", true}, {"Result: OK.", true},
        {"status=OK\r\n", true}, {"<title>200 OK</title>", true}, {"OK, saved", true},
        // Inside a word it says nothing.
        {"INVALID TOKEN", false}, {"Request BROKEN", false}, {"OKAY", false},
        {"TOKEN_OK", false}, {"OK2", false},
        // "NOT OK" is a refusal, in any letter case, whatever other "OK" the answer holds.
        {"NOT OK", false}, {"FAILED: NOT OK", false}, {"not ok", false}, {"NOT-OK", false},
        {"Not  OK", false}, {"OK\nNOT OK", false}, {"NOT\r\nOK", false},
        {"<html><head><title>401 Unauthorized - NOT OK</title></head><body></body></html>",
            false},
        // Punctuation and no-break spaces (UTF-8, Latin-1) part the words as blanks do.
        {"NOT:OK", false}, {"NOT.OK", false}, {"NOT!OK", false}, {"NOT. OK", false},
        {"NOT\xC2\xA0OK", false}, {"NOT\xA0OK", false}, {"NOT,\xC2\xA0 OK", false},
        // Markup between them leaves them apart.
        {"NOT<br>OK", true}, {"<b>NOT</b> <b>OK</b>", true},
        // "NOT" only as a word of its own: "KNOT" is another word.
        {"KNOT: OK", true}, {"KNOT.OK", true},
        // As before: "error" anywhere is a refusal.
        {"OK\nerror: value out of range", false},
    };
    for (const auto& c: cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.accepted, setAnswerAccepted(c.text));
    }
}

// Refused is not the opposite of accepted: an empty answer and "done" are neither. Code that needs
// a clear yes has to ask setAnswerAccepted.
TEST(CameraAnswer, ARefusalIsInTheWordsOfARulesSetAnswer)
{
    for (const char* text: {"NOT OK", "error: lamp busy", "Error,return=-1", "NOT:OK",
        "NOT\xC2\xA0OK", "FAILED - NOT OK"})
    {
        EXPECT_TRUE(setAnswerRefused(text)) << text;
    }
    // Anything else refuses nothing, whether it says "OK" or not.
    for (const char* text: {"", "OK", "done", "NOT<br>OK", "KNOT OK"})
        EXPECT_FALSE(setAnswerRefused(text)) << text;
}

} // namespace
} // namespace nx::vms_server_plugins::analytics
