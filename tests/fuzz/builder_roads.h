// The two roads outside input takes into a settings builder: a camera answer (read, shown to
// the host, sent back) and a host figure value (taken, sent, shown again). The camera is
// unreachable, so whatever a builder sends fails at once and changes nothing.
#pragma once

#include <string>

#include "fuzz_support.h"

namespace fuzz {

/**
 * The answer read as an ability answer, as a parameter answer and as a set answer; the values
 * the host is then shown, the set command and the set answer's judgement must pass the
 * checks; the host's values go back in, and their write keeps the camera's regions.
 */
template<typename Builder>
void answerRoad(Builder& builder, const std::string& answer)
{
    builder.setDeviceInfo(unreachableCamera());
    checkSetAnswer(builder.parseSetReqCommand(answer) == 0, answer);
    builder.parseGetAbilityReqCommand(answer);
    builder.parseGetReqCommand(answer);
    SettingValues shown;
    builder.updateCurrentSetting(shown);
    checkHostValues(shown);
    checkQuery(builder.createSetReqCommand(), answer);

    std::string err;
    builder.applyCurrentSetting(shown, err);
    checkQuery(builder.createSetReqCommand(), answer);
    checkRegionsKept(builder.createSetReqCommand(), answer);
}

template<typename Builder, typename... Args>
void answerRoadOfNew(const std::string& answer, Args... args)
{
    Builder builder(args...);
    answerRoad(builder, answer);
}

/** The answer through a new builder of each type. */
template<typename... Builders>
void answerRoads(const std::string& answer)
{
    (answerRoadOfNew<Builders>(answer), ...);
}

/**
 * Every figure of the builder set to the text, as the host sends it; the set command and the
 * values the host is then shown must pass the checks. `cameraAnswer` is read first, so that
 * the builder holds the camera's own rule (and a shape for its figures).
 */
template<typename Builder, typename... Args>
void figureRoad(const std::string& figure, const std::string& cameraAnswer, Args... args)
{
    Builder builder(args...);
    builder.setDeviceInfo(unreachableCamera());
    builder.parseGetAbilityReqCommand(cameraAnswer);
    builder.parseGetReqCommand(cameraAnswer);
    SettingValues values;
    builder.updateCurrentSetting(values);
    for (auto& [id, value]: values)
    {
        if (isFigureId(id))
            value = figure;
    }

    std::string err;
    builder.applyCurrentSetting(values, err);
    checkQuery(builder.createSetReqCommand());
    SettingValues shown;
    builder.updateCurrentSetting(shown);
    checkHostValues(shown);
}

} // namespace fuzz
