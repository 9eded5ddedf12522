// Finding the plug-in's objects in the host's store, of which it keeps no copy of its own.
//
// A lookup hands out a clone of the first match in store order. It returns SS_STATUS_NOT_FOUND when
// there is none and SS_STATUS_FAILED when the controller is not stored, and then leaves its output
// alone; the exceptions are noted. Any thread may call them.
#pragma once

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/host/codes.h"
#include "sasmok/core/store.h"

namespace sasmok {

// Controllers. One that is not stored is SS_STATUS_NOT_FOUND here.
//
// GetControllerObject takes the id from `object` when one is given, and empties `controller` when
// it finds nothing. It and GetGlobalControllerNumber pass on the status of a failed listing.
u32 GetControllerObject(const SDOConfig* object, u32 ctrlId, OwnedSet* controller);
u32 GetCtrlObject(u32 ctrlId, OwnedSet* controller);
u32 GetGlobalControllerNumber(u32 ctrlId, u32* number);

// Empty when the controller is not stored.
OwnedSet FindController(u32 ctrlId);

// 0, which is no model, when the set is missing or names none.
u32 ModelOf(const SDOConfig* object);

// Disks and tapes.
u32 GetAdiskObject(u32 ctrlId, u32 deviceId, OwnedSet* disk);
u32 GetAdiskObjectFromSASAddr(u32 ctrlId, std::string_view sasAddress, OwnedSet* disk);
u32 GetTapeDriveObjectBySlot(u32 ctrlId, u32 slot, OwnedSet* tape);

// A controller's stored disks, listed once for the look-ups of one disk reading, between which
// nothing is stored. Each answers as the function of the same name above.
class StoredDisks {
  public:
    explicit StoredDisks(u32 ctrlId);

    u32 GetAdiskObject(u32 deviceId, OwnedSet* disk) const;
    u32 GetAdiskObjectFromSASAddr(std::string_view sasAddress, OwnedSet* disk) const;

  private:
    u32 ctrlId_;
    std::unique_ptr<const StoreList> disks_;  // NULL when the controller is not stored
};

// These copy the device's keys and key list. A controller without any such device is
// SS_STATUS_FAILED.
u32 GetNexusForAdisk(SDOConfig* destination, u32 ctrlId, u32 deviceId);
u32 GetNexusForTapeDrive(SDOConfig* destination, u32 ctrlId, u32 slot);

// Enclosures. A disk that lacks one of its enclosure's keys is SS_STATUS_FAILED.
u32 GetAssociatedEnclosureObject(const SDOConfig* disk, OwnedSet* enclosure);

// For these two, finding nothing is a success: test `enclosure`. The first searches the whole
// store when the controller is not stored.
u32 GetEnclosureObjectByIdAndPort(OwnedSet* enclosure, u32 ctrlId, u32 deviceId, u32 port);
u32 GetEnclosureObjectByIndexAndId(OwnedSet* enclosure, u32 ctrlId, u16 index, u16 deviceId);

// The enclosure id itself, or one of the two statuses.
u32 GetEnclosureIDfromEnclosureDevID(u32 ctrlId, u16 deviceId);

// A controller's first four connectors; always 0. Places beyond `chCount` are left alone.
using ChannelObjects = std::array<OwnedSet, 4>;
u32 GetChannelByControllerId(ChannelObjects* channelObjs, u32 cid, u32* chCount = nullptr);

// All of a controller's virtual disks, span children included. Having none is a success.
u32 GetVDList(u32 ctrlId, std::vector<OwnedSet>* list);

// Sets that name an object to the store: type, keys and key list.
OwnedSet ControllerKeys(u32 globalControllerNumber);
OwnedSet VirtualDiskKeys(u32 globalControllerNumber, u32 driveNumber);

// Removes a property that `object` carries from its stored counterpart; the store's status.
u32 removePropertyFromRAL(const SDOConfig* object, PropertyId propertyId);

}  // namespace sasmok
