/*
 * Turns the raw text of a camera's answer into lines of key and value, and checks the numbered
 * blocks in them against their own counts. CameraAnswer splits the text once; readCountedBlock
 * then runs a short-lived BlockReader over those lines, guided by a BlockGrammar that names the
 * block's keys. The reader first files each line under the entry open at that point and only
 * afterwards compares entries with counts, because a count may come before or after what it
 * counts. One fault makes the whole block broken and empties it, so callers get a complete block
 * or none of it. The functions at the end judge set command answers and switch texts, and use none
 * of the block reading.
 */
#include "camera_answer.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "analytics_plugin_common.h"
#include "analytics_plugin_constants.h"
#include "intelligent_event_setting.h"
#include "number_text.h"

namespace nx::vms_server_plugins::analytics {

namespace {

// The line feed is not in this set because lines are already split at it; separatorBefore, which
// works on unsplit text, tests for it separately.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return toLower(std::string(a)) == toLower(std::string(b));
}

/** Words a camera ends an answer with that are whole as they stand. */
bool isAnswerWord(std::string_view line)
{
    return equalsIgnoringCase(trimmed(line), "OK");
}

bool isOneOf(std::string_view key, const std::vector<std::string>& keys)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

/** The last line naming the key: its value (or whole text); null when that is empty. */
const std::string* lastValue(const std::vector<AnswerLine>& lines, std::string_view key,
    std::string AnswerLine::* field = &AnswerLine::value)
{
    // Walking backwards makes the last line win even when it is empty: after "a=1" and "a=" the
    // result is null, not "1".
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
    {
        if (it->key == key)
            return ((*it).*field).empty() ? nullptr : &((*it).*field);
    }
    return nullptr;
}

/** The entries of one block (the whole answer's, or one outer entry's inner block) as read. */
struct OpenBlock
{
    // Points into the answer's own lines, so the answer must outlive the reading; null means no
    // count line was met.
    const std::string* count = nullptr;
    // Ordered by entry number, which finish() relies on when it takes the last key as the highest
    // number.
    std::map<int, BlockEntry> entries;
    int current = 0; //< Number of the open entry; 0: none.
    bool implicitFirst = false; //< Entry 1 was opened by an entry key, not by an open key.
};

class BlockReader
{
public:
    explicit BlockReader(const BlockGrammar& grammar): m_grammar(grammar) {}

    CountedBlock read(const CameraAnswer& answer)
    {
        bool named = false;
        for (const AnswerLine& line: answer.lines())
        {
            // Lines of other keys are passed over without closing the open entry, so foreign lines
            // may stand inside a block.
            if (!m_grammar.owns(line.key))
                continue;
            named = true;
            // The inner block is tried first because the outer grammar's owns() also accepts inner
            // keys; otherwise point lines would be filed as plain lines of the region.
            if (m_inner && m_grammar.inner->owns(line.key))
            {
                if (m_outer.current == 0)
                {
                    fail("\"" + line.key + "\" outside any entry");
                    continue;
                }
                take(*m_grammar.inner, m_innerBlocks[m_outer.current], line);
                continue;
            }
            take(m_grammar, m_outer, line);
        }

        CountedBlock block;
        if (!named)
            return block;
        if (m_fault.empty())
            finish(m_grammar, m_outer, "", block.count);
        if (!m_fault.empty())
        {
            // The count is reset below because finish() may have stored a readable count before it
            // found that the entries disagree with it.
            block.state = CountedBlock::State::broken;
            block.fault = m_fault;
            block.count = 0;
            return block;
        }
        block.state = CountedBlock::State::described;
        for (auto& [number, entry]: m_outer.entries)
        {
            if (m_inner)
            {
                int innerCount = 0;
                // Indexing creates an empty inner block for an entry that had no inner lines, so
                // its missing count is reported as a fault. The inner count itself is not kept:
                // after a successful check it equals the size of entry.inner.
                finish(*m_grammar.inner, m_innerBlocks[number],
                    " in entry " + std::to_string(number), innerCount);
                entry.inner.clear();
                for (auto& [innerNumber, innerEntry]: m_innerBlocks[number].entries)
                    entry.inner.push_back(std::move(innerEntry));
            }
            block.entries.push_back(std::move(entry));
        }
        // An inner fault shows up only after outer entries may have been moved into the result, so
        // the whole block is replaced rather than just its state.
        if (!m_fault.empty())
            block = CountedBlock{CountedBlock::State::broken, 0, {}, m_fault};
        return block;
    }

private:
    void fail(std::string fault)
    {
        // Only the first fault is kept, since later ones are often just its consequences.
        if (m_fault.empty())
            m_fault = std::move(fault);
    }

