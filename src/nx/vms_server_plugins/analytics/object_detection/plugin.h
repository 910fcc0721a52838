/*
 * Declares the plugin class that hands the SDK its engine, and the type ids under which detected
 * objects are reported.
 */
#pragma once

#include <string>

#include <nx/sdk/analytics/helpers/plugin.h>

namespace nx::vms_server_plugins::analytics::object_detection {

static const std::string kPluginNameObjectDetection = " Ai Multiobject";

// Object types the sub-plugin reports; the kinds of vehicle refine "AI.Vehicle".
static const std::string kObjectPersonEventType = "AI.Person";
static const std::string kObjectFaceEventType = "AI.Face";
// Also the starting type of a refinement: the parser reads vehicle details just for objects with
// this id, and may then replace it with car, bus, truck or motorcycle.
static const std::string kObjectVehicleEventType = "AI.Vehicle";
static const std::string kObjectCarEventType = "AI.Car";
static const std::string kObjectBusEventType = "AI.Bus";
static const std::string kObjectTruckEventType = "AI.Truck";
static const std::string kObjectMotorcycleEventType = "AI.Motorcycle";

class Plugin: public nx::sdk::analytics::Plugin
{
protected:
    std::string instanceId() const override;
    nx::sdk::Result<nx::sdk::analytics::IEngine*> doObtainEngine() override;
    std::string manifestString() const override;
};

} // namespace nx::vms_server_plugins::analytics::object_detection
