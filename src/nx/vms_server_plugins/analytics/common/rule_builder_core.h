// What every rule builder of the intelligent analysis and fire and smoke plugins shares: the
// rule's description, the camera exchange and its answer reading, the report switch, the
// settings section skeleton, the rule's switches and numbers as host values and as CGI
// parameters, the weekly schedule and the walk of a notification message. A rule family adds
// its figures (polygons, lines, boxes) on top; a rule adds its description and only what is
// truly its own.
#pragma once

#include <atomic>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <tinyxml2.h>

#include <nx/sdk/analytics/helpers/event_metadata.h>
#include <nx/sdk/analytics/i_object_track_best_shot_packet.h>
#include <nx/sdk/ptr.h>
#include <nx/kit/json.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/camera_answer.h>
#include <nx/vms_server_plugins/analytics/common/intelligent_event_setting.h>

namespace nx::vms_server_plugins::analytics {

using SettingValues = std::map<std::string, std::string>;
using BestShots = std::vector<nx::sdk::Ptr<nx::sdk::analytics::IObjectTrackBestShotPacket>>;

/**
 * "range" and "itemCaptions" members (without braces) of a rule's "Output Channel" group
 * offering one or two alarm outputs; each rule's source file builds its own pair from its key.
 * Those pairs are built while the library loads, so this must use only the calling file's
 * own copies of the constants, which are ready by then: hence internal linkage.
 */
static inline std::string makeAlarmOutModel(const std::string& ruleKey, int outputCount)
{
    const std::string output1 = "\"" + ruleKey + kOutputChannel1IntelligentSetting + "\"";
    const std::string output2 = "\"" + ruleKey + kOutputChannel2IntelligentSetting + "\"";
    if (outputCount > 1)
    {
        return "\"range\": [" + output1 + ", " + output2 + "], \"itemCaptions\": {" + output1
            + ": \"1\", " + output2 + ": \"2\"}";
    }
    return "\"range\": [" + output1 + "], \"itemCaptions\": {" + output1 + ": \"1\"}";
}

/** Everything in which one rule differs from another, apart from its own code. */
struct RuleDescription
{
    /** Class named at the head of log texts ("InstrusionSettingsBuilder"). */
    std::string className;
    /** Prefix of every log line: that of the rule's own source file. */
    std::string logPrefix;
    /** Rule key: setting ids, figure labels and event captions start with it. */
    std::string key;
    /** Caption of the report switch, the settings section and its first group box. */
    std::string displayName;
    std::string eventType;
    std::string reportSwitchId;

    /** CGI "type=" of the ability query, and of the parameter query and set command. */
    std::string abilityType;
    std::string paramType;
    /** CGI "type=" of the set command where it is not `paramType`; empty: `paramType`. */
    std::string setParamType;
    /** Added with the camera's answer to the error text when the camera rejects an exchange. */
    std::string abilityLabel;
    std::string paramLabel;
    std::string setLabel;

    std::string topic;
    /** Data item whose value is the event's active flag. */
    std::string stateItem;
    /** Whether the "ObjectId" item of the message's "Key" is logged. */
    bool logsKeyObjectId = true;

    /** Colour of a figure whose own colour text holds no "#". */
    std::string defaultColor;
    /** The rule file's Output Channel pieces, for one and for two outputs. */
    std::string alarmOutModel1;
    std::string alarmOutModel2;

    // Where the rules of another plugin differ from the intelligent analysis ones.

    /** Settings section ids are this followed by the rule key. */
    std::string sectionPrefix = kIntelligent;
    /** Default of the report switch in the settings model. */
    bool reportSwitchDefault = true;
    /** Upper limit of the "Sensitivity" spin box. */
    int sensitivityMax = 5;
    /** The sensitivity goes to and comes from the camera; otherwise it is kept plugin-side. */
    bool sensitivityOnCamera = true;
    /** Only notifications whose message operation is "Changed" raise events. */
    bool checksOperation = true;
    /** Only the first "Data" item is examined; otherwise every item in turn. */
    bool firstDataItemOnly = false;
    /** Logged for every notification offered while the rule reports; empty: nothing. */
    std::string notificationLog;
    /** The request and the answer of the parameter query and the set command are logged. */
    bool logsExchange = false;