    // Files one line by its role: a count is remembered, an open key selects the entry, an end key
    // deselects it, and anything else goes to the selected entry. A repeated count line overrides
    // the earlier one.
    void take(const BlockGrammar& grammar, OpenBlock& block, const AnswerLine& line)
    {
        if (line.key == grammar.countKey)
        {
            block.count = &line.value;
            return;
        }
        if (isOneOf(line.key, grammar.openKeys))
        {
            int number = 0;
            if (!readLeadingInt(line.value, number) || number < 1 || number > grammar.capacity)
            {
                fail("\"" + line.key + "=" + line.value + "\" names no entry from 1 to "
                    + std::to_string(grammar.capacity));
                // With no entry open, the lines that follow a bad number cannot slip into the
                // previous entry.
                block.current = 0;
                return;
            }
            // With firstEntryOpen, time keys may come first and "weekDayBegin=1" after them; that
            // line then names the entry already being filled and is no duplicate. A second
            // "weekDayBegin=1" is one, because the flag is cleared below.
            const bool continuesImplicitFirst =
                number == 1 && block.implicitFirst && block.entries.size() == 1;
            if (block.entries.count(number) && !continuesImplicitFirst)
                fail("entry " + std::to_string(number) + " given twice");
            // Indexing alone creates the entry, so one that is opened but given no lines still
            // counts.
            block.entries[number];
            block.implicitFirst = false;
            block.current = number;
            return;
        }
        if (isOneOf(line.key, grammar.endKeys))
        {
            block.current = 0;
            return;
        }
        // One of the entry's own keys.
        if (block.current == 0 && grammar.firstEntryOpen && block.entries.empty())
        {
            block.entries[1];
            block.current = 1;
            block.implicitFirst = true;
        }
        if (block.current == 0)
        {
            fail("\"" + line.key + "\" outside any entry");
            return;
        }
        block.entries[block.current].lines.push_back(line);
    }

    // Checks a fully read block and stores its count; `where` only completes the fault text. It
    // may drop an empty entry 1, so it has to run before the entries are moved out.
    void finish(const BlockGrammar& grammar, OpenBlock& block, const std::string& where,
        int& count)
    {
        if (!block.count)
        {
            fail("no \"" + grammar.countKey + "\"" + where);
            return;
        }
        if (!readLeadingInt(*block.count, count) || count < 0 || count > grammar.capacity)
        {
            fail("\"" + grammar.countKey + "=" + *block.count + "\"" + where
                + " is no count from 0 to " + std::to_string(grammar.capacity));
            return;
        }
        const auto first = block.entries.find(1);
        if (grammar.opensWhenEmpty && !grammar.inner && count == 0 && block.entries.size() == 1
            && first != block.entries.end() && first->second.lines.empty())
        {
            block.entries.clear();
        }
        // Numbers are unique and at least 1, so the right size together with the right highest
        // number proves there is no gap. With a count of 3, entries 1, 2 and 4 have the right size
        // but fail on the highest number.
        if ((int) block.entries.size() != count
            || (!block.entries.empty() && block.entries.rbegin()->first != count))
        {
            fail("\"" + grammar.countKey + "=" + *block.count + "\"" + where + " with "
                + std::to_string(block.entries.size()) + " entries");
            return;
        }
        for (const auto& [number, entry]: block.entries)
        {
            for (const std::string& key: grammar.entryKeys)
            {
                if (!entry.value(key))
                {
                    fail("entry " + std::to_string(number) + where + " without \"" + key + "\"");
                    return;
                }
            }
        }
    }

