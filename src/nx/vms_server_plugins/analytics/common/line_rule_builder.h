// Rule builders whose figures are lines (single and double line crossing, people counting):
// the line figure value and its conversions both ways, the LineFigure item of the settings
// section, the camera's line coordinate keys, and the host values of such a rule.
#pragma once

#include <string>
#include <string_view>

#include "rule_builder_core.h"

namespace nx::vms_server_plugins::analytics {

/** The parameters of a line rule: its switches, numbers, schedule and lines. */
struct LineRuleParam: RuleParam
{
    /** Lines held, packed from slot 0. */
    int regionCount = 0;
    lineConfig lines[kMaxRegionCount];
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
    int parseGetReqCommand(const std::string& answer) override;

    /** Figure value to line: 2 when a line was read, 0 when there is none, -1 for bad JSON. */
    int getReginPoint(const std::string& figureText, lineConfig& line, std::string& err) const;
    /** Line to figure value of slot `slot` (from 1); a negative slot gives the empty figure. */
    int setReginPoint(int slot, std::string& figureText, const lineConfig& line) const;

    /** Figure "direction" text of a direction code (0 "absent", 1 "left", 2 "right"). */
    virtual std::string getLineDirection(int direction) const;
    /** The lines as the set command carries them. */
    virtual std::string addLineRegionToStr(const lineConfig* lines, int count) const = 0;

protected:
    LineRuleBuilder(RuleDescription rule, LineRuleShape shape);

    RuleParam& ruleParam() override { return param; }
    const RuleParam& ruleParam() const override { return param; }
    std::string figureTemplate() const override;

    /** The state item (an object id) makes the event; "ClassTypes" adds object attributes. */
    ItemWalk onDataItem(const char* name, const char* value, NotificationData& data) override;

    /** Direction code of a figure's "direction" text. */
    virtual int directionCode(const std::string& direction) const;

    /** Where a parameter answer's reading stands while it walks the lines. */
    struct LineAnswerState
    {
        /** Current line (or pair) position; -1: none. */
        int position = -1;
        /** Last "isBidirection" read; carries over to the lines that follow. */
        bool bidirectional = false;
        /** The answer has said it holds no region: a region block it lists anyway is skipped. */
        bool noRegion = false;
    };
    enum class LineKey { notOne, read, stop };

    /** One parameter-answer line naming a line key of the rule's; `stop` ends the reading. */
    virtual LineKey readLineAnswerLine(
        const std::string& key, std::string_view value, LineAnswerState& state) = 0;

    /** Lines the host is shown and a default schedule needs; by default those held. */
    virtual int heldLineCount() const { return param.regionCount; }

    /**
     * A direction code the figure cannot show (shown as another code's text, or none) goes
     * back as the camera holds it until the user picks another direction: `line`, read from
     * `figureText`, keeps the code of the line the host was `shown` in that slot while the
     * figure still has the direction text it was shown with.
     */
    void keepUnshownDirection(
        const std::string& figureText, const lineConfig& shown, lineConfig& line) const;

    /** Logs a line position that the reading does not go past. */
    void logPositionFail(int position) const;

    /** The four coordinate parameters of a line; `suffix` follows each key ("" or "2"). */
    static std::string lineCoordinateParams(const lineConfig& line, const std::string& suffix);
    /**
     * Reads a coordinate key (with `suffix`) into the line; a value other than 0 marks the line
     * drawn. False if the key is not one.
     */
    static bool readLineCoordinate(const std::string& key, std::string_view value,
        lineConfig& line, const std::string& suffix);

    LineRuleParam param;
    const LineRuleShape m_shape;

private:
    std::string figureId(int slot) const;
};

} // namespace nx::vms_server_plugins::analytics