    /** The rule's parameters carry a "sensitivity" (a spin box, a CGI key). */
    bool sensitivity = true;
    /** The rule filters by target type ("LimitType" combo box, "targetTypeEnable"/"targetType"). */
    bool targetTypeFilter = true;
    /** The rule can take a snapshot on an alarm ("Snapshot" check box, "alarmSnap"). */
    bool snapshot = false;
    /** applyCurrentSetting logs every host value it is given. */
    bool logsHostValues = true;

    /**
     * The alarm interval is a host setting (a spin box); otherwise the builder only carries the
     * camera's value from its parameter answer back into the set command.
     */
    bool alarmIntervalSetting = true;
    /** The camera's rule has an "alarmInterval" at all (in its answer and its set command). */
    bool alarmIntervalOnCamera = true;
    /** "ClassTypes" data items become the event's object attributes; otherwise only logged. */
    bool objectAttributes = true;
    /** Event captions begin with this instead of the rule key when it is not empty. */
    std::string captionPrefix;
};

/** Ordered CGI parameters of a rule's own, as numbers (switches as 1 or 0). */
using QueryParams = std::vector<std::pair<std::string, int>>;

/** JSON string literal of a text. */
std::string jsonString(const std::string& text);

/** JSON text of a "SpinBox" item of a settings section. */
std::string spinBoxItem(
    const std::string& caption, const std::string& name, int defaultValue, int min, int max);

// Figure values: the JSON texts of the polygon and line figures of a settings section.

/** The parsed figure value; false, with the parser's message appended to `err`, if not JSON. */
bool parseFigureValue(
    const std::string& text, nx::kit::detail::json11::Json& value, std::string& err);

/** The value of a figure slot that holds nothing. */
std::string emptyFigureValue();

/**
 * A check box of a rule's section that adds or removes fields of it ("isActive"). For one
 * active-setting exchange of its own the rule's flag follows the host; the reset that ends
 * the exchange puts back the flag as it was, and one that ends another rule's exchange
 * changes nothing.
 */
class ActiveSwitch
{
public:
    /**
     * When `activeSettingName` names the switch: saves `flag`, takes the host's value (an
     * absent one keeps the flag) and returns true; otherwise false with nothing changed.
     */
    bool apply(const std::map<std::string, std::string>& values, const std::string& switchId,
        const std::string& activeSettingName, bool& flag);
    /** Puts back the flag saved by apply, if this switch's exchange is the one ending. */
    void reset(bool& flag);

private:
    bool m_saved = false;
    bool m_pending = false;
};

/**
 * What a builder knows of one camera key of its record. A write carries a key only when the
 * camera gave it a value or the user set its field: a value the builder merely started with
 * was never the camera's.
 */
struct CameraFact
{
    bool known = false;
    /**
     * The camera's own text of a switch that no reader takes ("on", "1.0"): it goes back as the
     * camera gave it, percent-encoded, until the user sets the field.
     */
    std::string cameraText;
};

/** The rule's switches and numbers and its weekly schedule, as the camera keeps them. */
struct RuleParam
{
    bool enable = false;
    bool alarmOut = false;
    bool alarmOut2 = false;
    bool alarmRecord = false;
    bool alarmSMTP = false;
    bool alarmFTP = false;
    bool alarmLED = false;
    bool alarmSound = false;
    bool alarmSnap = false;
    bool targetTypeEnable = false;
    int alarmInterval = 1;
    int targetType = 0;
    int sensitivity = 1;
    int scheduleCount = 0;
    scheduleConfig schedules[kMaxScheduleCount];
};

/**
 * Base of every rule builder: owns the two atomic flags, the camera connection and the
 * abilities, and implements what does not depend on the rule's figures.
 */
class RuleBuilderCore: public intelligentEventSetting
{
public:
    RuleBuilderCore(const RuleBuilderCore&) = delete;
    RuleBuilderCore& operator=(const RuleBuilderCore&) = delete;