    const BlockGrammar& m_grammar;
    const bool m_inner = m_grammar.inner != nullptr;
    OpenBlock m_outer;
    /** The inner block of each outer entry, by the entry's number. */
    std::map<int, OpenBlock> m_innerBlocks;
    std::string m_fault;
};

} // namespace

CameraAnswer::CameraAnswer(std::string_view text)
{
    std::string_view rest = text;
    while (!rest.empty())
    {
        const size_t lineEnd = rest.find('\n');
        const std::string_view line = rest.substr(0, lineEnd);
        rest = lineEnd == std::string_view::npos ? std::string_view() : rest.substr(lineEnd + 1);
        if (trimmed(line).empty())
            continue;

        AnswerLine answerLine;
        const size_t equals = line.find('=');
        // The key is not trimmed, so blanks around it are part of the name. Without a "=" the
        // whole line becomes the key.
        answerLine.key = std::string(line.substr(0, equals));
        if (equals != std::string_view::npos)
        {
            answerLine.hasEquals = true;
            // For "name= Front door" the value becomes "Front" and the text "Front door".
            size_t begin = equals + 1;
            while (begin < line.size() && isBlank(line[begin]))
                ++begin;
            size_t end = begin;
            while (end < line.size() && !isBlank(line[end]))
                ++end;
            answerLine.value = std::string(line.substr(begin, end - begin));
            answerLine.text = std::string(trimmed(line.substr(begin)));
        }
        m_lines.push_back(std::move(answerLine));
    }

    // Only an unfinished last line can mark the answer as cut: "a=1" followed by a bare "b" is cut
    // short, while "b=" or "OK" in that place is not.
    if (!text.empty() && text.back() != '\n')
    {
        const size_t lastFeed = text.rfind('\n');
        const std::string_view lastLine =
            lastFeed == std::string_view::npos ? text : text.substr(lastFeed + 1);
        m_cutShort = !trimmed(lastLine).empty()
            && lastLine.find('=') == std::string_view::npos
            && !isAnswerWord(lastLine);
    }
}

const std::string* CameraAnswer::value(std::string_view key) const
{
    return lastValue(m_lines, key);
}

const std::string* CameraAnswer::text(std::string_view key) const
{
    return lastValue(m_lines, key, &AnswerLine::text);
}

bool CameraAnswer::names(std::string_view key) const
{
    return std::any_of(m_lines.begin(), m_lines.end(),
        [key](const AnswerLine& line) { return line.key == key; });
}

bool BlockGrammar::owns(std::string_view key) const
{
    return key == countKey || isOneOf(key, openKeys) || isOneOf(key, endKeys)
        || isOneOf(key, entryKeys) || isOneOf(key, optionalKeys) || (inner && inner->owns(key));
}

const std::string* BlockEntry::value(std::string_view key) const
{
    return lastValue(lines, key);
}

const BlockGrammar& regionBlockGrammar()
{
    // Must be defined before the regions, which keep a pointer to it; both are static, so that
    // pointer and the returned reference stay valid.
    static const BlockGrammar points{kPointCount, {kPointBegin, kPointNextURL}, {kPointEnd},
        {kPointX, kPointY}, {}, kMaxRegionPointCount};
    // A region has no required keys of its own, but its point count is still demanded through the
    // inner grammar.
    static const BlockGrammar regions{kRegionCount, {kRegionRegin, kRegionNextURL}, {kRegionEnd},
        {}, {}, kMaxRegionCount, false, &points};
    return regions;
}

const BlockGrammar& scheduleBlockGrammar(bool firstEntryOpen)
{
    static const auto grammar =
        [](bool firstOpen)
        {
            return BlockGrammar{kWeekDayCount, {kWeekDayBegin, kNextWeekDayUrl}, {kWeekDayEnd},
                {kWeekDay, kStartTime, kEndTime}, {}, kMaxScheduleCount, firstOpen};
        };
    static const BlockGrammar plain = grammar(false);
    static const BlockGrammar firstOpen = grammar(true);
    return firstEntryOpen ? firstOpen : plain;
}

CountedBlock readCountedBlock(const CameraAnswer& answer, const BlockGrammar& grammar)
{
    return BlockReader(grammar).read(answer);
}

