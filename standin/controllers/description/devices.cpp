// Enclosures, and where each drive sits.
#include <algorithm>

#include "standin/controllers/description/drive.h"

namespace standin {
namespace {

constexpr Word kEnclosureTypes[] = {{"enclosure", SCSI_DEVICE_ENCLOSURE},
                                    {"none", SCSI_DEVICE_NONE}};
// Slots 0 to 31, one for each bit of the 32-bit zonedSlots mask.
constexpr u32 kMostSledSlots = 32;

// MR_ENCL_NONE counts as taken because, as an enclosure's id, it can mean a directly attached
// device. A search that starts at 254 with 254 in use therefore ends at 256 or later.
bool IsTaken(const Controller& controller, u32 deviceId) {
    return deviceId == MR_ENCL_NONE || FindDrive(controller, deviceId) ||
           FindEnclosure(controller, deviceId);
}

// The given id, which rises with each round, or the first free one from `lowest` on.
u16 ReadDeviceId(JsonObject& object, const Controller& controller, u32 round, u32 lowest) {
    if (const auto given = object.Find("deviceId")) {
        // The limit shrinks with the round so that the sum stays below MR_PD_INVALID: in round 2
        // the highest id accepted is 65532, which becomes 65534. Whether a given id is in use is
        // left to the caller.
        return given->Unsigned(MR_PD_INVALID - 1 - round) + round;
    }
    while (IsTaken(controller, lowest)) ++lowest;
    return lowest;
}

// MR_CONNECTOR_NONE is for a device whose path the firmware cannot name.
u8 ConnectorOf(const JsonValue& value, const Controller& controller) {
    const u8 connector = value.As<u8>();
    // The connectors must be in the controller before its devices are read, as the number is an
    // index into that list.
    if (connector >= controller.connectors.size() && connector != MR_CONNECTOR_NONE) {
        value.Fail("no connector " + std::to_string(connector));
    }
    return connector;
}

void ReadConnectors(JsonObject& object, const Controller& controller, Wiring& wiring) {
    if (const auto first = object.Find("connector")) {
        wiring.connector = ConnectorOf(*first, controller);
    }
    if (const auto second = object.Find("secondConnector")) {
        wiring.secondConnector = ConnectorOf(*second, controller);
    }
}

void ReadReportedWiring(JsonObject& object, Wiring& wiring) {
    object.Read("portBitmap", wiring.portBitmap);
    const auto list = object.Find("sasAddresses");
    if (!list) return;
    // The new array starts as zeros, so a list with one address leaves the second 0. Without the
    // key the field stays unset.
    std::array<u64, 2>& addresses = wiring.sasAddresses.emplace();
    const std::vector<JsonValue> items = list->Items();
    // Must come before the transform, which writes into the array without checking its end.
    if (items.size() > addresses.size()) list->Fail("expected at most two addresses");
    std::ranges::transform(items, addresses.begin(), &JsonValue::As<u64>);
}

void ReadSled(JsonObject& object, Controller& controller, Enclosure& enclosure) {
    object.Read("sled", enclosure.sled);
    // Only the extended enclosure list tells of a sled.
    if (enclosure.sled) controller.info.adapterOperations2.supportExtEnclDrvCount = 1;
    const auto zoned = object.Find("zonedSlots");
    if (!zoned) return;
    // Giving the key replaces the default mask, even with an empty list. Slots 0 and 3 give 1 + 8
    // = 9.
    enclosure.zonedSlots = 0;
    for (const JsonValue& slot : zoned->Items()) {
        enclosure.zonedSlots |= 1U << slot.Unsigned(kMostSledSlots - 1);
    }
}

u16 AddEnclosure(JsonObject& object, Controller& controller, u32 round) {
    // Indexes count from 1, so after 254 enclosures the next would be 255, which marks a directly
    // attached device.
    if (controller.enclosures.size() + 1 == MR_ENCL_NONE) object.Fail("no enclosure index is left");
    Enclosure enclosure;
    enclosure.deviceId = ReadDeviceId(object, controller, round, enclosure.deviceId);
    // Looking at enclosures is enough, since ReadDevices adds drives only after the last of them.
    if (FindEnclosure(controller, enclosure.deviceId)) object.Fail("the device id is taken");
    enclosure.index = object.Get<u8>("index", controller.enclosures.size() + 1);
    // Follows the index just read, so an enclosure given index 5 and no position gets position 5.
    enclosure.position = object.Get("position", enclosure.index);
    object.Read("slots", enclosure.slots);
    object.Read("type", enclosure.scsiType, kEnclosureTypes);
    object.Read("vendor", enclosure.vendor);
    object.Read("productId", enclosure.productId);
    object.Read("revision", enclosure.revision);
    object.Read("expander", enclosure.expander);
    object.Read("fanout", enclosure.fanout);
    object.Read("cableOrder", enclosure.cableOrder);
    ReadConnectors(object, controller, enclosure.wiring);
    ReadReportedWiring(object, enclosure.wiring);
    ReadSled(object, controller, enclosure);
    object.Read("modules", enclosure.modules);
    object.Read("moduleLog", enclosure.moduleLog);
    return controller.enclosures.emplace_back(enclosure).deviceId;
}

// The slot after the last one in use.
u32 NextSlot(const Controller& controller, u16 enclosure) {
    // Gaps are not filled: slots 0, 1 and 5 give 6, and an enclosure without drives gives 0.
    // Directly attached drives share MR_PD_INVALID and are counted together.
    u32 slot = 0;
    for (const Drive& drive : controller.drives) {
        if (drive.enclosure == enclosure) slot = std::max(slot, drive.slot + 1U);
    }
    return slot;
}

Drive ReadDrive(JsonObject& object, const Controller& controller, u16 enclosure, u32 round) {
    const auto given = object.Find("slot");
    // Only a given slot needs the round: slot 4 repeated three times gives 4, 5 and 6. Otherwise
    // the drives of earlier rounds are already in the controller and move the next slot on.
    const u32 slot = given ? given->As<u8>() + round : NextSlot(controller, enclosure);
    // Held in 32 bits until here so that 256 is noticed and does not wrap to slot 0.
    if (slot > std::numeric_limits<u8>::max()) object.Fail("no slot is left");
    // The search for a free device id starts at the slot number. A drive in slot 8 gets id 8, or
    // 10 if 8 and 9 are taken.
    Drive drive{.deviceId = ReadDeviceId(object, controller, round, slot),
                .enclosure = enclosure,
                .slot = static_cast<u8>(slot)};
    if (enclosure == MR_PD_INVALID) ReadConnectors(object, controller, drive.wiring);
    ReadReportedWiring(object, drive.wiring);
    ReadDriveFacts(object, drive);
    return drive;
}

void AddDrives(const JsonValue& item, Controller& controller, u16 enclosure,
               std::vector<u16>& pulled) {
    Repeat(item, [&](JsonObject& object, u32 round) {
        const Drive drive = ReadDrive(object, controller, enclosure, round);
        // An empty string means that the drive fits. Each drive is checked and added before the
        // next round is read, so that round sees its id and slot as used.
        const std::string fault = PlacementFault(controller, drive);
        if (!fault.empty()) object.Fail(fault);
        controller.drives.push_back(drive);
        // The configuration lists spares by device id, so a drive in this state needs an entry
        // there too.
        if (drive.state == MR_PD_STATE_HOT_SPARE) {
            controller.configuration.spares.push_back({drive.deviceId});
        }
        // A pulled drive stays in the controller's list; its id is only handed back to the caller.
        if (object.Get("pulled", false)) pulled.push_back(drive.deviceId);
    });
}

}  // namespace

u16 FirstEnclosure(const Controller& controller) {
    return controller.enclosures.empty() ? MR_PD_INVALID : controller.enclosures.front().deviceId;
}

// Works in two passes, keeping each drive description with its enclosure's id until the enclosures
// are complete. Otherwise a drive with an automatic id could take one that a later enclosure asks
// for. An enclosure repeated twice queues its drives twice, once for each of its ids.
std::vector<u16> ReadDevices(JsonObject& object, Controller& controller) {
    // Enclosures take their device ids before any drive does.
    std::vector<std::pair<JsonValue, u16>> places;
    for (const JsonValue& item : object.Items("enclosures")) {
        Repeat(item, [&](JsonObject& fields, u32 round) {
            const u16 enclosure = AddEnclosure(fields, controller, round);
            for (const JsonValue& drives : fields.Items("drives")) {
                places.emplace_back(drives, enclosure);
            }
        });
    }
    for (const JsonValue& drives : object.Items("drives"))
        places.emplace_back(drives, MR_PD_INVALID);
    std::vector<u16> pulled;
    for (const auto& [drives, enclosure] : places) AddDrives(drives, controller, enclosure, pulled);
    return pulled;
}

// The controller is only consulted, for free ids and slots and for the placement check; the caller
// gets the drive and has to insert it. With "direct" set, "enclosure" is not looked at.
Drive ParseDrive(const JsonValue& description, const Controller& controller) {
    Drive drive;
    description.ReadObject([&](JsonObject& object) {
        const u16 enclosure = object.Get("direct", false)
                                  ? MR_PD_INVALID
                                  : object.Get("enclosure", FirstEnclosure(controller));
        drive = ReadDrive(object, controller, enclosure, 0);
        const std::string fault = PlacementFault(controller, drive);
        if (!fault.empty()) object.Fail(fault);
    });
    return drive;
}

}  // namespace standin
