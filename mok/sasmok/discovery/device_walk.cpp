/*
 * Stores a controller's enclosures, tapes and disks, either all of them or a single disk that an
 * event names. A full walk goes from parents to children: WalkAll reads the device list, publishes
 * enclosures and backplanes, then the tapes and disks, and finishes with the controller object and
 * the clean-up. In both kinds of walk a disk starts as a set of keys, is completed by ReadDisk and
 * filed by StoreDisk. The work runs under the discovery mutex, and the readers share one
 * WalkReading.
 */
#include "sasmok/discovery/device_walk.h"

#include "platform/host/disk_masks.h"
#include "sasmok/core/common_requests.h"
#include "sasmok/core/log.h"
#include "sasmok/core/replies.h"
#include "sasmok/discovery/disk_parents.h"
#include "sasmok/discovery/disk_publishing.h"
#include "sasmok/discovery/enclosure_walk.h"
#include "sasmok/discovery/foreign_drives.h"
#include "sasmok/discovery/sasdiscover.h"
#include "sasmok/discovery/tapes.h"
#include "sasmok/discovery/virtual_disk_walk.h"
#include "sasmok/models/discovery.h"
#include "sasmok/properties/connectors.h"
#include "sasmok/properties/free_space.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

// ---- All devices

u32 ReadDevices(DeviceWalk& walk) {
    Reply<MR_PD_LIST> list;
    if (const u32 status = GetPDList(walk.cid, &list)) return status;
    for (const MR_PD_ADDRESS& address : Devices(list)) {
        ListedDevice& device = walk.devices.emplace_back(ListedDevice{address, std::nullopt});
        MR_PD_INFO info;
        // A disk that cannot be read stays in the list without `info`. It is not published, but
        // DiskParents still counts its slot as taken.
        if (GetPDInfo(address.deviceId, walk.cid, &info) == 0) device.info = info;
    }
    return SS_STATUS_SUCCESS;
}

void PublishDirectDisk(const DeviceWalk& walk, const ListedDevice& device) {
    if (!device.info) {
        DebugPrint(
            "SASMOK:pdDiscoverAll: PDInfo is NULL, hence noe discovering this device with id =%u",
            device.address.deviceId);
        return;
    }
    const OwnedSet disk = NewDisk(walk, device.address, *device.info);
    if (!ReadDisk(walk, disk.get(), *device.info, nullptr)) return;
    // The disk has been read by now, so it can raise isEPDFlag for UpdateController although it is
    // not stored.
    if (MODELS_NO_DIRECT_DISKS.Contains(walk.model)) {
        DebugPrint(
            "SASMOK:pdDiscoverAll: for 12GBPS HBA no arraydisk should add for ConnectedAdaptPort");
        return;
    }
    StoreDisk(walk, disk.get(), nullptr);
}

// Adds the bit to those already in the set, so it belongs after ReadDisk and before StoreDisk.
void MarkInSled(SDOConfig* disk) {
    PutMask32(disk, SSPROP_ATTRIBUTES_MASK_U32,
              U32OrZero(disk, SSPROP_ATTRIBUTES_MASK_U32) | ATTRIB_DISK_IN_SLED);
}

void PublishEnclosedDisk(const DeviceWalk& walk, const ListedDevice& device, u32 port,
                         DiskParents& parents) {
    const u16 deviceId = device.address.deviceId;
    if (!device.info) {
        DebugPrint("SASMOK:pdDiscoverAll: PDInfo is NULL, hence not discovering device with id =%u",
                   deviceId);
        return;
    }
    const SDOConfig* enclosure = parents.For(device, port);
    if (!enclosure) {
        DebugPrint("SASMOK:pdDiscoverAll: no enclosure for device %u on port %u", deviceId, port);
        return;
    }
    const OwnedSet disk = NewDisk(walk, device.address, *device.info);
    if (!ReadDisk(walk, disk.get(), *device.info, enclosure)) return;
    if (IsSled(enclosure)) MarkInSled(disk.get());
    if (MODELS_MULTIPATH_CONNECTORS.Contains(walk.model)) MoveToPrimaryConnector(walk, disk.get());
    StoreDisk(walk, disk.get(), enclosure);
}

void PublishTapesAndDisks(const DeviceWalk& walk) {
    DiskParents parents(walk);
    std::set<u32> portsMet;
    for (const ListedDevice& device : walk.devices) {
        const MR_PD_ADDRESS& address = device.address;
        // An enclosure is listed as its own enclosure and was dealt with earlier in the walk. A
        // tape may carry equal numbers too, and still has to pass.
        if (address.deviceId == address.enclDeviceId && address.scsiDevType != SCSI_DEVICE_TAPE) {
            DebugPrint("SASMOK:pdDiscoverAll: Processing Adisks, Bypassing Encl Dev: %d",
                       address.deviceId);
            continue;
        }
        const u32 port = ConnectorOf(walk, device);
        // The insertion succeeds only for the first device on a connector, so old tapes are
        // deleted once. With two tapes on port 1, deleting at each device would remove the first
        // one just after it was published.
        if (portsMet.insert(port).second) DeleteTapesOn(walk, port);

        if (address.scsiDevType == SCSI_DEVICE_TAPE) PublishTape(walk, device, port);
        if (address.scsiDevType != SCSI_DEVICE_DISK) continue;
        if (IsDirectlyAttached(address)) {
            PublishDirectDisk(walk, device);
        } else {
            PublishEnclosedDisk(walk, device, port, parents);
        }
    }
}