namespace {

bool isWordCharacter(char c)
{
    // The cast matters: passing a negative char to std::isalnum is undefined behaviour.
    return std::isalnum((unsigned char) c) || c == '_';
}

/** Where the word stands in the text, as a word of its own, from `from` on; npos: nowhere. */
size_t findWord(std::string_view text, std::string_view word, size_t from = 0)
{
    // A hit inside a longer word only moves the search on by one character, so in "TOKEN OK" the
    // second "OK" is still found.
    for (size_t at = text.find(word, from); at != std::string_view::npos;
        at = text.find(word, at + 1))
    {
        const size_t end = at + word.size();
        if ((at == 0 || !isWordCharacter(text[at - 1]))
            && (end == text.size() || !isWordCharacter(text[end])))
        {
            return at;
        }
    }
    return std::string_view::npos;
}

/** The no-break space in UTF-8, and its single byte in Latin-1. */
constexpr std::string_view kNoBreakSpaceUtf8 = "\xC2\xA0";
constexpr char kNoBreakSpaceLatin1 = '\xA0';

/**
 * How many bytes before `end` make one separator of the words "NOT" and "OK": a blank, a line
 * break, a punctuation mark or a no-break space; 0 for anything else. The angle brackets of
 * markup are no separator: a tag between the words leaves them apart.
 */
size_t separatorBefore(std::string_view text, size_t end)
{
    if (end == 0)
        return 0;
    const char c = text[end - 1];
    // The UTF-8 no-break space ends in the same byte as the Latin-1 one, so both its bytes are
    // taken together; a leftover first byte would stop the walk back to "not".
    if (isBlank(c) || c == '\n' || c == kNoBreakSpaceLatin1)
        return end >= 2 && text.substr(end - 2, 2) == kNoBreakSpaceUtf8 ? 2 : 1;
    // ASCII punctuation, whatever the process's locale says of other bytes.
    const bool punctuation = c > ' ' && c < 0x7F && !isWordCharacter(c) && c != '<' && c != '>';
    return punctuation ? 1 : 0;
}

/** "NOT" and "OK" as words, with only blanks, line breaks, punctuation between them. */
bool saysNotOk(std::string_view lowerCase)
{
    // Walks back from each "ok" over separators and looks for "not" right before them. In "failed:
    // not ok" the "ok" is at 12, the walk stops at 11, and positions 8 to 10 hold "not" after a
    // blank.
    for (size_t ok = findWord(lowerCase, "ok"); ok != std::string_view::npos;
        ok = findWord(lowerCase, "ok", ok + 1))
    {
        size_t before = ok;
        while (const size_t size = separatorBefore(lowerCase, before))
            before -= size;
        // The length test keeps the subtractions from wrapping below zero, and the last test
        // rejects "cannot ok".
        if (before < ok && before >= 3 && lowerCase.substr(before - 3, 3) == "not"
            && (before == 3 || !isWordCharacter(lowerCase[before - 4])))
        {
            return true;
        }
    }
    return false;
}

} // namespace

bool setAnswerRefused(std::string_view answer)
{
    const std::string lowerCase = toLower(std::string(answer));
    // "error" counts even inside a longer word, so "errors=0 OK" is a refusal too.
    return lowerCase.find("error") != std::string::npos || saysNotOk(lowerCase);
}

bool setAnswerAccepted(std::string_view answer)
{
    // The search is case-sensitive: a lone "ok" is neither accepted nor refused, and the same
    // holds for an empty answer. Not accepted therefore does not mean refused.
    return findWord(answer, "OK") != std::string_view::npos && !setAnswerRefused(answer);
}

// The text is compared untrimmed, so " 1" does not read. Callers must test for a value before
// using it: an optional holding false is itself true in a condition.
std::optional<bool> readCameraSwitch(std::string_view text)
{
    if (text == "1" || equalsIgnoringCase(text, "true"))
        return true;
    if (text == "0" || equalsIgnoringCase(text, "false"))
        return false;
    return std::nullopt;
}

} // namespace nx::vms_server_plugins::analytics
