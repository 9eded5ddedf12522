/*
 * Turns state changes of physical and virtual disks into at most two alerts each, by looking up
 * the pair of old and new state in constant tables. For a physical disk, a row can also ask for
 * work on the stored data, and its placeholder alerts are replaced according to the kind of spare
 * that the disk was. The lookups change nothing themselves; the translators check the event first,
 * and the one for physical disks carries out the side effects before it hands back the alerts. A
 * pair without a row is a success with no alerts.
 */
#include "sasmok/events/state_tables.h"

#include <algorithm>

#include "platform/host/codes.h"
#include "platform/host/disk_masks.h"
#include "platform/storelib/physical_disk.h"
#include "sasmok/core/log.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/core/state_word.h"
#include "sasmok/properties/virtual_disk.h"

namespace sasmok {
namespace {

// Stand for the alert of the disk's kind of spare, and for none when it was no spare.
constexpr u32 SPARE_FAILED = 1;
// Resolve tests for these two values before it lets an alert through, so no real alert in the disk
// table may have the value 1 or 2.
constexpr u32 SPARE_UNASSIGNED = 2;

// Bits, combined in DiskRow::also: the row from UG to HS carries 0x4 | 0x1 = 0x5.
enum Also : u8 {
    NOTHING = 0,
    REMOVE_MIRROR_ID = 0x1,
    REFRESH_MIRRORS = 0x2,
    CONFIG_CHANGE = 0x4,
};

struct DiskRow {
    u32 prevState;
    u32 newState;
    // In the order of sending. Entries left out of a row are 0, which Append drops.
    std::array<u32, 2> alerts;
    u8 also = NOTHING;
};

constexpr u32 UG = MR_PD_STATE_UNCONFIGURED_GOOD;
constexpr u32 UB = MR_PD_STATE_UNCONFIGURED_BAD;
constexpr u32 HS = MR_PD_STATE_HOT_SPARE;
constexpr u32 OFFLINE = MR_PD_STATE_OFFLINE;
constexpr u32 FAILED = MR_PD_STATE_FAILED;
constexpr u32 REBUILD = MR_PD_STATE_REBUILD;
constexpr u32 ONLINE = MR_PD_STATE_ONLINE;
constexpr u32 COPYBACK = MR_PD_STATE_COPYBACK;

constexpr u32 DISK_FAILED = SS_ALERT_ARRAY_DISK_FAILED;
constexpr u32 DISK_OFFLINE = SS_ALERT_ARRAY_DISK_OFFLINE;
constexpr u32 DISK_ONLINE = SS_ALERT_ARRAY_DISK_ONLINE;
constexpr u32 RESTORED = SS_ALERT_STATE_RESTORED;

// clang-format off
constexpr DiskRow kDiskRows[] = {
    {UG, UB, {DISK_FAILED}},
    {UG, FAILED, {DISK_FAILED}},
    {UG, HS, {}, CONFIG_CHANGE | REMOVE_MIRROR_ID},
    {UG, OFFLINE, {DISK_OFFLINE}},
    {UG, ONLINE, {DISK_ONLINE}},
    {UB, UG, {RESTORED}},
    {UB, FAILED, {DISK_FAILED}},
    {HS, UB, {DISK_FAILED, SPARE_FAILED}},
    {HS, FAILED, {DISK_FAILED, SPARE_FAILED}},
    {HS, OFFLINE, {SPARE_UNASSIGNED, DISK_OFFLINE}},
    {HS, REBUILD, {SPARE_UNASSIGNED}},
    {HS, COPYBACK, {SPARE_UNASSIGNED}},
    {OFFLINE, UG, {RESTORED}, REMOVE_MIRROR_ID},
    {OFFLINE, UB, {DISK_FAILED, SPARE_FAILED}},
    {OFFLINE, FAILED, {DISK_FAILED, SPARE_FAILED}},
    {OFFLINE, REBUILD, {RESTORED}},
    {OFFLINE, ONLINE, {DISK_ONLINE}},
    {FAILED, UG, {RESTORED}},
    {FAILED, REBUILD, {RESTORED}},
    {FAILED, OFFLINE, {RESTORED, DISK_OFFLINE}},
    {FAILED, ONLINE, {RESTORED, DISK_ONLINE}},
    {REBUILD, OFFLINE, {DISK_OFFLINE}},
    {REBUILD, UB, {DISK_FAILED}},
    {REBUILD, FAILED, {DISK_FAILED}},
    {REBUILD, ONLINE, {DISK_ONLINE}, REFRESH_MIRRORS},
    {COPYBACK, OFFLINE, {DISK_OFFLINE}},
    {COPYBACK, UB, {DISK_FAILED}},
    {COPYBACK, FAILED, {DISK_FAILED}},
    {COPYBACK, ONLINE, {DISK_ONLINE}, REFRESH_MIRRORS},
    {ONLINE, UB, {DISK_FAILED}, REMOVE_MIRROR_ID},
    {ONLINE, FAILED, {DISK_FAILED}, REMOVE_MIRROR_ID},
    {ONLINE, UG, {}, REMOVE_MIRROR_ID},
    {ONLINE, OFFLINE, {DISK_OFFLINE}},
};
// clang-format on

struct DriveRow {
    u32 prevState;
    u32 newState;
    std::array<u32, 2> alerts;
};

constexpr u32 LD_OFFLINE = MR_LD_STATE_OFFLINE;
constexpr u32 LD_PARTIAL = MR_LD_STATE_PARTIALLY_DEGRADED;
constexpr u32 LD_DEGRADED = MR_LD_STATE_DEGRADED;
constexpr u32 LD_OPTIMAL = MR_LD_STATE_OPTIMAL;

constexpr u32 VD_PARTIAL = SS_ALERT_VIRTUAL_DISK_PARTIALLY_DEGRADED;
constexpr u32 VD_DEGRADED = SS_ALERT_VIRTUAL_DISK_DEGRADED;
constexpr u32 VD_FAILED = SS_ALERT_VIRTUAL_DISK_FAILED;
constexpr u32 VD_LOST = SS_ALERT_VIRTUAL_DISK_REDUNDANCY_LOST;
constexpr u32 VD_RESTORED = SS_ALERT_VIRTUAL_DISK_REDUNDANCY_RESTORED;

// Covers all twelve changes between the four states, so only an unchanged state or one outside
// these four finds no row. The redundancy-lost alert comes on entering degraded from optimal or
// partially degraded, not from offline.
constexpr DriveRow kDriveRows[] = {
    {LD_OFFLINE, LD_PARTIAL, {VD_PARTIAL}},
    {LD_OFFLINE, LD_DEGRADED, {VD_DEGRADED}},
    {LD_OFFLINE, LD_OPTIMAL, {RESTORED}},
    {LD_PARTIAL, LD_OFFLINE, {VD_FAILED}},
    {LD_PARTIAL, LD_DEGRADED, {VD_LOST, VD_DEGRADED}},
    {LD_PARTIAL, LD_OPTIMAL, {RESTORED, VD_RESTORED}},
    {LD_DEGRADED, LD_OFFLINE, {VD_FAILED}},
    {LD_DEGRADED, LD_PARTIAL, {VD_PARTIAL}},
    {LD_DEGRADED, LD_OPTIMAL, {RESTORED, VD_RESTORED}},
    {LD_OPTIMAL, LD_OFFLINE, {VD_FAILED}},
    {LD_OPTIMAL, LD_PARTIAL, {VD_PARTIAL}},
    {LD_OPTIMAL, LD_DEGRADED, {VD_LOST, VD_DEGRADED}},
};

// The result points into the table, or is nullptr when no row matches. The first match wins, so a
// second row for the same pair would have no effect.
template <class Row, size_t N>
const Row* FindRow(const Row (&rows)[N], u32 prevState, u32 newState) {
    const Row* row = std::ranges::find_if(rows, [&](const Row& candidate) {
        return candidate.prevState == prevState && candidate.newState == newState;
    });
    return row == std::end(rows) ? nullptr : row;
}

// 0 when the disk was no spare, so that the alert is left out.
u32 Resolve(u32 alert, SpareKind spare) {
    // Both arrays are indexed by the value of SpareKind, so their entries must stay in the order
    // of that enum.
    constexpr u32 failed[] = {0, SS_ALERT_DEDICATED_HOT_SPARE_FAILED,
                              SS_ALERT_GLOBAL_HOT_SPARE_FAILED};
    constexpr u32 unassigned[] = {0, SS_ALERT_DEDICATED_HOT_SPARE_UNASSIGNED,
                                  SS_ALERT_GLOBAL_HOT_SPARE_UNASSIGNED};
    if (alert == SPARE_FAILED) return failed[static_cast<u8>(spare)];
    if (alert == SPARE_UNASSIGNED) return unassigned[static_cast<u8>(spare)];
    return alert;
}

void Append(StateAlerts* list, u32 alert) {
    // A 0 takes no place in the list: when a disk that was no spare goes from OFFLINE to FAILED,
    // SPARE_FAILED resolves to 0 and the count stays at 1.
    if (alert != 0 && list->count < list->alerts.size()) list->alerts.at(list->count++) = alert;
}

// The argument type is checked along with the code because the translator goes on to read
// args.pdState.
bool IsDiskStateChange(const MR_EVT_DETAIL& event) {
    return (event.code == MR_EVT_PD_STATE_CHANGE || event.code == MR_EVT_PD_STATE_CHANGE_BY_USER) &&
           event.argType == MR_EVT_ARGS_PD_STATE;
}

bool IsDriveStateChange(const MR_EVT_DETAIL& event) {
    return event.code == MR_EVT_LD_STATE_CHANGE && event.argType == MR_EVT_ARGS_LD_STATE;
}

// The index of the drive that the firmware makes for its own use while it reconfigures.
constexpr u8 TEMPORARY_LD_INDEX = 63;

u32 Refuse(StateAlerts* result) {
    // Emptied so that no alerts of an earlier event remain in the list; the pointer may be null
    // here.
    if (result) *result = {};
    return SS_STATUS_FAILED;
}

void RemoveFromStoredDisk(const OwnedSet& disk, PropertyId id) {
    if (disk && Has(disk.get(), id)) removePropertyFromRAL(disk.get(), id);
}

void RefreshMirrorIds(u32 ctrlId) {
    OwnedSet controller;
    GetControllerObject(nullptr, ctrlId, &controller);
    if (controller) sasGetRAID10vd(controller.get(), ctrlId, true);
}

}  // namespace

SpareKind SpareKindOf(u32 attributes) {
    // Dedicated wins when both bits are set.
    if (attributes & ATTRIB_DISK_DEDICATED_SPARE) return SpareKind::Dedicated;
    if (attributes & ATTRIB_DISK_GLOBAL_SPARE) return SpareKind::Global;
    return SpareKind::None;
}

DiskTransition DiskStateTransition(u32 prevState, u32 newState, SpareKind spare) {
    DiskTransition transition;
    // A spare that changes state in any way changes what the spares cover.
    transition.configChange = prevState == HS;
    const DiskRow* row = FindRow(kDiskRows, prevState, newState);
    // The change noted above is still returned without a row: from HS to UG there is no alert, but
    // configChange is true.
    if (!row) return transition;
    // For a global spare that goes offline, this gives the global unassigned alert first and the
    // offline alert second.
    for (const u32 alert : row->alerts) Append(&transition.alerts, Resolve(alert, spare));
    // Or-ed in, so that a row without the bit does not cancel what a former hot spare has already
    // set.
    transition.configChange |= (row->also & CONFIG_CHANGE) != 0;
    transition.removeMirrorId = (row->also & REMOVE_MIRROR_ID) != 0;
    transition.refreshMirrors = (row->also & REFRESH_MIRRORS) != 0;
    return transition;
}

StateAlerts DriveStateAlerts(u32 prevState, u32 newState) {
    StateAlerts result;
    if (const DriveRow* row = FindRow(kDriveRows, prevState, newState)) {
        for (const u32 alert : row->alerts) Append(&result, alert);
    }
    return result;
}

u32 sasAdiskStateTranslate(const SL_EVENT_DETAIL_T& event, StateAlerts* result) {
    const MR_EVT_DETAIL& detail = event.evtDetail;
    if (!result || !IsDiskStateChange(detail)) return Refuse(result);
    *result = {};
    const auto& change = detail.args.pdState;
    // An enclosure's event succeeds with an empty list, before the store is touched.
    if (change.pd.slotNumber == MR_EVT_SLOT_ENCLOSURE) return SS_STATUS_SUCCESS;

    OwnedSet disk;
    GetAdiskObject(event.ctrlId, change.pd.deviceId, &disk);
    // The spare bits come from the stored disk, not from the event; they choose between the
    // dedicated and the global alert.
    const u32 attributes = U32OrZero(disk.get(), SSPROP_ATTRIBUTES_MASK_U32);
    // The operation has ended, whatever the disk has become.
    if (change.prevState == REBUILD || change.prevState == COPYBACK) {
        RemoveFromStoredDisk(disk, SSPROP_PROGRESS_U32);
    }

    const DiskTransition transition =
        DiskStateTransition(change.prevState, change.newState, SpareKindOf(attributes));
    DebugPrint("SASMOK:sasAdiskStateTranslate: device %u, state %u -> %u, %u alerts",
               change.pd.deviceId, change.prevState, change.newState, transition.alerts.count);
    if (transition.removeMirrorId) RemoveFromStoredDisk(disk, SSPROP_RAID10_MIRRORID_U32);
    if (transition.refreshMirrors) RefreshMirrorIds(event.ctrlId);
    if (transition.configChange) SetState(INIT_CONFIG_CHANGE);
    *result = transition.alerts;
    return SS_STATUS_SUCCESS;
}

u32 sasVdiskStateTranslate(const SL_EVENT_DETAIL_T& event, StateAlerts* result) {
    const MR_EVT_DETAIL& detail = event.evtDetail;
    if (!result || !IsDriveStateChange(detail)) return Refuse(result);
    const auto& change = detail.args.ldState;
    // Refused with SS_STATUS_FAILED, unlike a pair without a row, which succeeds with no alerts.
    if (change.ld.ldIndex == TEMPORARY_LD_INDEX) return Refuse(result);
    *result = DriveStateAlerts(change.prevState, change.newState);
    DebugPrint("SASMOK:sasVdiskStateTranslate: drive %u, state %u -> %u, %u alerts",
               change.ld.targetId, change.prevState, change.newState, result->count);
    return SS_STATUS_SUCCESS;
}

}  // namespace sasmok
