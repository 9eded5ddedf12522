/*
 * Finds controllers, disks, tapes, enclosures, channels and virtual disks in the host's store, by
 * the numbers that the firmware or a command uses. Most lookups first find the controller, list
 * the objects below it as a StoreList, pick one with Search and give the caller a clone. A match
 * points into its list and dies with it, so it must be cloned or read before the list goes out of
 * scope. Clones made with Clone throw when memory runs out, so callers need Contained somewhere
 * above them.
 */
#include <algorithm>

#include "platform/storelib/library.h"
#include "sasmok/core/log.h"
#include "sasmok/core/sasutil.h"

namespace sasmok {
namespace {

// Only this many leading characters of a SAS address count: two that differ from the 129th
// character on are taken as equal.
constexpr size_t kSasAddressCompared = 128;
constexpr u32 kHighestEnclosurePort = 4;

using Wanted = std::initializer_list<U32Property>;

// An object that lacks one of the properties does not match.
bool Matches(const SDOConfig* object, Wanted wanted) {
    // A missing property is an empty optional, which equals no number, not even 0. An empty
    // `wanted` matches every object.
    return std::ranges::all_of(wanted, [object](const U32Property& property) {
        return FindU32(object, property.id) == property.value;
    });
}

// The controller number alone is not enough, since the store can also hold objects that IsOurs
// rejects.
bool IsOursOn(const SDOConfig* object, u32 ctrlId) {
    return IsOurs(object) && FindU32(object, SSPROP_CONTROLLERNUM_U32) == ctrlId;
}

// The first of `objects` that has the wanted values and passes `test`. It dies with the list.
const SDOConfig* Search(const StoreList& objects, Wanted wanted, auto&& test) {
    for (const SDOConfig* object : objects) {
        if (Matches(object, wanted) && test(object)) return object;
    }
    return nullptr;
}

const SDOConfig* Search(const StoreList& objects, Wanted wanted) {
    return Search(objects, wanted, [](const SDOConfig*) { return true; });
}

const SDOConfig* SearchOurs(const StoreList& objects, u32 ctrlId, Wanted wanted = {}) {
    return Search(objects, wanted,
                  [=](const SDOConfig* object) { return IsOursOn(object, ctrlId); });
}

// Without a match, `result` keeps what it held. Clone throws when memory runs out, so
// SS_STATUS_SUCCESS always comes with a set.
u32 HandOut(const SDOConfig* match, OwnedSet* result) {
    if (!match) return SS_STATUS_NOT_FOUND;
    *result = Clone(match);
    return SS_STATUS_SUCCESS;
}

// Adds the keys of one device to `destination` instead of handing out a clone. An unknown
// controller or an empty device list is SS_STATUS_FAILED; SS_STATUS_NOT_FOUND means that there
// were devices, but none of ours with the wanted value.
u32 GetDeviceKeys(SDOConfig* destination, u32 ctrlId, u32 type, U32Property wanted) {
    const OwnedSet controller = FindController(ctrlId);
    if (!controller) return SS_STATUS_FAILED;
    const StoreList devices(controller.get(), type);
    if (devices.empty()) return SS_STATUS_FAILED;
    const SDOConfig* device = SearchOurs(devices, ctrlId, {wanted});
    if (!device) return SS_STATUS_NOT_FOUND;
    return CopyKeys(device, destination) ? SS_STATUS_SUCCESS : SS_STATUS_FAILED;
}

// GetAssociatedEnclosureObject relies on this check before it uses ValueOf, which turns a missing
// key into 0 and could then match an enclosure numbered 0. The first missing key ends the check
// and is the one logged.
bool HasEnclosureKeys(const SDOConfig* disk) {
    constexpr std::pair<PropertyId, const char*> complaints[] = {
        {SSPROP_ENCLOSUREID_U32, "Array disk not in an enclosure"},
        {SSPROP_CHANNEL_U32, "Array disk has no PORT - Bad object"},
        {SSPROP_GLOBAL_CONTROLLERNUM_U32, "Array disk has no controller Id - Bad object"},
    };
    for (const auto& [key, complaint] : complaints) {
        if (FindU32(disk, key)) continue;
        DebugPrint("SASMOK:GetAssociatedEnclosureObject: exit - %s", complaint);
        return false;
    }
    return true;
}

U32Property ValueOf(const SDOConfig* object, PropertyId id) { return {id, U32OrZero(object, id)}; }

// Enclosures may belong to the enclosure provider as well, so a test with IsOurs alone would miss
// those.
bool IsOursOrProviders(const SDOConfig* enclosure) {
    return IsOurs(enclosure) ||
           FindU32(enclosure, SSPROP_OWNER_PLUGIN_U32) == SS_OWNER_ENCLOSURE_PROVIDER;
}

}  // namespace

// The number stored in `object` wins; `ctrlId` counts only when `object` is NULL. An object
// without a number is not found, even if `ctrlId` is valid. TryClone does not throw, so running
// out of memory also ends as SS_STATUS_NOT_FOUND, with `controller` empty.
u32 GetControllerObject(const SDOConfig* object, u32 ctrlId, OwnedSet* controller) {
    const std::optional<u32> id = object ? FindU32(object, SSPROP_CONTROLLERNUM_U32) : ctrlId;
    if (!id) return SS_STATUS_NOT_FOUND;
    const StoreList controllers(nullptr, SS_OBJ_CONTROLLER);
    if (controllers.status() != SS_STATUS_SUCCESS) return controllers.status();
    *controller = TryClone(SearchOurs(controllers, *id));
    return *controller ? SS_STATUS_SUCCESS : SS_STATUS_NOT_FOUND;
}

// Unlike GetControllerObject, this leaves `controller` alone when nothing matches, and throws if
// the clone fails.
u32 GetCtrlObject(u32 ctrlId, OwnedSet* controller) {
    if (!controller) return SS_STATUS_FAILED;
    const StoreList controllers(nullptr, SS_OBJ_CONTROLLER);
    return HandOut(SearchOurs(controllers, ctrlId), controller);
}

u32 GetGlobalControllerNumber(u32 ctrlId, u32* number) {
    const StoreList controllers(nullptr, SS_OBJ_CONTROLLER);
    if (controllers.status() != SS_STATUS_SUCCESS) return controllers.status();
    // With no match, Search gives NULL, for which FindU32 finds nothing. An unknown controller and
    // one without a global number therefore both end as SS_STATUS_NOT_FOUND.
    const std::optional<u32> found =
        FindU32(SearchOurs(controllers, ctrlId), SSPROP_GLOBAL_CONTROLLERNUM_U32);
    if (!found) return SS_STATUS_NOT_FOUND;
    *number = *found;
    return SS_STATUS_SUCCESS;
}

// The status is dropped: an empty result stands for every kind of failure.
OwnedSet FindController(u32 ctrlId) {
    OwnedSet controller;
    GetControllerObject(nullptr, ctrlId, &controller);
    return controller;
}

// Reads the disk list once for any number of lookups. `disks_` stays empty when the controller is
// not found, and each lookup then gives SS_STATUS_FAILED.
StoredDisks::StoredDisks(u32 ctrlId) : ctrlId_(ctrlId) {
    const OwnedSet controller = FindController(ctrlId);
    if (controller) disks_ = std::make_unique<const StoreList>(controller.get(), SS_OBJ_ARRAY_DISK);
}

u32 StoredDisks::GetAdiskObject(u32 deviceId, OwnedSet* disk) const {
    if (!disks_ || !disk) return SS_STATUS_FAILED;
    return HandOut(SearchOurs(*disks_, ctrlId_, {{SSPROP_DEVICEID_U32, deviceId}}), disk);
}

u32 StoredDisks::GetAdiskObjectFromSASAddr(std::string_view sasAddress, OwnedSet* disk) const {
    if (!disks_) return SS_STATUS_FAILED;
    const SDOConfig* match = Search(*disks_, {}, [&](const SDOConfig* candidate) {
        const std::optional<std::string> address = FindString(candidate, SSPROP_SAS_ADDRESS_STRING);
        return IsOursOn(candidate, ctrlId_) && address &&
               address->substr(0, kSasAddressCompared) == sasAddress.substr(0, kSasAddressCompared);
    });
    // TryClone gives NULL both for no match and for no memory, so the missing match is dealt with
    // first to keep the two statuses apart.
    if (!match) return SS_STATUS_NOT_FOUND;
    *disk = TryClone(match);
    return *disk ? SS_STATUS_SUCCESS : SS_STATUS_FAILED;
}

// Each call reads the controller and its disks from the store again; for several disks of one
// controller, keep a StoredDisks instead.
u32 GetAdiskObject(u32 ctrlId, u32 deviceId, OwnedSet* disk) {
    return StoredDisks(ctrlId).GetAdiskObject(deviceId, disk);
}

u32 GetAdiskObjectFromSASAddr(u32 ctrlId, std::string_view sasAddress, OwnedSet* disk) {
    return StoredDisks(ctrlId).GetAdiskObjectFromSASAddr(sasAddress, disk);
}

u32 GetTapeDriveObjectBySlot(u32 ctrlId, u32 slot, OwnedSet* tape) {
    const OwnedSet controller = FindController(ctrlId);
    if (!controller || !tape) return SS_STATUS_FAILED;
    // Tapes exist only behind the other four libraries.
    if (LibraryOf(ctrlId) == Library::Storelib) return SS_STATUS_NOT_FOUND;
    const StoreList tapes(controller.get(), SS_OBJ_TAPE);
    return HandOut(SearchOurs(tapes, ctrlId, {{SSPROP_SLOT_U32, slot}}), tape);
}

u32 GetNexusForAdisk(SDOConfig* destination, u32 ctrlId, u32 deviceId) {
    return GetDeviceKeys(destination, ctrlId, SS_OBJ_ARRAY_DISK, {SSPROP_DEVICEID_U32, deviceId});
}

u32 GetNexusForTapeDrive(SDOConfig* destination, u32 ctrlId, u32 slot) {
    return GetDeviceKeys(destination, ctrlId, SS_OBJ_TAPE, {SSPROP_SLOT_U32, slot});
}

u32 GetAssociatedEnclosureObject(const SDOConfig* disk, OwnedSet* enclosure) {
    OwnedSet controller;
    // The 0 is not used as a controller number, because `disk` is not NULL by then and its own
    // number is taken.
    if (!disk || !enclosure || GetControllerObject(disk, 0, &controller) != SS_STATUS_SUCCESS ||
        !HasEnclosureKeys(disk)) {
        return SS_STATUS_FAILED;
    }
    const StoreList enclosures(controller.get(), SS_OBJ_ENCLOSURE);
    // The array behind an initializer_list lives only as long as the variable it initialises, so a
    // Wanted must not be returned or kept.
    const Wanted keys = {ValueOf(disk, SSPROP_GLOBAL_CONTROLLERNUM_U32),
                         ValueOf(disk, SSPROP_CHANNEL_U32), ValueOf(disk, SSPROP_ENCLOSUREID_U32)};
    return HandOut(Search(enclosures, keys, IsOursOrProviders), enclosure);
}

u32 GetEnclosureObjectByIdAndPort(OwnedSet* enclosure, u32 ctrlId, u32 deviceId, u32 port) {
    // Ports 0 to 4 are looked up. For a higher one the call succeeds at once and leaves
    // `enclosure` as it was.
    if (port > kHighestEnclosurePort) return SS_STATUS_SUCCESS;
    const StoreList enclosures(FindController(ctrlId).get(), SS_OBJ_ENCLOSURE);
    const Wanted wanted = {{SSPROP_DEVICEID_U32, deviceId}, {SSPROP_CHANNEL_U32, port}};
    // The status of HandOut is not passed on. A caller learns from `enclosure`, not from the
    // result, whether there was a match, and should pass it in empty.
    HandOut(Search(enclosures, wanted), enclosure);
    return SS_STATUS_SUCCESS;
}

u32 GetEnclosureObjectByIndexAndId(OwnedSet* enclosure, u32 ctrlId, u16 index, u16 deviceId) {
    const OwnedSet controller = FindController(ctrlId);
    if (!controller) return SS_STATUS_FAILED;
    const StoreList enclosures(nullptr, SS_OBJ_ENCLOSURE);
    // Every controller numbers its own enclosures, so index and id alone could name another's.
    const Wanted wanted = {ValueOf(controller.get(), SSPROP_GLOBAL_CONTROLLERNUM_U32),
                           {SSPROP_ENCLOSURE_INDEX_U32, index},
                           {SSPROP_DEVICEID_U32, deviceId}};
    HandOut(Search(enclosures, wanted), enclosure);
    return SS_STATUS_SUCCESS;
}

u32 GetEnclosureIDfromEnclosureDevID(u32 ctrlId, u16 deviceId) {
    const OwnedSet controller = FindController(ctrlId);
    if (!controller) return SS_STATUS_FAILED;
    const StoreList enclosures(controller.get(), SS_OBJ_ENCLOSURE);
    const auto idOf = [](const SDOConfig* object) {
        return FindU32(object, SSPROP_ENCLOSUREID_U32);
    };
    // `idOf` also serves as the test: an enclosure without an id is passed over, while one with id
    // 0 counts, since the optional holds a value. The result is the id itself, or a status in its
    // place.
    return idOf(Search(enclosures, {{SSPROP_DEVICEID_U32, deviceId}}, idOf))
        .value_or(SS_STATUS_NOT_FOUND);
}

u32 GetChannelByControllerId(ChannelObjects* channelObjs, u32 cid, u32* chCount) {
    u32 count = 0;
    for (const SDOConfig* channel : StoreList(nullptr, SS_OBJ_CHANNEL)) {
        // Stops when the array is full, so further channels are neither stored nor counted.
        // Entries from `count` on keep what they held.
        if (count == channelObjs->size()) break;
        if (IsOursOn(channel, cid)) (*channelObjs)[count++] = Clone(channel);
    }
    if (chCount) *chCount = count;
    return SS_STATUS_SUCCESS;
}

u32 GetVDList(u32 ctrlId, std::vector<OwnedSet>* list) {
    const OwnedSet controller = FindController(ctrlId);
    if (!controller) return SS_STATUS_FAILED;
    // Cleared only once the controller is known; after SS_STATUS_FAILED the list still has its old
    // contents.
    list->clear();
    for (const SDOConfig* drive : StoreList(controller.get(), SS_OBJ_VIRTUAL_DISK)) {
        list->push_back(Clone(drive));
    }
    return SS_STATUS_SUCCESS;
}

}  // namespace sasmok