    /** The rule key, which also names the rule's settings section after "intelligent.". */
    const std::string& ruleKey() const { return m_rule.key; }
    /** Id of the rule's settings section: the section prefix and the rule key. */
    std::string sectionId() const { return m_rule.sectionPrefix + m_rule.key; }

    std::string getSupportModel() const override;
    std::string getDefaultModel() const override;
    std::string buildEventSupport() const override;
    void setDeviceInfo(const DeviceParam& deviceParam) override;
    int postGetReqCommand(std::string& err) override;
    int postGetAbilityReqCommand(std::string& err) override;
    int applyActiveSetting(SettingValues& values, const std::string& activeSettingName) override;
    void resetActiveSetting() override;
    nx::sdk::Ptr<nx::sdk::analytics::EventMetadata> parseNotifyMessagePacket(
        tinyxml2::XMLElement* notificationMessage, BestShots& bestShots) override;

    /** Writes the rule to the camera; called by applyCurrentSetting once the values are in. */
    int postSetReqCommand(std::string& err);

    std::string createGetAbilityReqCommand() const;
    std::string createGetReqCommand() const;
    virtual std::string createSetReqCommand() const = 0;

    virtual int parseGetAbilityReqCommand(const std::string& answer);
    /**
     * Reads a parameter answer: -1 for a refusal, else 0. An answer cut short, one with a
     * counted block that does not add up, or one that names none of the rule's keys is no
     * reading: the builder then holds nothing of the camera's (answerRead() is false).
     */
    int parseGetReqCommand(const std::string& answer);
    int parseSetReqCommand(const std::string& answer) const;

    /** The last parameter answer was a reading of the rule. */
    bool answerRead() const { return m_answerRead; }

    /** Host value of the "LimitType" combo box. */
    std::string getLimitTargetType() const;
    /** Host value of the "Output Channel" group: a JSON array of the set outputs' ids. */
    std::string getAlarmOutput() const;

protected:
    explicit RuleBuilderCore(RuleDescription rule);

    virtual RuleParam& ruleParam() = 0;
    virtual const RuleParam& ruleParam() const = 0;

    /** Template of the figure Repeater in the settings section (one figure slot). */
    virtual std::string figureTemplate() const = 0;

    /** Setting id: the rule key followed by a suffix. */
    std::string settingId(const std::string& suffix) const { return m_rule.key + suffix; }

    /**
     * Host values to the rule's switches and numbers. Only the user's changes are taken: a
     * value the host did not send, or sent back as the field shows it, leaves the field as it
     * is (a camera text no reader takes included), and so does a spin box text that is not a
     * number.
     */
    void applyRuleValues(const SettingValues& values);
    /** The rule's switches and numbers into the host values. */
    void updateRuleValues(SettingValues& values) const;
    /**
     * The rule's switches and numbers as "&key=value" CGI parameters, in the camera's order:
     * those the camera gave or the user set, and no other.
     */
    std::string ruleQueryParams() const;
    /** The schedule list, when the camera described its schedule (or the week was filled). */
    std::string scheduleQueryParams() const;
    /** A switched-on rule with figures and a schedule known to be empty is armed all week. */
    void applyDefaultSchedule(int figureCount);

    // What a family adds to the reading of a parameter answer.

    /**
     * The rule's figure lists (regions, lines, boxes) in the answer. With `take` false only
     * how they stand is told and nothing changes; with `take` true a described list is stored.
     */
    virtual CountedBlock::State readFigures(const CameraAnswer& answer, bool take) = 0;
    /** How the rule's answers write their schedule. */
    virtual const BlockGrammar& scheduleGrammar() const { return scheduleBlockGrammar(); }
    /** Called once an answer has been read as the rule's. */
    virtual void onAnswerRead() {}

    // Facts: what the builder knows of each camera key.

