// Rules and pages a rule plugin no longer offers: the plugin drops a rule's section for good
// once the camera refuses its reading (over HTTP, an answer with another status than 200 reads
// as a refusal too). The library says only that the section is gone; the tool asks the camera
// again, as the rule's builder asks it, and tells what it answers.
#pragma once

#include <string>

namespace plugin_host {

/** What a rule's or page's builder asks the camera: its parameter group and its ability. */
struct SectionQueries
{
    std::string paramName;
    std::string paramTarget;
    /** Empty when the section's ability answer cannot make the plugin drop it. */
    std::string abilityName;
    std::string abilityTarget;
};

/**
 * The queries of the section (`sectionId`, "intelligent.Intrusion") on camera channel
 * `channel`; empty targets for a section the rule plugins do not have.
 */
SectionQueries sectionQueries(const std::string& sectionId, int channel);

/** Why the plugin no longer offers a section, from the camera asked again. */
struct UnofferedCause
{
    /** What the camera does, told after the section's title. */
    std::string text;
    /**
     * The camera refuses the reading in its own words: it lacks the rule or page, and the
     * plugin rightly leaves it out.
     */
    bool cameraLacksIt = false;
};

/**
 * Asks the camera of the URL again what plugin `plugin` (intelligent, advanced_intelligent,
 * thermal) asked it for the section, with the plugin's own time-outs, and tells why the plugin
 * dropped it. The password goes to the camera only.
 */
UnofferedCause explainUnoffered(const std::string& plugin, const std::string& sectionId,
    const std::string& url, const std::string& login, const std::string& password);

} // namespace plugin_host
