// A camera's key=value answer read as a set of facts. A builder writes back only what the
// camera stated or the user changed, so the reader must tell a stated value from one that was
// never given: an answer cut short on the wire, a counted block whose entries disagree with
// its count, or a switch written in a form no reader takes, states nothing that may be sent.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nx::vms_server_plugins::analytics {

/** One line of an answer: the key before the first "=", and the value as the line readers take it. */
struct AnswerLine
{
    std::string key;
    /** The first run of non-blank characters after the "=" (empty without one). */
    std::string value;
    /** The line holds a "=" at all. */
    bool hasEquals = false;
    /**
     * Everything after the "=" but the blanks around it: a name may hold blanks, and a name
     * cut at its first blank would go back to the camera cut.
     */
    std::string text;
};

class CameraAnswer
{
public:
    /** Splits the text at its line feeds; nothing is dropped, however the lines read. */
    explicit CameraAnswer(std::string_view text);

    /**
     * Some lines of another answer read on their own (one record of several that an answer
     * holds one after the other); whether the whole answer was cut short is the caller's to
     * tell.
     */
    explicit CameraAnswer(std::vector<AnswerLine> lines): m_lines(std::move(lines)) {}

    const std::vector<AnswerLine>& lines() const { return m_lines; }

    /**
     * The answer stops mid-line: its last line has no "=" and no line feed after it, and is
     * not one of the words answers carry ("OK"). Such an answer lost its end on the wire and
     * states nothing a builder may take.
     */
    bool cutShort() const { return m_cutShort; }

    /**
     * The value of the last line naming the key (a line reader overwrites as it goes); null
     * when no line names it or that value is empty: a field given empty is not reported. Meant
     * for a record's own fields, whose keys no counted block of the record uses.
     */
    const std::string* value(std::string_view key) const;

    /** As value(), but the line's whole text (AnswerLine::text), for fields that are names. */
    const std::string* text(std::string_view key) const;

    /** Whether some line names the key (with or without a value). */
    bool names(std::string_view key) const;

private:
    std::vector<AnswerLine> m_lines;
    bool m_cutShort = false;
};

//-------------------------------------------------------------------------------------------------
// Counted blocks: regions, points, lines, boxes, schedule entries, linkage actions, masks.

/**
 * How a camera writes one counted block: its count, the keys that open entry n (numbered from
 * 1), the keys that close it, and the keys of an entry. A block may hold one inner block in
 * each entry (the points of a region), whose count stands among the entry's own lines.
 */
struct BlockGrammar
{
    std::string countKey;
    std::vector<std::string> openKeys;
    /** Markers after an entry or the block ("pointEnd", "regionEnd"); their values are not read. */
    std::vector<std::string> endKeys;
    /** Keys every entry must give, each with a value: an entry without one is cut short. */
    std::vector<std::string> entryKeys;
    /** Keys an entry may give. */
    std::vector<std::string> optionalKeys;
    /** The most entries the block may hold; a larger count is no reading. */
    int capacity = 0;
    /** Entry keys met before any open key fill entry 1 (the line rules' schedules). */
    bool firstEntryOpen = false;
    /** A block inside every entry, its count required in each; null: none. */
    const BlockGrammar* inner = nullptr;
    /**
     * The camera writes the first open key even in a block of no entries ("AlarmLinkageBegin=1"
     * after "AlarmLinkageCount=0"): with a count of 0, an entry 1 that holds nothing is none.
     * For blocks without an inner block.
     */
    bool opensWhenEmpty = false;

    /** Whether the key is one of the block's own, its inner block's included. */
    bool owns(std::string_view key) const;
};

struct BlockEntry
{
    /** The entry's own key and value lines, in the answer's order. */
    std::vector<AnswerLine> lines;
    /** The entries of the inner block, in number order. */
    std::vector<BlockEntry> inner;

    /** The entry's last value for the key; null when it gave none or an empty one. */
    const std::string* value(std::string_view key) const;
};

struct CountedBlock
{
    enum class State
    {
        /** The answer names none of the block's keys. */
        absent,
        /** A count and exactly that many whole entries, numbered 1 to the count. */
        described,
        /** The block is there but does not add up: it states nothing. */
        broken,
    };

    State state = State::absent;
    int count = 0;
    /** `count` entries in number order when described; empty otherwise. */
    std::vector<BlockEntry> entries;
    /** Why a broken block does not add up, for the log. */
    std::string fault;

    bool described() const { return state == State::described; }
    bool broken() const { return state == State::broken; }
};

/**
 * The block as the answer states it. Counts may stand anywhere (a block's before or after its
 * entries, an inner count anywhere among its entry's lines); the whole answer is read, so keys
 * after a block that runs past its count are still the record's. A count that does not read,
 * lies beyond the capacity or disagrees with the entries, an entry number out of range or
 * given twice, an entry without one of its keys: the block is broken.
 */
CountedBlock readCountedBlock(const CameraAnswer& answer, const BlockGrammar& grammar);

/** Polygon regions with their points, as the rules and the privacy masks are answered. */
const BlockGrammar& regionBlockGrammar();

/**
 * The weekly schedule with plain time keys; with `firstEntryOpen`, entry keys before any
 * "weekDayBegin" fill entry 1 (the line rules' answers).
 */
const BlockGrammar& scheduleBlockGrammar(bool firstEntryOpen = false);

//-------------------------------------------------------------------------------------------------

/**
 * A set command's answer says the camera refused it: it says "error" or "NOT OK" anywhere, in
 * any letter case, the two words apart by blanks, line breaks, punctuation or no-break spaces
 * ("NOT OK", "FAILED: NOT OK", "NOT:OK", "Error,return=", "error: lamp busy"); markup between
 * them ("NOT<br>OK") leaves them apart.
 */
bool setAnswerRefused(std::string_view answer);

/**
 * A set command's answer says the camera took it: it holds "OK" as a word of its own (not
 * inside "TOKEN" or "BROKEN") and is no refusal (setAnswerRefused): "INVALID TOKEN" and "OK"
 * beside "error: ..." are not taken. Every rule's and page's set answer is judged by this one
 * rule.
 */
bool setAnswerAccepted(std::string_view answer);

/**
 * A switch as the camera's readers take it: "1", "0", "true" or "false" in any letter case.
 * Any other text ("on", "1.0", empty) does not read: the caller keeps the camera's text.
 */
std::optional<bool> readCameraSwitch(std::string_view text);

} // namespace nx::vms_server_plugins::analytics