u32 UpdateController(const DeviceWalk& walk) {
    SDOConfig* controller = walk.controller.get();
    // The bit is cleared and then set afresh on each walk, or it would outlast the last
    // pass-through disk.
    u32 family =
        U32OrZero(controller, SSPROP_CTRL_FAMILY_MASK_U32) & ~FAMILY_PASS_THROUGH_DISK_SEEN;
    if (cache->isEPDFlag) family |= FAMILY_PASS_THROUGH_DISK_SEEN;
    PutMask32(controller, SSPROP_CTRL_FAMILY_MASK_U32, family);
    if (const u32 status = NoteForeignDrives(walk)) return status;
    RalInsertObject(controller, nullptr);
    return SS_STATUS_SUCCESS;
}

u32 WalkAll(u32 cid, WalkReading& reading) {
    DeviceWalk walk;
    if (const u32 status = walk.Begin(cid, reading)) return status;
    if (const u32 status = ReadDevices(walk)) return status;
    // DiskParents looks for a disk's parent in walk.enclosures, so enclosures and backplanes have
    // to be in place before PublishTapesAndDisks.
    if (const u32 status = PublishEnclosures(walk)) return status;
    makeBackPlanes(walk);
    cache->isEPDFlag = false;  // the disk reader raises it
    PublishTapesAndDisks(walk);
    if (const u32 status = UpdateController(walk)) return status;

    // The status is kept for the end, so a failure here does not hold back the orphan removal and
    // the free-space update.
    const u32 status = UpdateKestrinSlotInfo(walk);
    DestroyOrphanChildLogicalDrives(walk.controller.get());
    if (!MODELS_WITHOUT_FREE_SPACE_RECALC.Contains(walk.model)) {
        RecalculatePhysicalDriveAvailableSpace(walk.controller.get());
    }
    return status;
}

// ---- One disk

OwnedSet StoredEnclosureOf(const DeviceWalk& walk, MR_EVT_ARG_PD pd, const MR_PD_INFO& info) {
    u32 port = NO_PORT;
    GetConnectedPortForAdisk(walk.cid, pd.deviceId, &info, &port, nullptr, *walk.reading);
    OwnedSet enclosure;
    // A connector out of range leaves the result empty, which PublishNamedDisk reports as
    // SS_STATUS_NOT_FOUND. The search uses the pair's primary, where the disk is filed as well:
    // for a disk on secondary 1 of the pair 0 and 1, connector 0 is searched.
    if (port < MAX_CONNECTORS) {
        GetEnclosureObjectByIdAndPort(&enclosure, walk.cid, pd.enclIndex, walk.PrimaryOf(port));
    }
    return enclosure;
}

u32 PublishNamedDisk(const DeviceWalk& walk, MR_EVT_ARG_PD pd, u16 deviceId) {
    MR_PD_INFO info;
    if (GetPDInfo(deviceId, walk.cid, &info) != 0) return SS_EVENT_COMMAND_FAILED;

    // A disk outside any enclosure goes on with a null parent and is filed under its channel; a
    // missing parent is an error only for an enclosed disk.
    const bool enclosed = pd.enclIndex != MR_ENCL_NONE;
    const OwnedSet enclosure = enclosed ? StoredEnclosureOf(walk, pd, info) : nullptr;
    if (enclosed && !enclosure) {
        DebugPrint("SASMOK:pdDiscoverSingle: no enclosure for device %u", deviceId);
        return SS_STATUS_NOT_FOUND;
    }
    const OwnedSet disk = setArrayDiskProperties(walk, pd);
    // A disk that has gone since the event leaves nothing to publish, which is no error.
    if (!ReadDisk(walk, disk.get(), info, enclosure.get())) return SS_STATUS_SUCCESS;
    if (enclosed) MoveToPrimaryConnector(walk, disk.get());
    StoreDisk(walk, disk.get(), enclosure.get());
    return SS_STATUS_SUCCESS;
}

}  // namespace

u32 pdDiscoverAll(u32 controllerID) {
    WalkReading reading(controllerID);
    return pdDiscoverAll(controllerID, reading);
}

u32 pdDiscoverAll(u32 controllerID, WalkReading& reading) {
    const std::lock_guard lock(cache->discoveryMutex);
    return LogExit("pdDiscoverAll", WalkAll(controllerID, reading));
}

u32 pdDiscoverSingle(u32 globalControllerNum, u32 cId, MR_EVT_ARG_PD pd, u16 deviceId,
                     u8 scsiDevType) {
    // Tested ahead of the lock, so events that need no work do not wait for a running walk.
    if (pd.enclIndex == pd.deviceId || scsiDevType != SCSI_DEVICE_DISK) return SS_STATUS_SUCCESS;
    const std::lock_guard lock(cache->discoveryMutex);
    WalkReading reading(cId);
    DeviceWalk walk;
    if (const u32 status = walk.Begin(cId, reading)) return LogExit(__func__, status);
    // These models are rediscovered as a whole, by global controller number, and the named disk
    // gets no treatment of its own.
    if (MODELS_DISK_HOTPLUG_FULL_REDISCOVERY.Contains(walk.model)) {
        sasDiscover(globalControllerNum);
        return SS_STATUS_SUCCESS;
    }
    return LogExit(__func__, PublishNamedDisk(walk, pd, deviceId));
}

}  // namespace sasmok
