#include "sasmok/discovery/disk_parents.h"

#include <algorithm>

#include "sasmok/core/log.h"
#include "sasmok/core/state_word.h"
#include "sasmok/properties/connectors.h"

namespace sasmok {
namespace {

bool Holds(const SDOConfig* enclosure, const MR_PD_ADDRESS& address) {
    return FindU32(enclosure, SSPROP_DEVICEID_U32) == address.enclDeviceId;
}

SDOConfig* OwnEnclosure(const DeviceWalk& walk, const MR_PD_ADDRESS& disk, u32 port) {
    if (port >= MAX_CONNECTORS) return nullptr;
    for (const OwnedSet& enclosure : walk.enclosures) {
        if (Holds(enclosure.get(), disk) && PortOf(enclosure.get()) == port) return enclosure.get();
    }
    return nullptr;
}

// Whether a listed disk belongs in `enclosure`: in that slot, or without one in any.
bool HasOwnDisk(const DeviceWalk& walk, const SDOConfig* enclosure, std::optional<u8> slot) {
    return std::ranges::any_of(walk.devices, [&](const ListedDevice& device) {
        const MR_PD_ADDRESS& address = device.address;
        return address.scsiDevType == SCSI_DEVICE_DISK && (!slot || address.slotNumber == slot) &&
               Holds(enclosure, address) &&
               walk.ShownPort(ConnectorOf(walk, device)) == PortOf(enclosure);
    });
}

// A made-up backplane has no other way to learn what the firmware calls it.
void IdentifyBy(const DeviceWalk& walk, SDOConfig* enclosure, const ListedDevice& disk) {
    const MR_PD_ADDRESS& address = disk.address;
    const u8 ownIndex = disk.info ? disk.info->enclIndex : address.enclIndex;
    PutU32(enclosure, SSPROP_DEVICEID_U32, address.enclDeviceId);
    PutU32(enclosure, SSPROP_ENCLOSURE_INDEX_U32,
           walk.EnclosureIndex(address.enclDeviceId, address.enclIndex, ownIndex));
    if (StateHasAny(INIT_GLOBAL_INIT)) walk.StoreUnderChannel(enclosure);
}

}  // namespace

u32 ConnectorOf(const DeviceWalk& walk, const ListedDevice& device) {
    u32 port = NO_PORT;
    const MR_PD_INFO* info = device.info ? &*device.info : nullptr;
    GetConnectedPortForAdisk(walk.cid, device.address.deviceId, info, &port, nullptr,
                             *walk.reading);
    return port;
}

const SDOConfig* DiskParents::For(const ListedDevice& disk, u32 port) {
    port = walk_.ShownPort(port);
    SDOConfig* own = OwnEnclosure(walk_, disk.address, port);
    if (!own) return LastDitch(disk, port);
    IdentifyBy(walk_, own, disk);
    return own;
}

// The stand-in for a missing enclosure may have disks of its own. The guest must then take neither
// their keys nor their enclosure's identity, or commands would reach the wrong device.
const SDOConfig* DiskParents::LastDitch(const ListedDevice& disk, u32 port) {
    DebugPrint("SASMOK:pdDiscoverAll: Last Ditch for device %u", disk.address.deviceId);
    SDOConfig* enclosure = walk_.FirstEnclosureOn(port);
    const u8 slot = disk.address.slotNumber;
    if (!enclosure || HasOwnDisk(walk_, enclosure, slot) ||
        !lentSlots_.emplace(port, slot).second) {
        return nullptr;
    }
    if (!HasOwnDisk(walk_, enclosure, std::nullopt)) IdentifyBy(walk_, enclosure, disk);
    return enclosure;
}

}  // namespace sasmok
