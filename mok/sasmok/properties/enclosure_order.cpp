// Numbering the enclosures on each connector. The number is part of the keys of an enclosure and
// of all its disks.

#include <algorithm>
#include <map>
#include <set>

#include "platform/host/controller_masks.h"
#include "platform/storelib/library.h"
#include "sasmok/core/log.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/models/properties.h"
#include "sasmok/properties/connectors.h"
#include "sasmok/properties/enclosures.h"
#include "sasmok/properties/topology.h"
#include "sasmok/properties/walk_reading.h"

namespace sasmok {
namespace {

// The next id, by connector.
using Counters = std::map<u32, u32>;

enum class Numbering {
    ByFirmware,        // the firmware's index, on the connector that its record leads to
    ByEnumeration,     // the firmware's index, on the connector that the device list names
    InOrderOfListing,  // counted on each connector
};

Numbering NumberingOf(u32 model, bool enumerates) {
    if (HBA_ENCL_ORDER_MODELS.Contains(model)) return Numbering::ByFirmware;
    return enumerates ? Numbering::ByEnumeration : Numbering::InOrderOfListing;
}

_enids Place(WalkReading& walk, const MR_PD_ADDRESS& address, u32 port, Numbering numbering,
             Counters& next) {
    if (numbering == Numbering::ByEnumeration) {
        port = ReadConnectorNumber(walk.cid(), address.connectorIndex, walk).value_or(port);
    }
    const u32 id = numbering == Numbering::InOrderOfListing ? next[port]++ : address.enclIndex;
    return {.enclosureID = address.deviceId,
            .portID = port,
            .portRelativeEnclosureID = id,
            .sasaddr = address.sasAddr[0]};
}

u32 PlaceAll(WalkReading& walk, const CTRL_PD_INFO& devices, Numbering numbering,
             ENCLOSURE_MAPPING* mapping) {
    Counters next;
    // Every enclosure is placed: the walk may skip some, and then holds enclosures listed later.
    for (const auto& [address, info] : devices) {
        if (!IsEnclosureEntry(address) || !info) continue;
        u32 port = NO_PORT;
        const u32 status =
            GetConnectedPortForAdisk(walk.cid(), address.deviceId, &*info, &port, nullptr, walk);
        if (status != 0) return status;
        mapping->push_back(Place(walk, address, port, numbering, next));
    }
    return SS_STATUS_SUCCESS;
}

bool HasDistinctPlaces(const ENCLOSURE_MAPPING& mapping) {
    std::set<std::pair<u32, u32>> places;
    for (const _enids& entry : mapping) places.emplace(entry.portID, entry.portRelativeEnclosureID);
    return places.size() == mapping.size();
}

// The entry at `preferred` when it has that address, else the first that has.
_enids* FindByAddress(ENCLOSURE_MAPPING& mapping, u64 address, size_t preferred) {
    if (mapping[preferred].sasaddr == address) return &mapping[preferred];
    const auto entry = std::ranges::find(mapping, address, &_enids::sasaddr);
    return entry == mapping.end() ? nullptr : &*entry;
}

void FollowWiring(std::span<const u64> wiring, ENCLOSURE_MAPPING* mapping) {
    if (wiring.size() != mapping->size()) return;
    ENCLOSURE_MAPPING renumbered = *mapping;
    Counters next;
    for (size_t i = 0; i < wiring.size(); ++i) {
        _enids* entry = FindByAddress(renumbered, wiring[i], i);
        if (entry) entry->portRelativeEnclosureID = next[entry->portID]++;
    }
    // An enclosure that the wiring missed keeps its old id, which another may now have taken.
    if (HasDistinctPlaces(renumbered)) *mapping = std::move(renumbered);
}

void LogMapping(const ENCLOSURE_MAPPING& mapping) {
    u32 index = 0;
    for (const _enids& entry : mapping) {
        DebugPrint("SASMOK:GetEnclosureIDs: entry=%u encldevid=%u port=%u enclid=%u sas=%016llX",
                   index++, entry.enclosureID, entry.portID, entry.portRelativeEnclosureID,
                   Wide(entry.sasaddr));
    }
}

}  // namespace

u32 GetEnclosureIDs(u32 cid, const CTRL_PD_INFO& devices, ENCLOSURE_MAPPING* mapping) {
    WalkReading walk(cid);
    return GetEnclosureIDs(cid, devices, mapping, walk);
}

u32 GetEnclosureIDs(u32 cid, const CTRL_PD_INFO& devices, ENCLOSURE_MAPPING* mapping,
                    WalkReading& walk) {
    if (cid != walk.cid()) return GetEnclosureIDs(cid, devices, mapping);
    mapping->clear();
    OwnedSet controller;
    if (const u32 status = GetControllerObject(nullptr, cid, &controller)) return status;
    const std::optional<u32> attributes = FindU32(controller.get(), SSPROP_ATTRIBUTES_MASK_U32);
    if (!attributes) return SS_STATUS_NOT_FOUND;

    const bool enumerates = *attributes & ATTRIB_CTRL_ENCLOSURE_ENUMERATION;
    const Numbering numbering = NumberingOf(ModelOf(controller.get()), enumerates);
    if (const u32 status = PlaceAll(walk, devices, numbering, mapping)) return status;

    if (LibraryOf(cid) == Library::Storelib && !enumerates && mapping->size() > 1) {
        FollowWiring(GetTarrockWiringOrder(cid), mapping);
    }
    LogMapping(*mapping);
    return SS_STATUS_SUCCESS;
}

u32 FindPortOrderEnclInd(u16 deviceId, const ENCLOSURE_MAPPING& mapping, u32* portRelativeId,
                         u32* port) {
    const auto entry = std::ranges::find(mapping, u32{deviceId}, &_enids::enclosureID);
    if (entry == mapping.end()) return SS_STATUS_NOT_FOUND;
    *portRelativeId = entry->portRelativeEnclosureID;
    *port = entry->portID;
    return SS_STATUS_SUCCESS;
}

}  // namespace sasmok