    const CameraFact& fact(const std::string& cameraKey) const;
    bool known(const std::string& cameraKey) const { return fact(cameraKey).known; }
    /** The user has set the field of the key: it goes to the camera as the builder holds it. */
    void setByUser(const std::string& cameraKey);
    /**
     * A switch of the answer: "1", "0", "true" or "false" in any letter case; another text is
     * kept as the camera's own (the switch shows off). A key without a value leaves it unknown.
     */
    void takeCameraSwitch(const CameraAnswer& answer, const std::string& cameraKey, bool& target);
    /** A number of the answer; a text that is no number leaves it unknown, as an absent one. */
    void takeCameraNumber(const CameraAnswer& answer, const std::string& cameraKey, int& target);
    /** "&key=value" when the key is known; the camera's own text, encoded, where it has one. */
    void appendKnown(std::string& query, const std::string& cameraKey, int value) const;
    /** The user's change of a switch: the host's value when it differs from the field's. */
    bool takeHostSwitch(const SettingValues& values, const std::string& id,
        const std::string& cameraKey, bool& target);
    /** The user's change of a number: the host's number when it differs from the field's. */
    bool takeHostNumber(const SettingValues& values, const std::string& id,
        const std::string& cameraKey, int& target);

    /** The figures are the camera's as last read, or the user's. */
    bool figuresKnown() const { return m_figuresKnown; }
    /** The user has drawn the figures: they go to the camera as the builder holds them. */
    void setFiguresByUser() { m_figuresKnown = true; }
    bool scheduleKnown() const { return m_scheduleKnown; }
    /** Whether a set command would carry anything of the camera's or the user's. */
    bool hasValuesToSend() const;

    // What a rule adds to the shared switches and numbers; by default nothing.

    /** Items after the shared ones of the "Config" group, each preceded by ", ". */
    virtual std::string ownConfigItems() const { return {}; }
    /** The rule's own CGI parameters right after "enableFlag", and after "alarmInterval". */
    virtual QueryParams ownParamsAfterEnable() const { return {}; }
    virtual QueryParams ownParamsAfterAlarmInterval() const { return {}; }
    /** The rule's own keys of a parameter answer, with takeCameraSwitch and takeCameraNumber. */
    virtual void readOwnValues(const CameraAnswer& /*answer*/) {}
    /** The user's changes of the rule's own parameters, after the shared ones. */
    virtual void applyOwnValues(const SettingValues& /*values*/) {}
    /** The rule's own parameters into the host values, after the shared ones. */
    virtual void updateOwnValues(SettingValues& /*values*/) const {}

    /** The walk state of the "Data" items of one notification message. */
    struct NotificationData
    {
        tinyxml2::XMLElement* data = nullptr;
        nx::sdk::Ptr<nx::sdk::analytics::EventMetadata> event;
        bool filled = false;
        BestShots& bestShots;
    };

    enum class ItemWalk { next, stop };

    /**
     * One "Data" item that has a name and a value. The default logs "ObjectId", makes the
     * event from the state item (a later one sets it again) and turns "ClassTypes" into the
     * event's object attributes.
     */
    virtual ItemWalk onDataItem(const char* name, const char* value, NotificationData& data);
    /** Called once a notification's topic is found to be the rule's own. */
    virtual void onOwnTopic() {}

    /** Gives the event the rule's type and caption and the active flag. */
    void fillEvent(NotificationData& data, bool active) const;
    /** Object attributes (and best shots) of a "ClassTypes" item as event attributes. */
    void addObjectAttributes(const char* classType, NotificationData& data) const;

    const RuleDescription m_rule;

    std::atomic<bool> reportEnabled{true};
    std::atomic<bool> supported{true};
    DeviceParam deviceParam;
    int maxRegionNum = kMaxRegionCount;
    int alarmOutCount = 2;

private:
    std::string configItems() const;
    std::string actionItems() const;
    /** The shared switches and numbers of a parameter answer. */
    void readRuleValues(const CameraAnswer& answer);
    /** Forgets every fact: the builder holds nothing of the camera's. */
    void forgetFacts();
    void logUnread(const std::string& why) const;

    std::map<std::string, CameraFact> m_facts;
    bool m_figuresKnown = false;
    bool m_scheduleKnown = false;
    bool m_answerRead = false;
};

} // namespace nx::vms_server_plugins::analytics
