// Rule builders whose figures are lines (single and double line crossing, people counting):
// the line figure value and its conversions both ways, the LineFigure item of the settings
// section, the camera's line coordinate keys, and the host values of such a rule.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "rule_builder_core.h"

namespace nx::vms_server_plugins::analytics {

/**
 * Which keys of a line the camera gave, for a line read from the camera: a write sends those
 * and no other, the directions as the camera wrote them. A line the user drew is written
 * whole, its directions from its code.
 */
struct LineFacts
{
    bool fromCamera = false;
    /** Start x, start y, end x, end y given. */
    bool coordinates[4] = {};
    /** Its direction keys as they go back: the camera's switch text, its code; absent: not given. */
    std::optional<std::string> bidirection;
    std::optional<std::string> trigger;
};

/** The parameters of a line rule: its switches, numbers, schedule and lines. */
struct LineRuleParam: RuleParam
{
    /** Lines held, packed from slot 0. */
    int regionCount = 0;
    lineConfig lines[kMaxRegionCount];
    LineFacts lineFacts[kMaxRegionCount];
};

/** What sets one line rule's figures apart from another's. */
struct LineRuleShape
{
    /** Figure slots the host values carry (ids ".line1.figure" onwards), at most 8. */
    int lineSlots = kMaxRegionCount;
    /** "allowedDirections" of the LineFigure item: "any", "one" or "left". */
    std::string allowedDirections;
    /** "description" of each figure's group box; empty: none. */
    std::string figureDescription;
    /** Schedule entry keys before any "weekDayBegin" fill the first entry. */
    bool scheduleStartsAtFirstEntry = true;
};

class LineRuleBuilder: public RuleBuilderCore
{
public:
    int applyCurrentSetting(SettingValues& values, std::string& err) override;
    int updateCurrentSetting(SettingValues& values) override;

    std::string createSetReqCommand() const override;

    /** Figure value to line: 2 when a line was read, 0 when there is none, -1 for bad JSON. */
    int getReginPoint(const std::string& figureText, lineConfig& line, std::string& err) const;
    /** Line to figure value of slot `slot` (from 1); a negative slot gives the empty figure. */
    int setReginPoint(int slot, std::string& figureText, const lineConfig& line) const;

    /** Figure "direction" text of a direction code (0 "absent", 1 "left", 2 "right"). */
    virtual std::string getLineDirection(int direction) const;
    /** The lines as the set command carries lines the user drew. */
    std::string addLineRegionToStr(const lineConfig* lines, int count) const;

protected:
    LineRuleBuilder(RuleDescription rule, LineRuleShape shape);

    RuleParam& ruleParam() override { return param; }
    const RuleParam& ruleParam() const override { return param; }
    std::string figureTemplate() const override;
    const BlockGrammar& scheduleGrammar() const override;

    /** The state item (an object id) makes the event; "ClassTypes" adds object attributes. */
    ItemWalk onDataItem(const char* name, const char* value, NotificationData& data) override;

    /** Direction code of a figure's "direction" text. */
    virtual int directionCode(const std::string& direction) const;

    /**
     * The line list of the set command; `facts` (null: every line drawn by the user) says
     * which keys of each line the camera gave.
     */
    virtual std::string lineListParams(
        const lineConfig* lines, const LineFacts* facts, int count) const = 0;

    /**
     * The host's line figures: a figure that does not parse stops the write (-1). Lines the
     * host sends back as it was shown them stay the camera's, keys and direction texts.
     */
    virtual int takeHostLines(const SettingValues& values, std::string& err);

    /** Lines the record holds, shown to the host slot by slot. */
    virtual int heldLineCount() const { return param.regionCount; }
    /** Lines a default schedule counts: the drawn ones the camera described or the user drew. */
    virtual int armingLineCount() const;
    /** Line slots the host is shown lines in. */
    int shownLineCount() const;

    /**
     * The four coordinate parameters of a line; `suffix` follows each key ("" or "2"). A line
     * from the camera gives only the coordinates it was given.
     */
    static std::string lineCoordinateParams(
        const lineConfig& line, const LineFacts* facts, const std::string& suffix);
    /**
     * The coordinates of a line as `valueOf(key)` gives them (null: not given, the coordinate
     * keeps its value): a value other than 0 marks the line drawn; false when a given one is
     * no number.
     */
    static bool readLineCoordinates(
        const std::function<const std::string*(const std::string&)>& valueOf,
        const std::string& suffix, lineConfig& line, LineFacts& facts);
    /**
     * "&key=" and a direction value: the camera's own text for a line from the camera (none
     * when it gave none), else the code.
     */
    static std::string directionParam(const std::string& key, const LineFacts* facts,
        const std::optional<std::string> LineFacts::*cameraText, int code);

    LineRuleParam param;
    const LineRuleShape m_shape;

private:
    std::string figureId(int slot) const;
    /** The figure's "direction" text; empty when it has none or does not parse. */
    static std::string figureDirection(const std::string& figureText);
};

} // namespace nx::vms_server_plugins::analytics
