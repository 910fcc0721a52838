#pragma once

#include <string>

#include "fire_rule_builder.h"

namespace nx::vms_server_plugins::analytics::advanced_intelligent_analysis {

/**
 * Fire spot: a small fire inside one of up to eight rectangular boxes. The camera counts its
 * boxes on a grid of 384 across by 240 down and keeps each as top-left corner, width and
 * height; a box region holds its top-left and bottom-right corners.
 */
class fireSpotSettingsBuilder: public FireRuleBuilder
{
public:
    using FireSpotParam = AreaRuleParam;

    fireSpotSettingsBuilder();

    std::string createSetReqCommand() const override;

    /** The first `count` boxes (at most eight) as the set command's box list. */
    static std::string addFireSpotRegionToStr(const regionConfig* regions, int count);

protected:
    std::string figureTemplate() const override;
    /** The box list: each box its corner, width and height, read whole or not at all. */
    CountedBlock::State readFigures(const CameraAnswer& answer, bool take) override;
};

} // namespace nx::vms_server_plugins::analytics::advanced_intelligent_analysis
