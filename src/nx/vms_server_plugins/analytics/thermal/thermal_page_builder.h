// The one base of every thermal settings page: the camera exchange skeleton (ability query,
// parameter query, set command and their error texts), the walk over the answer lines, the
// supported flag and the section piece of the settings model. A page adds its description,
// its section items and what it reads, takes, gives back and sends.
#pragma once

#include <atomic>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nx/vms_server_plugins/analytics/common/camera_answer.h>
#include <nx/vms_server_plugins/analytics/common/intelligent_event_setting.h>
#include <nx/vms_server_plugins/analytics/common/rule_builder_core.h>

namespace nx::vms_server_plugins::analytics::thermal {

using SettingValues = std::map<std::string, std::string>;
using BestShots = std::vector<nx::sdk::Ptr<nx::sdk::analytics::IObjectTrackBestShotPacket>>;

/** Everything in which one page's camera exchange differs from another's. */
struct PageDescription
{
    /** Class named at the head of log texts ("ledControlSettingsBuilder"). */
    std::string className;
    /** Prefix of every log line: that of the page's own source file. */
    std::string logPrefix;
    /** Page key: setting ids start with it, and the section is "thermal." and the key. */
    std::string key;
    /** Caption of the page's section. */
    std::string caption;
    /** CGI "type=" of the parameter query and of the set command. */
    std::string paramType;
    /** Put before the camera's answer in the error text when it refuses the query or the set. */
    std::string paramLabel;
    std::string setLabel;

    /** Added to the parameter query's path after the channel ("&areaID=3"). */
    std::string paramQueryExtra;
    /** Whether the parameter query names the channel: some groups are the whole camera's. */
    bool paramQueryNamesChannel = true;
    /** Read-only pages take the host's values but send nothing. */
    bool hasSetCommand = true;
};

class ThermalPageBuilder: public intelligentEventSetting
{
public:
    ThermalPageBuilder(const ThermalPageBuilder&) = delete;
    ThermalPageBuilder& operator=(const ThermalPageBuilder&) = delete;

    /** Id of the page's settings section: "thermal." and the page key. */
    std::string sectionId() const;
    bool isSupported() const { return supported; }

    /** No report switch unless the page has one. */
    std::string getSupportModel() const override;
    /** The section piece, or empty once the camera has refused the page. */
    std::string getDefaultModel() const override;
    /** Thermal pages raise no events: the device agent decodes the alarms itself. */
    std::string buildEventSupport() const override;
    void setDeviceInfo(const DeviceParam& deviceParam) override;
    int postGetReqCommand(std::string& err) override;
    int postGetAbilityReqCommand(std::string& err) override;
    /** Logs the host values, lets the page take its own and sends the set command. */
    int applyCurrentSetting(SettingValues& values, std::string& err) override;
    int updateCurrentSetting(SettingValues& values) override;
    int applyActiveSetting(SettingValues& values, const std::string& activeSettingName) override;
    void resetActiveSetting() override;
    nx::sdk::Ptr<nx::sdk::analytics::EventMetadata> parseNotifyMessagePacket(
        tinyxml2::XMLElement* notificationMessage, BestShots& bestShots) override;

    std::string createGetAbilityReqCommand() const;
    std::string createGetReqCommand() const;
    /** The set path: group, channel, then the page's own parameters. */
    std::string createSetReqCommand() const;

    int parseGetAbilityReqCommand(const std::string& answer);
    /**
     * Reads a parameter answer: -1 for a refusal, else 0. An answer that does not describe
     * the page's own record (cut short on the wire included) is not read, and the page still
     * holds no camera values for it.
     */
    int parseGetReqCommand(const std::string& answer);
    int parseSetReqCommand(const std::string& answer) const;
    int postSetReqCommand(std::string& err);

protected:
    explicit ThermalPageBuilder(PageDescription page);

    /** The items of the page's section, without the brackets. */
    virtual std::string sectionItems() const = 0;
    /**
     * Why a parameter answer that is not a refusal does not describe what the page asked for
     * (another area's record, none of the page's fields, a counted block that does not add
     * up); empty when it does. Such an answer is no reading: nothing of it is taken. The
     * default: every answer describes the page.
     */
    virtual std::string recordFault(const CameraAnswer& answer) const;
    /** One line of the ability answer; the default reads nothing. */
    virtual void readAbilityLine(const std::string& key, std::string_view value);
    /** A parameter answer that describes the page's record: the page takes it. */
    virtual void readParamAnswer(const CameraAnswer& answer) = 0;
    /** Host values to the page's state. */
    virtual void takeHostValues(const SettingValues& values) = 0;
    /** The page's state into the host values. */
    virtual void giveHostValues(SettingValues& values) const = 0;
    /** The page's own "&key=value" parameters of the set command; only numbers go in. */
    virtual std::string setQueryParams() const = 0;
    /**
     * Host values that can stop the write, taken after takeHostValues (a figure value that
     * does not read); a negative result is returned and no set command goes out.
     */
    virtual int takeHostFigures(const SettingValues& values, std::string& err);
    /**
     * Whether the set command would carry any of the page's values; a page that holds none
     * (only values it shows but cannot set) sends nothing.
     */
    virtual bool hasValuesToSend() const;

    /** Setting id: the page key followed by a suffix. */
    std::string settingId(const std::string& suffix) const { return m_page.key + suffix; }

    /**
     * While the host's values are taken: the host's value of `id` when it differs from what
     * the page showed for its state (the user's change); null when the host sent none or
     * sent back what it was shown, so that what the camera holds stays as it is, codes the
     * host's view cannot show included.
     */
    const std::string* changedHostValue(const SettingValues& values, const std::string& id) const;

    const PageDescription m_page;
    std::atomic<bool> supported{true};
    DeviceParam deviceParam;

private:
    enum class ParamAnswer { read, refused, notDescribed };

    /** A parameter answer the camera gave: read, or recorded as no reading. */
    ParamAnswer takeParamAnswer(const std::string& answer);

    /** What the page showed for its state when the host's values began to be taken. */
    SettingValues m_shown;
};

//-------------------------------------------------------------------------------------------------
// Settings model pieces, as JSON texts.

std::string jsonText(const std::string& text);

/** A section object followed by a comma: the form every page's piece takes. */
std::string sectionPiece(
    const std::string& name, const std::string& caption, const std::string& items);

std::string groupBox(const std::string& caption, const std::string& items);

/** Choices as (id, caption): "range" and "itemCaptions" members, without braces. */
using Choices = std::vector<std::pair<std::string, std::string>>;
std::string choiceMembers(const Choices& choices);

/** A check-box group value: the ids as a compact JSON array. */
std::string checkBoxGroupValue(const std::vector<std::string>& ids);

/** "&key=value" of a number. */
void appendQueryParam(std::string& query, const std::string& key, int value);

/** A schedule without entries becomes seven whole days, weekdays 0 to 6. */
void fillWholeWeekIfEmpty(int& scheduleCount, scheduleConfig* schedules);

/**
 * The entries of a described schedule block (at most kMaxScheduleCount of them) into
 * `schedules`; false, with nothing changed, when a weekday or a time is not a number.
 */
bool takeScheduleBlock(const CountedBlock& block, int& scheduleCount, scheduleConfig* schedules);

/**
 * Why the weekly schedule of the answer (plain time keys) cannot be taken: it does not add up,
 * or an entry's numbers do not read; empty when it can, or when the answer gives none.
 */
std::string scheduleFault(const CameraAnswer& answer);

} // namespace nx::vms_server_plugins::analytics::thermal
