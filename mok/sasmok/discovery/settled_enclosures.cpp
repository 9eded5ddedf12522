/*
 * Clones, once in the constructor, the stored enclosures that a walk still lists, so that their
 * connectors and ids can be looked up while the walk goes on. The other methods only search these
 * clones, by device id and, where it matters, by port.
 */
#include "sasmok/discovery/settled_enclosures.h"

#include <algorithm>
#include <set>

namespace sasmok {
namespace {

u32 DeviceIdOf(const SDOConfig* enclosure) { return U32OrZero(enclosure, SSPROP_DEVICEID_U32); }

}  // namespace

// The ids are compared as optionals, so two enclosures that both lack one match, while a missing
// id differs from a stored 0.
bool InSamePlace(const SDOConfig* enclosure, const SDOConfig* other) {
    return PortOf(enclosure) == PortOf(other) &&
           FindU32(enclosure, SSPROP_ENCLOSUREID_U32) == FindU32(other, SSPROP_ENCLOSUREID_U32);
}

SettledEnclosures::SettledEnclosures(const DeviceWalk& walk, bool cablingIsNew) {
    std::set<u32> listed;
    bool allAnswer = true;
    for (const auto& [address, info] : walk.devices) {
        if (!IsEnclosureEntry(address)) continue;
        listed.insert(address.deviceId);
        if (!info) allAnswer = false;
    }
    // A single listed enclosure without info is enough to keep all the listed ones, those that
    // answered included. After this return nothing is kept and the lookups miss.
    if (cablingIsNew && allAnswer) return;
    for (const SDOConfig* enclosure : StoreList(walk.controller.get(), SS_OBJ_ENCLOSURE)) {
        if (listed.contains(DeviceIdOf(enclosure))) stored_.push_back(Clone(enclosure));
    }
}

const SDOConfig* SettledEnclosures::Find(u32 deviceId) const {
    for (const OwnedSet& enclosure : stored_) {
        if (DeviceIdOf(enclosure.get()) == deviceId) return enclosure.get();
    }
    return nullptr;
}

std::optional<u32> SettledEnclosures::IdOf(u32 deviceId, u32 port) const {
    for (const OwnedSet& enclosure : stored_) {
        if (DeviceIdOf(enclosure.get()) == deviceId && PortOf(enclosure.get()) == port) {
            return FindU32(enclosure.get(), SSPROP_ENCLOSUREID_U32);
        }
    }
    return std::nullopt;
}

bool SettledEnclosures::AnotherHasPlaceOf(const SDOConfig* enclosure) const {
    return std::ranges::any_of(stored_, [enclosure](const OwnedSet& other) {
        // Without the device id test, an enclosure would clash with its own clone.
        return InSamePlace(enclosure, other.get()) &&
               DeviceIdOf(enclosure) != DeviceIdOf(other.get());
    });
}

}  // namespace sasmok
