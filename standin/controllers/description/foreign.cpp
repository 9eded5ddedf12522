// Foreign configurations. Each is described as if it were the controller's only one.
#include <utility>

#include "standin/controllers/description/layout.h"

namespace standin {
namespace {

// The controller's own configuration is set aside while this one is read in its place.
// ReadVirtualDisks and FreeDrive thus see just the foreign arrays and spares, and array numbers
// start afresh. The last line puts the own one back and returns what was read.
Configuration ReadConfiguration(JsonObject& object, Controller& controller,
                                const Machine& machine) {
    Configuration own = std::exchange(controller.configuration, {});
    ReadVirtualDisks(object, controller, machine);
    for (const JsonValue& item : object.Items("spares")) {
        Drive& drive = FreeDrive(item, controller, item.As<u16>());
        drive.state = MR_PD_STATE_HOT_SPARE;
        controller.configuration.spares.push_back({drive.deviceId});
    }
    // A foreign virtual disk is not presented to the host, so it has no device there.
    for (LogicalDrive& drive : controller.configuration.logicalDrives) drive.osDevice.reset();
    return std::exchange(controller.configuration, std::move(own));
}

void MakeForeign(const JsonValue& place, Controller& controller, u16 deviceId,
                 ForeignConfiguration& foreign) {
    // FreeDrive looks at the controller's own configuration, which is back in place by now. Drives
    // of earlier foreign configurations need this search of their own.
    for (const ForeignConfiguration& other : controller.foreignConfigurations) {
        if (other.states.contains(deviceId)) {
            place.Fail("drive " + std::to_string(deviceId) + " is not free");
        }
    }
    Drive& drive = FreeDrive(place, controller, deviceId);
    // The state that the drive has within its configuration, such as online or hot spare, is kept
    // with that configuration, while the controller sees an unconfigured drive.
    foreign.states[deviceId] = std::exchange(drive.state, MR_PD_STATE_UNCONFIGURED_GOOD);
    drive.foreign = true;
}

ForeignConfiguration ReadForeign(JsonObject& object, Controller& controller,
                                 const Machine& machine) {
    ForeignConfiguration foreign{ReadConfiguration(object, controller, machine)};
    for (const Array& array : foreign.configuration.arrays) {
        for (const u16 member : array.members) {
            MakeForeign(object.Value(), controller, member, foreign);
        }
    }
    for (const Spare& spare : foreign.configuration.spares) {
        MakeForeign(object.Value(), controller, spare.deviceId, foreign);
    }
    for (const JsonValue& item : object.Items("stale")) {
        // Only members of an array can be stale; a spare is refused.
        if (!ArrayOf(foreign.configuration, item.As<u16>())) item.Fail("not one of its members");
        foreign.stale.push_back(item.As<u16>());
    }
    return foreign;
}

}  // namespace

void ReadForeignConfigurations(JsonObject& object, Controller& controller, const Machine& machine) {
    for (const JsonValue& item : object.Items("foreign")) {
        Repeat(item, [&](JsonObject& fields, u32) {
            if (controller.foreignConfigurations.size() == MR_MAX_FOREIGN_CONFIGS) {
                item.Fail("more than a controller can list");
            }
            // Added only once it is complete, so that MakeForeign does not find its drives taken
            // by itself.
            controller.foreignConfigurations.push_back(ReadForeign(fields, controller, machine));
        });
    }
}

}  // namespace standin
