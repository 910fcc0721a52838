/*
 * Runs the camera exchange shared by the thermal pages: it queries abilities and parameters,
 * passes the answers to hooks of the derived page, gives the values to the host and writes the
 * host's changes back. setDeviceInfo has to come first, since the requests use its device data. A
 * page with a set command must also have been read before applyCurrentSetting will write it. A
 * refused parameter query clears the supported flag, after which the queries and writes here
 * return 0 without contacting the camera. The free functions at the end compose settings JSON and
 * read weekly schedules.
 */
#include "thermal_page_builder.h"

#include <algorithm>
#include <vector>

#include <nx/kit/utils.h>

#include <nx/vms_server_plugins/analytics/common/analytics_plugin_common.h>
#include <nx/vms_server_plugins/analytics/common/analytics_plugin_constants.h>
#include <nx/vms_server_plugins/analytics/common/log.h>
#include <nx/vms_server_plugins/analytics/common/number_text.h>
#include <nx/vms_server_plugins/analytics/common/rule_builder_core.h>

namespace nx::vms_server_plugins::analytics::thermal {

// Needs m_page in scope, so it works in member functions only.
#define PAGE_PRINT PLUGIN_LOG_WITH_PREFIX(m_page.logPrefix)

namespace {

const std::string kThermalAbilityType = "thermalAbility";
const std::string kAbilityLabel = "GetConverseAbility:";

// Seconds in a day, 24 * 3600, used as the end time of a schedule entry that covers the full day.
constexpr int kWholeDay = 86400;
constexpr int kDaysOfWeek = 7;

std::string getPath(const std::string& type, int channel)
{
    return "/cgi-bin/param.cgi?action=get&type=" + type + "&cameraID=" + std::to_string(channel);
}

} // namespace

ThermalPageBuilder::ThermalPageBuilder(PageDescription page): m_page(std::move(page))
{
}

std::string ThermalPageBuilder::sectionId() const
{
    // getDefaultModel names the section with this same id, so a caller that looks a page up by it
    // finds the matching section.
    return kThermal + m_page.key;
}

std::string ThermalPageBuilder::getSupportModel() const
{
    return {};
}

std::string ThermalPageBuilder::getDefaultModel() const
{
    if (!supported)
        return {};
    return sectionPiece(sectionId(), m_page.caption, sectionItems());
}

std::string ThermalPageBuilder::buildEventSupport() const
{
    return {};
}

void ThermalPageBuilder::setDeviceInfo(const DeviceParam& param)
{
    deviceParam = param;
}

int ThermalPageBuilder::applyActiveSetting(SettingValues& /*values*/, const std::string& /*name*/)
{
    return 0;
}

void ThermalPageBuilder::resetActiveSetting()
{
}

nx::sdk::Ptr<nx::sdk::analytics::EventMetadata> ThermalPageBuilder::parseNotifyMessagePacket(
    tinyxml2::XMLElement* /*notificationMessage*/, BestShots& /*bestShots*/)
{
    return nullptr;
}

int ThermalPageBuilder::applyCurrentSetting(SettingValues& values, std::string& err)
{
    if (!supported)
        return 0;
    // Construction defaults never go to the camera: a page is written only over values the
    // camera gave it.
    if (m_page.hasSetCommand && !holdsCameraValues())
    {
        // The caller sees the text of a failed read, although no request is made at this point.
        err += kPostGetRequestFail;
        return -1;
    }
    for (const auto& [key, value]: values)
        PAGE_PRINT << "applyCurrentSetting Key: " << key << ", Value: " << value;
    // The snapshot of what the page holds must be made before takeHostValues changes it;
    // changedHostValue compares the host's values against it.
    m_shown.clear();
    giveHostValues(m_shown);
    takeHostValues(values);
    const int taken = takeHostFigures(values, err);
    // Cleared before the result is checked, so a failure leaves no old snapshot behind either.
    m_shown.clear();
    if (taken < 0)
        return taken;
    // Without a set command the host's values are taken into the page but no request goes out.
    if (!m_page.hasSetCommand || !hasValuesToSend())
        return 0;
    return postSetReqCommand(err);
}

const std::string* ThermalPageBuilder::changedHostValue(
    const SettingValues& values, const std::string& id) const
{
    // Null means either that the host sent no such id or that its value equals the one shown. With
    // "30" shown, "30" gives null and "31" gives a pointer; an id that was not shown counts as
    // changed. The pointer refers into the caller's map and lives no longer than that entry.
    const auto value = values.find(id);
    if (value == values.end())
        return nullptr;
    const auto shown = m_shown.find(id);
    if (shown != m_shown.end() && shown->second == value->second)
        return nullptr;
    return &value->second;
}

int ThermalPageBuilder::updateCurrentSetting(SettingValues& values)
{
    if (supported)
        giveHostValues(values);
    return 0;
}

//-------------------------------------------------------------------------------------------------
// Camera exchange.

std::string ThermalPageBuilder::createGetAbilityReqCommand() const
{
    return getPath(kThermalAbilityType, deviceParam.channel);
}

std::string ThermalPageBuilder::createGetReqCommand() const
{
    // The short form leaves out paramQueryExtra as well as the channel.
    if (!m_page.paramQueryNamesChannel)
        return "/cgi-bin/param.cgi?action=get&type=" + m_page.paramType;
    return getPath(m_page.paramType, deviceParam.channel) + m_page.paramQueryExtra;
}

std::string ThermalPageBuilder::createSetReqCommand() const
{
    // setQueryParams follows the channel number directly, so its text must start with "&", as
    // appendQueryParam makes it.
    return "/cgi-bin/param.cgi?action=set&type=" + m_page.paramType + "&cameraID="
        + std::to_string(deviceParam.channel) + setQueryParams();
}

int ThermalPageBuilder::postGetAbilityReqCommand(std::string& err)
{
    if (!supported)
        return 0;
    std::string answer;
    CameraRequestFailure failure;
    if (sendCameraQuery(deviceParam, createGetAbilityReqCommand(), answer, failure) != 0)
    {
        noteQueryFailure(Query::ability, failure);
        err += requestFailureText(kPostGetAbilityRequestFail, failure);
        return -1;
    }
    // Noted before the answer is parsed: the request itself worked, even if the camera turns out
    // to refuse it.
    noteQueryResult(Query::ability, /*clientResult*/ 0);
    const int result = parseGetAbilityReqCommand(answer);
    if (result != 0)
        err += kAbilityLabel + answer;
    return result;
}

int ThermalPageBuilder::postGetReqCommand(std::string& err)
{
    if (!supported)
        return 0;
    std::string answer;
    CameraRequestFailure failure;
    if (sendCameraQuery(deviceParam, createGetReqCommand(), answer, failure) != 0)
    {
        noteQueryFailure(Query::params, failure);
        err += requestFailureText(kPostGetRequestFail, failure);
        return -1;
    }
    // A refusal and an unusable answer both end in -1 with the answer added to err. They differ
    // afterwards: a refusal clears the supported flag, so the next call returns 0 at the top,
    // while an unusable answer leaves the page to be queried again.
    switch (takeParamAnswer(answer))
    {
        case ParamAnswer::read:
            return 0;
        case ParamAnswer::refused:
            break;
        case ParamAnswer::notDescribed:
            // As good as no answer: the page is read again before it is written.
            break;
    }
    err += m_page.paramLabel + answer;
    return -1;
}

int ThermalPageBuilder::postSetReqCommand(std::string& err)
{
    if (!supported)
        return 0;
    std::string answer;
    // sendWrite receives err itself, so nothing is added here when the request fails.
    if (sendWrite(deviceParam, createSetReqCommand(), answer, err) != 0)
        return -1;
    const int result = parseSetReqCommand(answer);
    if (result != 0)
        err += m_page.setLabel + answer;
    return result;
}

int ThermalPageBuilder::parseGetAbilityReqCommand(const std::string& answer)
{
    // Unlike a refused parameter query, a refused ability query leaves the page supported.
    if (isCameraRefusal(answer))
    {
        PAGE_PRINT << m_page.className
            << "::parseGetAbilityReqCommand urlResponse fail, urlResponse:" << answer;
        return -1;
    }
    const CameraAnswer ability(answer);
    for (const AnswerLine& line: ability.lines())
        readAbilityLine(line.key, line.value);
    return 0;
}

int ThermalPageBuilder::parseGetReqCommand(const std::string& answer)
{
    // Milder than postGetReqCommand: an answer that is cut short or faulty also gives 0 here, and
    // the page keeps the values it had.
    return takeParamAnswer(answer) == ParamAnswer::refused ? -1 : 0;
}

ThermalPageBuilder::ParamAnswer ThermalPageBuilder::takeParamAnswer(const std::string& answer)
{
    if (isCameraRefusal(answer))
    {
        // The camera does not have this page: stop asking and offering it.
        supported = false;
        // A refusal is still an answer, so the query is noted with client result 0 and not as a
        // failed request.
        noteQueryResult(Query::params, /*clientResult*/ 0);
        PAGE_PRINT << m_page.className << "::parseGetReqCommand urlResponse fail, urlResponse:"
            << answer;
        return ParamAnswer::refused;
    }
    // An answer is taken whole or not at all: one that lost its end on the wire, or whose
    // record does not add up, says nothing the page may show or write back.
    const CameraAnswer facts(answer);
    // recordFault is asked only about an answer that arrived whole, so overrides need not handle a
    // missing end.
    const std::string fault = facts.cutShort() ? "the answer is cut short" : recordFault(facts);
    noteQueryResult(Query::params, /*clientResult*/ 0, fault.empty());
    if (!fault.empty())
    {
        PAGE_PRINT << m_page.className << "::parseGetReqCommand no reading: " << fault
            << ", urlResponse:" << answer;
        return ParamAnswer::notDescribed;
    }
    // Reached only when no fault was found, so a page can check its record in recordFault and
    // store the values here.
    readParamAnswer(facts);
    return ParamAnswer::read;
}

std::string ThermalPageBuilder::recordFault(const CameraAnswer& /*answer*/) const
{
    // Empty means no fault; a page that does not override this accepts any answer that is
    // complete.
    return {};
}

int ThermalPageBuilder::parseSetReqCommand(const std::string& answer) const
{
    // A refusal may well mention "OK" somewhere in its text ("Error: NOT OK"); it is still a
    // refusal.
    if (setAnswerAccepted(answer))
        return 0;
    PAGE_PRINT << m_page.className << "::parseSetReqCommand urlResponse fail, urlResponse:"
        << answer;
    return -1;
}

void ThermalPageBuilder::readAbilityLine(const std::string& /*key*/, std::string_view /*value*/)
{
}

int ThermalPageBuilder::takeHostFigures(const SettingValues& /*values*/, std::string& /*err*/)
{
    return 0;
}

bool ThermalPageBuilder::hasValuesToSend() const
{
    return true;
}

//-------------------------------------------------------------------------------------------------

std::string jsonText(const std::string& text)
{
    // The result already carries its quotes, so callers join it into JSON without adding any.
    return nx::kit::utils::toString(text);
}

std::string sectionPiece(
    const std::string& name, const std::string& caption, const std::string& items)
{
    // The comma after the closing brace separates sections; whoever joins the pieces has to remove
    // the last one.
    return R"({"type": "Section", "name": )" + jsonText(name) + R"(, "caption": )"
        + jsonText(caption) + R"(, "items": [)" "\n" + items + "\n]},\n";
}

std::string groupBox(const std::string& caption, const std::string& items)
{
    // No comma follows, unlike sectionPiece, so the caller separates neighbouring boxes.
    return R"({"type": "GroupBox", "caption": )" + jsonText(caption) + R"(, "items": [)" "\n"
        + items + "\n]}";
}

std::string choiceMembers(const Choices& choices)
{
    // Both lists are built in one pass to keep their order equal. Choices 0 "Off" and 1 "On" give
    // "range": ["0", "1"], "itemCaptions": {"0": "Off", "1": "On"}. There are no outer braces,
    // because the text goes inside an item.
    std::string range;
    std::string captions;
    for (const auto& [id, caption]: choices)
    {
        if (!range.empty())
        {
            range += ", ";
            captions += ", ";
        }
        range += jsonText(id);
        captions += jsonText(id) + ": " + jsonText(caption);
    }
    return R"("range": [)" + range + R"(], "itemCaptions": {)" + captions + "}";
}

std::string checkBoxGroupValue(const std::vector<std::string>& ids)
{
    std::string value = "[";
    for (const auto& id: ids)
    {
        // A size above 1 means that something follows the opening bracket, so the first id gets no
        // comma; an empty list gives "[]".
        if (value.size() > 1)
            value += ',';
        value += jsonText(id);
    }
    return value + "]";
}

void appendQueryParam(std::string& query, const std::string& key, int value)
{
    query += '&';
    query += key;
    query += '=';
    query += std::to_string(value);
}

void fillWholeWeekIfEmpty(int& scheduleCount, scheduleConfig* schedules)
{
    // Entries that exist are left alone. Otherwise days 0 to 6 each get 0 to 86400, so the array
    // must have room for seven.
    if (scheduleCount != 0)
        return;
    for (int day = 0; day < kDaysOfWeek; ++day)
        schedules[day] = scheduleConfig{day, 0, kWholeDay};
    scheduleCount = kDaysOfWeek;
}

bool takeScheduleBlock(const CountedBlock& block, int& scheduleCount, scheduleConfig* schedules)
{
    // The size check protects the caller's array, which must hold kMaxScheduleCount entries.
    if (!block.described() || block.entries.size() > (size_t) kMaxScheduleCount)
        return false;
    std::vector<scheduleConfig> entries;
    for (const BlockEntry& entry: block.entries)
    {
        scheduleConfig read;
        const std::string* weekDay = entry.value(kWeekDay);
        const std::string* start = entry.value(kStartTime);
        const std::string* end = entry.value(kEndTime);
        if (!weekDay || !start || !end || !readLeadingInt(*weekDay, read.weekDay)
            || !readLeadingInt(*start, read.startTime) || !readLeadingInt(*end, read.endTime))
        {
            return false;
        }
        entries.push_back(read);
    }
    // Written only after every entry was read, so a false result leaves both the array and the
    // count as they were. A described block without entries sets the count to 0.
    std::copy(entries.begin(), entries.end(), schedules);
    scheduleCount = (int) entries.size();
    return true;
}

std::string scheduleFault(const CameraAnswer& answer)
{
    const CountedBlock schedule = readCountedBlock(answer, scheduleBlockGrammar());
    if (schedule.broken())
        return "its schedule does not add up: " + schedule.fault;
    int count = 0;
    // A trial run of takeScheduleBlock into scratch space: the values are thrown away and only its
    // success counts. An answer that has no schedule block and is not broken passes without a
    // fault.
    scheduleConfig probe[kMaxScheduleCount];
    if (schedule.described() && !takeScheduleBlock(schedule, count, probe))
        return "an entry of its schedule is not a number";
    return {};
}

} // namespace nx::vms_server_plugins::analytics::thermal
