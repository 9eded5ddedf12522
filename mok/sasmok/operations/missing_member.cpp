/*
 * Puts a new disk into the row of an array that a missing member left vacant. The host names the
 * old disk by its address, while the firmware wants an array and an index, so the address is
 * parsed, its enclosure is translated through the store, and the result is matched against the
 * rows of the virtual disk's arrays. The store gives up the old disk's object only after the
 * firmware has accepted the replacement. The entry point then posts one outcome, with a copy of
 * the new disk if it succeeded.
 */
#include "sasmok/operations/missing_member.h"

#include <charconv>

#include "sasmok/core/common_requests.h"
#include "sasmok/core/outcome.h"
#include "sasmok/core/replies.h"
#include "sasmok/core/slots.h"
#include "sasmok/core/store.h"
#include "sasmok/core/targets.h"
#include "sasmok/core/text_forms.h"

namespace sasmok {
namespace {

// As the host knows it.
struct Address {
    u32 channel = 0;
    u32 enclosureId = 0;
    u32 slot = 0;
    // Set when the address has no enclosure part; enclosureId then means nothing and must not be
    // used as a key.
    bool direct = false;
};

// As the firmware knows it.
struct Row {
    u16 arrayRef;
    // The position within the array's members, counted from 0.
    u16 index;
};

u32 Fail(const char* what) {
    DebugPrint("SASMOK:sasSetReplacementDrive: exit, %s", what);
    return SS_STATUS_FAILED;
}

// The answer goes to the log alone, as callers get the same general status whatever it was.
u32 Fail(const char* what, u32 answer) {
    DebugPrint("SASMOK:sasSetReplacementDrive: exit, %s, CallStorelib returns %u", what, answer);
    return SS_STATUS_FAILED;
}

// The whole text must be one number that fits 32 bits. An empty text, "3a", "-1" and "4294967296"
// are all refused.
bool IsNumber(std::string_view text) {
    u32 number = 0;
    const auto [end, error] = std::from_chars(text.begin(), text.end(), number);
    return error == std::errc() && end == text.end();
}

// Checks the part before the first colon, then calls itself on the rest: "0:1:5" is tested as "0",
// "1" and "5". A trailing colon leaves an empty last part, which fails.
bool HoldsOnlyNumbers(std::string_view text) {
    const size_t colon = text.find(':');
    return IsNumber(text.substr(0, colon)) &&
           (colon == std::string_view::npos || HoldsOnlyNumbers(text.substr(colon + 1)));
}

// parseNexus takes a word for 0 and cuts a large number, and either is some other disk's address.
std::optional<Address> ParseAddress(const char* text) {
    Address address;
    // The null test has to come first, since both the parser and the conversion to a string_view
    // would otherwise be given the null pointer.
    const bool sound = text &&
                       parseNexus(text, &address.channel, &address.enclosureId, &address.slot,
                                  &address.direct) == NEXUS_PARSED &&
                       HoldsOnlyNumbers(text);
    return sound ? std::optional(address) : std::nullopt;
}

// The controller number is copied from the virtual disk, because the address itself does not tell
// which controller it belongs to.
OwnedSet KeysAt(const Address& address, u32 type, const SDOConfig* virtualDisk) {
    OwnedSet keys = NewSet({{SSPROP_OBJECT_TYPE_U32, type}, {SSPROP_CHANNEL_U32, address.channel}});
    Copy(virtualDisk, keys.get(), SSPROP_GLOBAL_CONTROLLERNUM_U32);
    if (!address.direct) PutU32(keys.get(), SSPROP_ENCLOSUREID_U32, address.enclosureId);
    return keys;
}

// The result is what an array's rows hold in encl.pd, so a directly attached disk gets the
// firmware's mark for no enclosure and needs no lookup.
std::optional<u32> EnclosureDeviceId(const Address& address, const SDOConfig* virtualDisk) {
    if (address.direct) return MR_ENCL_NONE;
    const OwnedSet keys = KeysAt(address, SS_OBJ_ENCLOSURE, virtualDisk);
    PutKeyList(keys.get(), ENCLOSURE_KEYS);
    return FindU32(Retrieve(keys.get()).get(), SSPROP_DEVICEID_U32);
}

// The address alone does not make a row vacant: its state must match too, so a row in another
// state at the same place is passed over. If the fourth member fits, the index is 3.
std::optional<u16> VacantRowOf(const MR_ARRAY& array, u32 enclosure, u32 slot) {
    const std::span<const MR_ARRAY_MEMBER> members = Members(array);
    const auto vacant = std::ranges::find_if(members, [&](const MR_ARRAY_MEMBER& member) {
        return member.encl.pd == enclosure && member.encl.slot == slot &&
               member.fwState == MR_PD_STATE_UNCONFIGURED_GOOD;
    });
    if (vacant == members.end()) return std::nullopt;
    return static_cast<u16>(vacant - members.begin());
}

std::optional<Row> FindVacantRow(const MR_LD_CONFIG& drive, std::span<const MR_ARRAY> arrays,
                                 u32 enclosure, u32 slot) {
    for (const MR_SPAN& span : Spans(drive)) {
        for (const MR_ARRAY& array : arrays) {
            // Arrays that the drive has no span on are skipped, so a vacant row of some other
            // virtual disk is not filled by mistake.
            if (array.arrayRef != span.arrayRef) continue;
            if (const std::optional<u16> index = VacantRowOf(array, enclosure, slot)) {
                return Row{array.arrayRef, *index};
            }
        }
    }
    return std::nullopt;
}

// Everything is read and matched before the one request that changes the configuration, so an
// early return leaves the arrays as they were. Any answer other than 0 from a read ends the
// attempt.
u32 FillRow(DriveTarget drive, u16 newDeviceId, const Address& old, const SDOConfig* virtualDisk) {
    MR_LD_INFO info;
    if (const u32 answer = GetLDInfo(drive.ctrlId, drive.targetId, &info)) {
        return Fail("cannot read the virtual disk", answer);
    }
    u32 seqNum = 0;
    if (const u32 answer = GetPDSequenceNumber(newDeviceId, drive.ctrlId, &seqNum)) {
        return Fail("cannot read the new disk", answer);
    }
    Reply<MR_CONFIG_DATA> config;
    if (const u32 answer = ReadConfig(drive.ctrlId, &config)) {
        return Fail("cannot read the configuration", answer);
    }
    const std::optional<u32> enclosure = EnclosureDeviceId(old, virtualDisk);
    if (!enclosure) return Fail("the old disk's enclosure is not in the store");
    const std::optional<Row> row =
        FindVacantRow(info.ldConfig, Arrays(config), *enclosure, old.slot);
    if (!row) return Fail("no member is missing at that address");

    // The device id names the disk that moves in, and the array reference with the index names the
    // row it takes.
    const u32 answer = Request(drive.ctrlId, SL_REPLACE_MISSING_PD)
                           .ForDisk(newDeviceId, static_cast<u16>(seqNum))
                           .WithParameters(row->arrayRef, row->index)
                           .Send();
    return answer == MFI_STAT_OK ? SS_STATUS_SUCCESS : Fail("the replacement is refused", answer);
}

void RemoveFromStore(const Address& old, const SDOConfig* virtualDisk) {
    const OwnedSet keys = KeysAt(old, SS_OBJ_ARRAY_DISK, virtualDisk);
    Copy(virtualDisk, keys.get(), SSPROP_OWNER_PLUGIN_U32);
    PutU32(keys.get(), SSPROP_SLOT_U32, old.slot);
    // The list follows the same flag by which KeysAt puts in or leaves out the enclosure id, so
    // the two choices must stay in step.
    PutKeyList(keys.get(),
               old.direct ? std::span<const u32>(DIRECT_DEVICE_KEYS) : ENCLOSED_DISK_KEYS);
    const OwnedSet disk = Retrieve(keys.get());
    // An object that is already gone is just logged as not found.
    const u32 status = disk ? DeleteWithChildren(disk.get()) : SS_STATUS_NOT_FOUND;
    DebugPrint("SASMOK:sasSetReplacementDrive: removing the old disk's object returns %u", status);
}

u32 Replace(const SDOConfig* virtualDisk, const SDOConfig* newDisk, const char* oldNexus) {
    const std::optional<DriveTarget> drive = DriveTargetOf(virtualDisk, SSPROP_DEVICEID_U32);
    if (!drive) return Fail("the virtual disk is not named");
    // The virtual disk decides the controller, and the new disk has to be found on it.
    const std::optional<u16> newDeviceId = DeviceIdOn(drive->ctrlId, newDisk);
    if (!newDeviceId) return Fail("the new disk is not named, or is on another controller");
    const std::optional<Address> old = ParseAddress(oldNexus);
    if (!old) return Fail("the old disk's nexus is no address");

    if (const u32 status = FillRow(*drive, *newDeviceId, *old, virtualDisk)) return status;
    // The firmware has taken the new disk by now, so the status of this cleanup is logged and not
    // returned.
    Contained("sasSetReplacementDrive", [&] { RemoveFromStore(*old, virtualDisk); });
    return SS_STATUS_SUCCESS;
}

}  // namespace

u32 sasSetReplacementDrive(_mokmulti* in) {
    const SDOConfig* newDisk = SetIn(in->param1);
    const u32 status = ContainedStatus(__func__, [&] {
        return Replace(SetIn(in->param0), newDisk, static_cast<const char*>(in->param2));
    });
    OwnedSet object = status == SS_STATUS_SUCCESS ? TryClone(newDisk) : nullptr;
    // Success and failure are posted under the same event, and the status tells them apart. The
    // object is null after a failure.
    return PostOutcome(__func__, SS_ALERT_ARRAY_DISK_REPLACED_MISSING, status, std::move(object),
                       in);
}

}  // namespace sasmok
