// Translates the events of the physical-disk locales into alerts on the disk, tape or enclosure
// that they name, the disk's progress, and the rediscoveries that bring the store up to date.
//
// An event passes four steps: its code chooses the alerts and what follows them, its argument type
// names the target, the target's connector is found and the alerts go out, and last the chosen
// rediscoveries run. Disks are told of first and rediscovered afterwards.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/drives/scsi.h"
#include "platform/host/disk_masks.h"
#include "sasmok/core/alert_suppression.h"
#include "sasmok/core/common_requests.h"
#include "sasmok/core/log.h"
#include "sasmok/core/progress.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/core/state_word.h"
#include "sasmok/core/store.h"
#include "sasmok/core/text.h"
#include "sasmok/discovery/device_walk.h"
#include "sasmok/discovery/sasdiscover.h"
#include "sasmok/discovery/senders.h"
#include "sasmok/discovery/virtual_disk_walk.h"
#include "sasmok/events/sasaen.h"
#include "sasmok/models/events.h"
#include "sasmok/properties/connectors.h"
#include "sasmok/properties/drive_health.h"
#include "sasmok/properties/drive_identity.h"
#include "sasmok/properties/enclosures.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

// ---- What an event code asks for

enum class Progress : u8 { None, Start, End, FromEvent };

// What a progress report of MR_PROGRESS_COMPLETE does: it removes the property.
constexpr u32 PROGRESS_START = 0;
// Rows marked End send this value and rows marked Start send 0. A resumed rebuild or copyback is a
// Start row, so it shows 0 until the next progress event brings a real figure.
constexpr u32 PROGRESS_END = 0xFFFF;

// Rediscoveries, which run in this order.
enum Rediscovery : u8 {
    // These are separate bits because several steps add to the same set with |=. Later steps may
    // also take REDISCOVER_CONTROLLER out again when the event turns out to concern an enclosure.
    REDISCOVER_CONTROLLER = 0x1,
    REDISCOVER_CONTROLLER_OBJECT = 0x2,
    REDISCOVER_VIRTUAL_DISKS = 0x4,
    REDISCOVER_DISK = 0x8,
    REDISCOVER_DISKS = 0x10,
};

// How a row goes on.
enum RowFlag : u8 {
    // Sets INIT_CONFIG_CHANGE while the alerts are being chosen, so the bit is already up when the
    // rediscoveries of this event run.
    CONFIG_CHANGE = 0x1,     // the configuration changed
    WITH_DESCRIPTION = 0x2,  // the firmware's text is the replacement
    HEALTH = 0x4,            // the disk is rediscovered at most once a day for this alert
};

// The defaults make a short row meaningful: one with only a code and an alert sends that alert to
// the disk, reports no progress, rediscovers nothing and leaves the stored disk alone.
struct PdEventRow {
    u32 code;
    // SS_ALERT_NONE leaves the list of alerts empty. Such a row still does its work through its
    // progress or its rediscovery.
    u32 alert;
    Progress progress = Progress::None;
    // Holds Rediscovery bits joined with |, which is why it is a plain byte and not the enum.
    u8 rediscovery = 0;
    u8 flags = 0;
    RemovalMode removal = RemovalMode::None;
};

// A short name for the table below, where a rediscovery of the whole controller is by far the
// commonest follow-up.
constexpr u8 CONTROLLER = REDISCOVER_CONTROLLER;

// clang-format off
constexpr PdEventRow kRows[] = {
    {MR_EVT_BOOT, SS_ALERT_CONTROLLER_EVENT, Progress::None, 0, WITH_DESCRIPTION},
    {MR_EVT_VERSION, SS_ALERT_CONTROLLER_EVENT, Progress::None, 0, WITH_DESCRIPTION},
    {MR_EVT_PD_CLEAR_ABORTED, SS_ALERT_ARRAY_DISK_CLEAR_CANCELLED, Progress::End, CONTROLLER},
    {MR_EVT_PD_CLEAR_FAILED, SS_ALERT_ARRAY_DISK_CLEAR_FAILED, Progress::End, CONTROLLER},
    {MR_EVT_PD_CLEAR_PROGRESS, SS_ALERT_NONE, Progress::FromEvent},
    {MR_EVT_PD_RBLD_PROGRESS, SS_ALERT_NONE, Progress::FromEvent},
    {MR_EVT_PD_COPYBACK_PROGRESS, SS_ALERT_NONE, Progress::FromEvent},
    {MR_EVT_PD_CLEAR_STARTED, SS_ALERT_ARRAY_DISK_CLEAR_STARTED, Progress::Start},
    {MR_EVT_PD_FORMAT_STARTED, SS_ALERT_ARRAY_DISK_CLEAR_STARTED, Progress::Start},
    {MR_EVT_PD_CLEAR_SUCCESSFUL, SS_ALERT_ARRAY_DISK_CLEAR_COMPLETED, Progress::End, CONTROLLER},
    {MR_EVT_PD_FORMAT_COMPLETE, SS_ALERT_ARRAY_DISK_CLEAR_COMPLETED, Progress::End, CONTROLLER},
    {MR_EVT_PD_ERR, SS_ALERT_ARRAY_DISK_ERROR, Progress::None, CONTROLLER, WITH_DESCRIPTION},
    {MR_EVT_PD_HS_SMART_POLL_FAILED, SS_ALERT_AD_SMART_POLLING_FAILED, Progress::None, 0,
     HEALTH | WITH_DESCRIPTION},
    {MR_EVT_PD_NOT_SUPPORTED, SS_ALERT_ARRAY_DISK_NOT_SUPPORTED, Progress::None, CONTROLLER},
    {MR_EVT_PD_PR_CORRECTED, SS_ALERT_PATROL_READ_CORRECTED, Progress::None, CONTROLLER},
    {MR_EVT_PD_PR_UNCORRECTABLE, SS_ALERT_PATROL_READ_UNCORRECTABLE, Progress::None, CONTROLLER},
    {MR_EVT_PD_PREDICTIVE_THRESHOLD_EXCEEDED, SS_ALERT_PREDICTIVE_FAILURE, Progress::None, 0,
     HEALTH},
    {MR_EVT_PD_PUNCTURE, SS_ALERT_ARRAY_DISK_PUNCTURE, Progress::None, CONTROLLER},
    {MR_EVT_PD_RBLD_ABORT_BY_USER, SS_ALERT_REBUILD_CANCELLED, Progress::End, 0, CONFIG_CHANGE},
    {MR_EVT_PD_RBLD_DONE_PD, SS_ALERT_REBUILD_COMPLETED, Progress::End, CONTROLLER, CONFIG_CHANGE},
    {MR_EVT_PD_RBLD_FAILED_BAD_SOURCE, SS_ALERT_REBUILD_FAILED_BAD_SOURCE, Progress::End,
     CONTROLLER, CONFIG_CHANGE},
    {MR_EVT_PD_RBLD_FAILED_BAD_TARGET, SS_ALERT_REBUILD_FAILED_BAD_TARGET, Progress::End,
     CONTROLLER, CONFIG_CHANGE},
    {MR_EVT_PD_RBLD_RESUME, SS_ALERT_REBUILD_RESUMED, Progress::Start, CONTROLLER},
    {MR_EVT_PD_RBLD_START, SS_ALERT_REBUILD_STARTED, Progress::Start,
     REDISCOVER_VIRTUAL_DISKS | REDISCOVER_DISKS, CONFIG_CHANGE},
    {MR_EVT_PD_RBLD_START_AUTO, SS_ALERT_REBUILD_STARTED, Progress::Start,
     REDISCOVER_VIRTUAL_DISKS | REDISCOVER_DISKS, CONFIG_CHANGE},
    {MR_EVT_PD_RBLD_STOP_BY_OWNERSHIP_LOSS, SS_ALERT_REBUILD_STOPPED_OWNERSHIP_LOSS, Progress::End,
     CONTROLLER, CONFIG_CHANGE},
    {MR_EVT_PD_REASSIGN_WRITE_FAILED, SS_ALERT_REASSIGN_WRITE_FAILED, Progress::None, CONTROLLER},
    {MR_EVT_PD_REBUILD_MEDIUM_ERROR, SS_ALERT_MEDIUM_ERROR, Progress::None, CONTROLLER},
    {MR_EVT_PD_RECOVER_MEDIUM_ERROR, SS_ALERT_MEDIUM_ERROR, Progress::None, CONTROLLER},
    {MR_EVT_PD_REC_CORRECTING, SS_ALERT_CONTROLLER_EVENT, Progress::None, CONTROLLER,
     WITH_DESCRIPTION},
    {MR_EVT_PD_SENSE, SS_ALERT_ARRAY_DISK_SENSE_DATA},
    {MR_EVT_PD_REDUNDANT_PATH_BROKEN, SS_ALERT_REDUNDANT_PATH_BROKEN, Progress::None, CONTROLLER},
    {MR_EVT_PD_REDUNDANT_PATH_RESTORED, SS_ALERT_REDUNDANT_PATH_RESTORED, Progress::None,
     CONTROLLER},
    {MR_EVT_PD_DEDICATED_SPARE_NO_LONGER_USEFUL, SS_ALERT_DEDICATED_HOT_SPARE_NO_LONGER_USEFUL,
     Progress::None, CONTROLLER, CONFIG_CHANGE},
    {MR_EVT_PD_UNUSABLE, SS_ALERT_ARRAY_DISK_UNUSABLE, Progress::None, CONTROLLER},
    {MR_EVT_PD_SPARE_DEDICATED_CREATED, SS_ALERT_DEDICATED_HOT_SPARE_ASSIGNED, Progress::None, 0,
     CONFIG_CHANGE},
    {MR_EVT_PD_SPARE_DEDICATED_DISABLED, SS_ALERT_DEDICATED_HOT_SPARE_UNASSIGNED, Progress::None,
     0, CONFIG_CHANGE},
    {MR_EVT_PD_SPARE_DEDICATED_NOT_USEFUL_FOR_ALL_ARRAYS,
     SS_ALERT_DEDICATED_HOT_SPARE_NOT_USEFUL_FOR_ALL_ARRAYS},
    {MR_EVT_PD_SPARE_GLOBAL_CREATED, SS_ALERT_GLOBAL_HOT_SPARE_ASSIGNED, Progress::None, 0,
     CONFIG_CHANGE},
    {MR_EVT_PD_SPARE_GLOBAL_DISABLED, SS_ALERT_GLOBAL_HOT_SPARE_UNASSIGNED, Progress::None, 0,
     CONFIG_CHANGE},
    {MR_EVT_PD_SPARE_GLOBAL_NOT_COVERING_ALL_ARRAYS,
     SS_ALERT_GLOBAL_HOT_SPARE_NOT_COVERING_ALL_ARRAYS},
    {MR_EVT_PD_TOO_SMALL_FOR_AUTO_REBUILD, SS_ALERT_ARRAY_DISK_TOO_SMALL_FOR_REBUILD,
     Progress::None, CONTROLLER, 0, RemovalMode::ResetState},
    {MR_EVT_PD_BBM_LOG_80_PERCENT_FULL, SS_ALERT_BAD_BLOCK_LOG_80_PERCENT_FULL},
    {MR_EVT_PD_BBM_LOG_FULL, SS_ALERT_BAD_BLOCK_LOG_FULL},
    {MR_EVT_SATA_BAD_BLOCK_REMAPED, SS_ALERT_SATA_BAD_BLOCK_REMAPPED, Progress::None, CONTROLLER},
    {MR_EVT_PD_MARK_MISSING, SS_ALERT_ARRAY_DISK_MARKED_MISSING, Progress::None, CONTROLLER},
    {MR_EVT_PD_REPLACE_MISSING, SS_ALERT_ARRAY_DISK_REPLACED_MISSING, Progress::None, CONTROLLER},
    {MR_EVT_PD_SPARE_DEDICATED_IMPORTED_AS_GLOBAL, SS_ALERT_DEDICATED_SPARE_IMPORTED_AS_GLOBAL,
     Progress::None, CONTROLLER, CONFIG_CHANGE},
    {MR_EVT_PD_NO_REBUILD_SAS_SATA_MIX_NOT_ALLOWED_IN_LD, SS_ALERT_REBUILD_NOT_POSSIBLE_DISK_MIX,
     Progress::None, CONTROLLER, 0, RemovalMode::ResetState},
    {MR_EVT_PD_NO_REBUILD_HDD_SSD_MIX_NOT_ALLOWED_IN_LD, SS_ALERT_REBUILD_NOT_POSSIBLE_DISK_MIX,
     Progress::None, CONTROLLER, 0, RemovalMode::ResetState},
    {MR_EVT_PD_COMMAND_TIMEOUT, SS_ALERT_ARRAY_DISK_COMMAND_TIMEOUT},
    {MR_EVT_PD_COPYBACK_START, SS_ALERT_COPYBACK_STARTED, Progress::Start, 0, CONFIG_CHANGE},
    {MR_EVT_PD_COPYBACK_ABORT, SS_ALERT_COPYBACK_CANCELLED, Progress::End, CONTROLLER,
     CONFIG_CHANGE},
    {MR_EVT_PD_COPYBACK_ABORT_BY_USER, SS_ALERT_COPYBACK_CANCELLED, Progress::End, CONTROLLER,
     CONFIG_CHANGE},
    {MR_EVT_PD_COPYBACK_DONE, SS_ALERT_COPYBACK_COMPLETED, Progress::End, CONTROLLER,
     CONFIG_CHANGE},
    {MR_EVT_PD_COPYBACK_RESUME, SS_ALERT_COPYBACK_RESUMED, Progress::Start, CONTROLLER},
    {MR_EVT_PD_COPYBACK_AUTO, SS_ALERT_COPYBACK_STARTED, Progress::Start, CONTROLLER,
     CONFIG_CHANGE},
    {MR_EVT_PD_COPYBACK_FAILED, SS_ALERT_COPYBACK_FAILED, Progress::End, CONTROLLER,
     CONFIG_CHANGE},
    {MR_EVT_PD_COPYBACK_ABORT_FOR_SPARE, SS_ALERT_COPYBACK_CANCELLED_FOR_SPARE, Progress::End,
     CONTROLLER, CONFIG_CHANGE},
    {MR_EVT_PD_COPYBACK_ABORT_FOR_REBUILD, SS_ALERT_COPYBACK_CANCELLED_FOR_REBUILD, Progress::End,
     CONTROLLER, CONFIG_CHANGE},
    {MR_EVT_PD_TOO_SMALL_FOR_COPYBACK, SS_ALERT_ARRAY_DISK_TOO_SMALL_FOR_COPYBACK, Progress::None,
     CONTROLLER},
    {MR_EVT_PD_NO_COPYBACK_SAS_SATA_MIX_NOT_ALLOWED_IN_LD, SS_ALERT_COPYBACK_NOT_POSSIBLE_DISK_MIX,
     Progress::None, CONTROLLER},
    {MR_EVT_PD_NO_COPYBACK_HDD_SSD_MIX_NOT_ALLOWED_IN_LD, SS_ALERT_COPYBACK_NOT_POSSIBLE_DISK_MIX,
     Progress::None, CONTROLLER},
    {MR_EVT_PD_FW_DOWNLOAD_COMPLETE, SS_ALERT_NONE, Progress::None, CONTROLLER},
    {MR_EVT_PD_LOCK_KEY_REQUIRED, SS_ALERT_NONE, Progress::None, CONTROLLER},
    {MR_EVT_PD_REPROVISIONED, SS_ALERT_ARRAY_DISK_ERASED, Progress::None, CONTROLLER},
    {MR_EVT_PD_ERASE_SUCCESSFUL, SS_ALERT_ARRAY_DISK_ERASED, Progress::None, CONTROLLER},
    // The disk sender takes the power states from the event.
    {MR_EVT_PD_POWER_STATE_CHANGE, SS_ALERT_ARRAY_DISK_POWER_STATE_CHANGED, Progress::None,
     REDISCOVER_DISKS},
    {MR_EVT_PD_COD_STALE, SS_ALERT_ARRAY_DISK_COD_STALE},
    {MR_EVT_PD_POWER_STATE_CHANGE_FAILED, SS_ALERT_ARRAY_DISK_POWER_STATE_CHANGE_FAILED},
    {MR_EVT_PD_ERASE_FAILED, SS_ALERT_ARRAY_DISK_ERASE_FAILED, Progress::End, CONTROLLER},
    {MR_EVT_PD_TEMP_HIGH, SS_ALERT_SMART_WARNING_TEMPERATURE, Progress::None, 0, HEALTH},
    {MR_EVT_PD_TEMP_CRITICAL, SS_ALERT_SMART_WARNING_TEMPERATURE, Progress::None, 0, HEALTH},
    {MR_EVT_PD_DEGRADED_MEDIA, SS_ALERT_ARRAY_DISK_DEGRADED, Progress::None, 0, HEALTH},
    {MR_EVT_PD_DEGRADED_MEDIA_POOR_PERFORMANCE, SS_ALERT_ARRAY_DISK_DEGRADED, Progress::None, 0,
     HEALTH},
};

// Events that change nothing that is shown.
constexpr u32 kIgnored[] = {
    MR_EVT_PD_PR_PROGRESS, MR_EVT_PD_INSERTED_EXT, MR_EVT_PD_REMOVED_EXT,
    MR_EVT_PD_FW_DOWNLOAD_START, MR_EVT_PD_FW_DOWNLOAD_TIMEOUT, MR_EVT_PD_FW_DOWNLOAD_FAILED,
};
// clang-format on

const PdEventRow* RowOf(u32 code) {
    // The first match wins, so a second row with the same code would never be reached.
    for (const PdEventRow& row : kRows) {
        if (row.code == code) return &row;
    }
    // Null is an ordinary answer: ChooseAlerts then hands the event to ChooseUnlisted.
    return nullptr;
}

bool IsIgnored(u32 code) { return std::ranges::find(kIgnored, code) != std::end(kIgnored); }

// ---- The working record of one event

struct Translation {
    // Members are initialised in the order of their declaration, not of this list. EventDisk reads
    // the member detail, so detail must stay declared before pd.
    explicit Translation(const SL_EVENT_DETAIL_T& source)
        : event(source), detail(source.evtDetail), ctrlId(source.ctrlId), pd(EventDisk(detail)) {}

    // The first alert stands for the whole event. The rules for each argument type test this one
    // and do not look at those behind it.
    u32 First() const { return alerts.empty() ? SS_ALERT_NONE : alerts.front(); }
    void Only(u32 alert) { alerts.assign(1, alert); }
    bool Names(u32 alert) const { return First() == alert; }
    // The pointer leads into the text member, so it holds only until text is next assigned or the
    // record is destroyed.
    const char* Text() const { return text ? text->c_str() : nullptr; }
    // True when the connector must be looked up through the enclosure because the target is not a
    // disk. It depends on the first alert, so its answer can change when ApplyDiskRules replaces
    // that alert.
    bool ByEnclosure() const {
        return portByEnclosure || Names(SS_ALERT_ENCLOSURE_PROCESSOR_INSERTED) ||
               Names(SS_ALERT_ENCLOSURE_PROCESSOR_REMOVED);
    }

    // This and detail refer to the caller's event and are not copies, so the record must not
    // outlive the call that made it.
    const SL_EVENT_DETAIL_T& event;
    const MR_EVT_DETAIL& detail;
    const u32 ctrlId;
    const MR_EVT_ARG_PD pd;  // the target

    // Both ends of the list matter: the first alert decides how the target is handled, and the
    // last one carries the removal mode.
    std::vector<u32> alerts;  // sent in this order
    std::optional<std::string> text;
    Progress progress = Progress::None;
    // Empty means that no report is sent. Zero is a real report, the one for a start, so the
    // optional must be tested for presence and not for its value.
    std::optional<u32> raw;  // of the progress report
    RemovalMode removal = RemovalMode::None;
    // A second alert for the same device, sent straight after each alert of the list. If the list
    // ends up empty, it is not sent either.
    u32 followUp = SS_ALERT_NONE;
    bool isTape = false;
    // Kept after the removal is chosen because ResolvePort reads the tape's connector from it. It
    // is empty for disks.
    OwnedSet removedTape;
    u8 rediscovery = 0;

    u32 enclosureId = NO_ENCLOSURE_ID;  // the enclosure's id on its connector
    bool portByEnclosure = false;
    // Filled by DiskPort in ResolvePort. When it is not zero, a removal marks the disk as removed
    // and does not delete it. It stays 0 when the connector is found through the enclosure.
    u32 inVD = 0;
};

// What follows the choice of alerts.
enum class Next : u8 {
    Target,      // name the target and send
    Rediscover,  // only the rediscoveries
    Stop,        // nothing more
};

std::string Description(const Translation& t) { return EventDescription(t.detail); }

// The sender's position of an enclosure on its connector. The status of the lookup. The event's
// byte is the enclosure's device id, which the controller may file it under or not.
u32 EnclosurePort(const Translation& t, u8 enclIndex, u32* port, u32* enclosureId,
                  u16 deviceId = MR_PD_INVALID) {
    // The marker for no enclosure goes through unchanged. Otherwise the stored index is preferred
    // and the event's own byte is the fallback: for byte 32 stored under index 1 the lookup uses
    // 1, and with nothing stored it uses 32.
    const u16 index = enclIndex == MR_ENCL_NONE
                          ? enclIndex
                          : StoredEnclosureIndex(t.ctrlId, enclIndex).value_or(enclIndex);
    return GetConnectedPortForEnclosure(t.ctrlId, index, port, enclosureId, deviceId);
}

// The connector of the disk, from its record when it can be read, else from the store.
bool DiskPort(const Translation& t, u32* port, u32* inVD) {
    // The record is not initialised here, so it may be passed on only after a successful read. A
    // failed read is no error: null is passed instead, and the result depends on the lookup alone.
    MR_PD_INFO info;
    const bool read = GetPDInfo(t.pd.deviceId, t.ctrlId, &info) == 0;
    return GetConnectedPortForAdisk(t.ctrlId, t.pd.deviceId, read ? &info : nullptr, port, inVD) ==
           0;
}

// Fills in only the address and the alert. Text, event, tape flag and removal mode keep their
// defaults unless the caller sets them. The enclosure id is taken from the record, so it must be
// resolved before this is called.
DeviceAlert AlertOn(const Translation& t, u32 port, u32 alert) {
    return {.ctrlId = t.ctrlId,
            .channel = port,
            .deviceId = t.pd.deviceId,
            .slot = t.pd.slotNumber,
            .enclosureId = t.enclosureId,
            .alert = alert};
}

// A disk's address as an administrator reads it.
std::string AddressText(u32 port, u32 enclosureId, u8 slot) {
    // Connector 0 and slot 5 give "0:5" without an enclosure, and "0:1:5" in enclosure 1.
    if (enclosureId == NO_ENCLOSURE_ID) return Format("%d:%d", static_cast<s32>(port), slot);
    return Format("%d:%d:%d", static_cast<s32>(port), static_cast<s32>(enclosureId), slot);
}

void RediscoverController(u32 ctrlId) {
    // sasDiscover takes the global controller number and not the controller id. If the id has no
    // number, nothing is rediscovered.
    u32 number = 0;
    if (GetGlobalControllerNumber(ctrlId, &number) == 0) sasDiscover(number);
}

// ---- Choosing the alerts, by event code

// A tape in the slot of a pulled disk counts only when it is the device that the event names.
OwnedSet RemovedTape(const Translation& t) {
    // Returns an empty set for other argument types, and the caller then treats the device as a
    // disk.
    if (t.detail.argType != MR_EVT_ARGS_PD) return {};
    OwnedSet tape;
    if (GetTapeDriveObjectBySlot(t.ctrlId, t.pd.slotNumber, &tape) != 0) return {};
    // A match by slot alone is not enough. A tape stored without a device id also fails here,
    // because an empty optional never equals a number.
    if (FindU32(tape.get(), SSPROP_DEVICEID_U32) != t.pd.deviceId) return {};
    return tape;
}

// The alert, the removal mode and the rediscovery are set before the store is asked, so a device
// that is not stored is still reported as removed.
Next ChooseRemoval(Translation& t) {
    t.Only(SS_ALERT_ARRAY_DISK_REMOVED);
    t.removal = RemovalMode::Delete;
    t.rediscovery |= REDISCOVER_DISKS;
    OwnedSet object = RemovedTape(t);
    t.isTape = static_cast<bool>(object);
    // The status is not needed, since the null test on the next line covers a failed lookup.
    if (!object) GetAdiskObject(t.ctrlId, t.pd.deviceId, &object);
    if (!object) return Next::Target;

    const u32 attributes = U32OrZero(object.get(), SSPROP_ATTRIBUTES_MASK_U32);
    // The next insertion in this place reads the drive's identity afresh.
    PutU32(object.get(), SSPROP_FRU_READ_FLAG_U32, 0);
    // Writes the cleared flag back to the store. This must come before the move of the object
    // further down, which leaves the pointer empty.
    RalInsertObject(object.get(), nullptr);
    RemoveFromMapAlertSuppression(object.get());
    // A disk with both bits set counts as a dedicated spare. The spare alert is added behind the
    // removal alert, so First() still names the removal while the spare alert, now last, carries
    // the Delete.
    if (attributes & ATTRIB_DISK_DEDICATED_SPARE) {
        t.alerts.push_back(SS_ALERT_DEDICATED_HOT_SPARE_REMOVED);
    } else if (attributes & ATTRIB_DISK_GLOBAL_SPARE) {
        t.alerts.push_back(SS_ALERT_GLOBAL_HOT_SPARE_REMOVED);
    }
    if (t.isTape) t.removedTape = std::move(object);
    return Next::Target;
}

// A solid-state SATA disk draws a warning, except on the controllers that support them.
bool WarnsOfSolidState(const Translation& t, const MR_PD_INFO& info) {
    if (info.state.ddf.pdType.intf != MR_PD_INTERFACE_SATA) return false;
    if (IsSATASSDDisk(t.pd.deviceId, t.ctrlId) != 0) return false;
    // These two libraries report the media truly; the others may call any drive spinning.
    const Library library = LibraryOf(t.ctrlId);
    const bool reportsMedia = library == Library::Storelib || library == Library::StorelibIr2;
    if (info.mediaType != MR_PD_MEDIA_HDD && reportsMedia) return false;
    // A disk that has just arrived is not stored yet; its model is the controller's.
    OwnedSet disk;
    GetAdiskObject(t.ctrlId, t.pd.deviceId, &disk);
    const u32 model = disk ? ModelOf(disk.get()) : ModelOf(FindController(t.ctrlId).get());
    // A model in this set draws no warning. For a disk that is not stored yet, the controller's
    // model is the one that is looked up.
    return !MODELS_SSD_ALERT_EXEMPT.Contains(model);
}

// The hot-plug of an enclosure, told by the enclosure's own event, comes with this insertion.
Next InsertWithHotpluggedEnclosure(Translation& t, bool enclosureFound) {
    // The controller is told first and then rediscovered. The state bit must be up for the whole
    // of that rediscovery, so it is set before and cleared after.
    SendSasControllerUpdates(t.ctrlId, SS_ALERT_ENCLOSURE_HOTPLUGGED);
    SetState(INIT_ENCLOSURE_CHANGE);
    RediscoverController(t.ctrlId);
    // Clearing the flag sends the next insertion down the ordinary path. Left set, it would make
    // each later disk announce another hot-plugged enclosure.
    cache->ENCL_IS_HOTPLUGGED = false;
    ClearState(INIT_ENCLOSURE_CHANGE);
    // Stop also skips the rediscoveries at the end of the event, as the controller has just been
    // rediscovered here.
    if (enclosureFound) return Next::Stop;
    // ChooseInsertion cleared the list if it could not find the enclosure, so the alert is put
    // back. The controller is then rediscovered once more after the alert has gone out.
    t.Only(SS_ALERT_ARRAY_DISK_INSERTED);
    t.rediscovery |= REDISCOVER_CONTROLLER;
    return Next::Target;
}

// Stops the locate that may have been left on; returns whether a storage sled came with the disk.
bool ExamineInsertedDevice(Translation& t, const MR_PD_INFO& info, u32 enclosureStatus,
                           u32 enclosurePosition) {
    // Passed in and out: the call sees the current alert, which is SS_ALERT_NONE if the enclosure
    // was not found, and may replace it.
    u32 alert = t.First();
    const bool sled = isKestrinHotpluggged(t.ctrlId, &alert, enclosureStatus, enclosurePosition);
    if (sled) {
        // SS_ALERT_NONE must not enter the list, or it would be sent as an alert.
        if (alert != SS_ALERT_NONE) t.Only(alert);
        cache->ENCL_IS_HOTPLUGGED = true;
        SetState(INIT_ENCLOSURE_CHANGE);
        // Runs at once, ahead of the alerts, so the sled's enclosure and disk can be in the store
        // when the connector is looked up.
        RediscoverController(t.ctrlId);
        ClearState(INIT_ENCLOSURE_CHANGE);
    }
    if (info.scsiDevType == SCSI_DEVICE_DISK) {
        // The request carries the sequence number from the record just read. A failure is only
        // logged and does not hold up the insertion.
        const u32 status =
            Request(t.ctrlId, SL_STOP_LOCATE_PD).ForDisk(t.pd.deviceId, info.ref.seqNum).Send();
        if (status != 0) DebugPrint("SASMOK:ProcessSlEventLocalePd: stop locate failed %u", status);
    } else if (info.scsiDevType == SCSI_DEVICE_TAPE) {
        // For a tape the plain insertion alert replaces whatever was chosen so far, including an
        // empty list. SendAlerts sets its tape flag only for the insertion and removal alerts, so
        // both lines are needed.
        t.isTape = true;
        t.Only(SS_ALERT_ARRAY_DISK_INSERTED);
    }
    if (WarnsOfSolidState(t, info)) t.followUp = SS_ALERT_SSD_NOT_SUPPORTED;
    return sled;
}

// Leaves by one of three ways: another argument type rediscovers the whole controller, a pending
// enclosure hot-plug takes its own path, and otherwise the new device is examined and the narrower
// rediscoveries follow.
Next ChooseInsertion(Translation& t) {
    t.Only(SS_ALERT_ARRAY_DISK_INSERTED);
    SetState(INIT_CONFIG_CHANGE);
    u32 port = 0;
    u32 position = NO_ENCLOSURE_ID;
    // Only the status and the position are used here; the connector is resolved again before
    // sending. The position stays in a local, so the record's own enclosure id is still unset at
    // this point.
    const u32 enclosureStatus = EnclosurePort(t, t.pd.enclIndex, &port, &position);
    // A directly attached disk has no enclosure to find.
    if (enclosureStatus != 0 && t.pd.enclIndex != MR_ENCL_NONE) t.alerts.clear();

    if (t.detail.argType != MR_EVT_ARGS_PD) {
        t.rediscovery |= REDISCOVER_CONTROLLER;
        return Next::Target;
    }
    // The flag stands from an earlier event. This test must come before ExamineInsertedDevice,
    // which may set the same flag for the present disk.
    if (cache->ENCL_IS_HOTPLUGGED) return InsertWithHotpluggedEnclosure(t, enclosureStatus == 0);

    MR_PD_INFO info;
    // The && keeps an unread record away from ExamineInsertedDevice. If the read fails, the disk
    // counts as having come without a sled and takes the ordinary rediscoveries.
    const bool sled = GetPDInfo(t.pd.deviceId, t.ctrlId, &info) == 0 &&
                      ExamineInsertedDevice(t, info, enclosureStatus, position);
    if (sled && cache->ENCL_IS_HOTPLUGGED) {
        // The sled's rediscovery has just published the disk.
        cache->ENCL_IS_HOTPLUGGED = false;
    } else {
        // Replaces the full controller rediscovery with three narrower ones: the controller's own
        // object, its virtual disks and its disks.
        t.rediscovery |= REDISCOVER_CONTROLLER_OBJECT | REDISCOVER_VIRTUAL_DISKS | REDISCOVER_DISKS;
    }
    return Next::Target;
}

// The rediscoveries are asked for first, so the stored state is refreshed even when the
// translation fails or yields no alert.
Next ChooseStateChange(Translation& t) {
    t.rediscovery |= REDISCOVER_VIRTUAL_DISKS | REDISCOVER_DISK;
    StateAlerts result;
    if (sasAdiskStateTranslate(t.event, &result) != 0) return Next::Target;
    // The count is capped at the size of the array, so a larger one cannot lead to reads past its
    // end.
    const u32 count = std::min<u32>(result.count, result.alerts.size());
    for (u32 i = 0; i < count; ++i) {
        // Gaps are dropped so that the first and last places hold real alerts. A result of A,
        // none, B becomes A, B: A decides the handling and B is the last one sent.
        if (result.alerts[i] != SS_ALERT_NONE) t.alerts.push_back(result.alerts[i]);
    }
    return Next::Target;
}

Next ChooseNotCertified(Translation& t) {
    t.rediscovery |= REDISCOVER_DISK;
    // Only the exact value "yes" brings the alert. With any other setting the disk is rediscovered
    // silently.
    if (NonCertifiedDriveSetting() == "yes") t.Only(SS_ALERT_ARRAY_DISK_NOT_CERTIFIED);
    return Next::Target;
}

Next ChoosePatrolAbort(Translation& t) {
    t.Only(SS_ALERT_PATROL_READ_ABORTED);
    t.rediscovery |= REDISCOVER_DISKS;
    // The exchange reads and clears the flag in one step, so one stop by the user is told to the
    // controller once, even if several disks report the abort. The later ones send only their own
    // alert.
    if (cache->patrolAbortFlag.exchange(false)) {
        // The text stays in the record, so the disk's own alert carries it as well.
        t.text = Description(t);
        SendSasControllerUpdates(t.ctrlId, SS_ALERT_PATROL_READ_STOPPED_BY_USER, t.Text());
    }
    return Next::Target;
}

// Only the controller hears of these, and only when the device is the enclosure itself.
Next ChoosePathChange(Translation& t, u32 alert, u32 bits) {
    // Next::Rediscover skips NameTarget and sending, so this alert is never sent to a disk. It
    // waits in the list for Rediscover, which tests it and tells the controller.
    t.Only(alert);
    t.rediscovery |= REDISCOVER_CONTROLLER;
    SetState(bits);
    return Next::Rediscover;
}

Next ChooseUnlisted(Translation& t) {
    // A device id equal to the enclosure index means the enclosure itself. A disk's unlisted event
    // is passed on with the firmware's text; everything else brings no alert, only a rediscovery
    // of the controller.
    if (t.detail.argType == MR_EVT_ARGS_PD && t.pd.deviceId != t.pd.enclIndex) {
        t.Only(SS_ALERT_CONTROLLER_EVENT);
        t.text = Description(t);
    } else {
        t.rediscovery |= REDISCOVER_CONTROLLER;
    }
    return Next::Target;
}

Next ChooseFromRow(Translation& t, const PdEventRow& row) {
    if (row.alert != SS_ALERT_NONE) t.Only(row.alert);
    // Kept beside raw because FromEvent has no value yet. NameTarget fills raw in when the
    // argument is a progress one; with any other argument nothing is reported.
    t.progress = row.progress;
    if (row.progress == Progress::Start) t.raw = PROGRESS_START;
    if (row.progress == Progress::End) t.raw = PROGRESS_END;
    t.rediscovery |= row.rediscovery;
    t.removal = row.removal;
    if (row.flags & WITH_DESCRIPTION) t.text = Description(t);
    if (row.flags & CONFIG_CHANGE) SetState(INIT_CONFIG_CHANGE);
    // The && matters: the suppression check is made only for health rows. A true result lets the
    // rediscovery run. The alert itself goes out either way.
    if ((row.flags & HEALTH) && ADiskDiscoverSuppression(row.alert, t.ctrlId, t.pd.deviceId)) {
        t.rediscovery |= REDISCOVER_VIRTUAL_DISKS | REDISCOVER_DISK;
    }
    return Next::Target;
}

Next ChooseAlerts(Translation& t) {
    const u32 code = t.detail.code;
    // Stop ends the event here, without even a rediscovery.
    if (IsIgnored(code)) return Next::Stop;
    switch (code) {
        case MR_EVT_PD_INSERTED: return ChooseInsertion(t);
        case MR_EVT_PD_REMOVED: return ChooseRemoval(t);
        case MR_EVT_PD_STATE_CHANGE:
        case MR_EVT_PD_STATE_CHANGE_BY_USER: return ChooseStateChange(t);
        case MR_EVT_PD_NOT_CERTIFIED: return ChooseNotCertified(t);
        case MR_EVT_PD_PR_ABORTED: return ChoosePatrolAbort(t);
        case MR_EVT_PD_SAS_REDUNDANT_PATH_RESTORED:
            return ChoosePathChange(t, SS_ALERT_ARRAY_DISK_PREPARED_FOR_REMOVAL,
                                    INIT_ENCLOSURE_CHANGE | INIT_MULTIPATH_CHANGE);
        case MR_EVT_PD_SAS_REDUNDANT_PATH_BROKEN:
            return ChoosePathChange(t, SS_ALERT_SAS_REDUNDANT_PATH_BROKEN, INIT_ENCLOSURE_CHANGE);
        default: break;
    }
    // The codes handled by the switch have no row in the table. A row added for one of them would
    // have no effect, since the switch returns first.
    const PdEventRow* row = RowOf(code);
    return row ? ChooseFromRow(t, *row) : ChooseUnlisted(t);
}

// ---- Naming the target, by argument type. Each returns whether the alerts still go out.

bool ApplySenseRules(Translation& t) {
    // This argument may be read only because NameTarget has checked the argument type. The same
    // holds for every other use of args in these rules.
    const auto& sense = t.detail.args.cdbSense;
    // The byte that holds the sense key also holds flag bits, which the mask removes before the
    // comparisons.
    const u8 key = sense.sense[SENSE_FIXED_KEY_BYTE] & SENSE_KEY_MASK;
    const u8 code = sense.sense[SENSE_FIXED_ASC_BYTE];
    const u8 qualifier = sense.sense[SENSE_FIXED_ASCQ_BYTE];
    // A failure prediction, which health reports.
    if (key == SENSE_KEY_NO_SENSE && code == ASC_FAILURE_PREDICTION_THRESHOLD_EXCEEDED)
        return false;
    if (key == SENSE_KEY_UNIT_ATTENTION && code == ASC_TARGET_CONDITIONS_CHANGED) {
        // The drive's microcode changed: its identity is all that is new.
        OwnedSet disk;
        if (GetAdiskObject(t.ctrlId, t.pd.deviceId, &disk) == 0) {
            sasGetAdiskFRUInfo(disk.get());
            // Writes the freshly read identity back to the store. Returning false afterwards drops
            // the alert, but the rediscoveries chosen earlier would still run.
            RalInsertObject(disk.get(), nullptr);
        }
        return false;
    }
    // %2X pads with a blank and not a zero: key 3, code 11 and qualifier 0 read "Sense key:  3
    // Sense code: 11 Sense qualifier:  0".
    t.text = sense.senseLength == 0 ? std::string("No SCSI sense data received")
                                    : Format("Sense key: %2X Sense code: %2X Sense qualifier: %2X",
                                             key, code, qualifier);
    if (cache->autologmask[TTY_LOG] != 0) ControllerDumpLogWrite(t.ctrlId, 1);
    // Makes ResolvePort pass over the disk lookup and go straight to the enclosure.
    if (t.pd.slotNumber == MR_EVT_SLOT_ENCLOSURE) t.portByEnclosure = true;
    return true;
}

// Slot 255 is the enclosure's own processor.
bool ApplyDiskRules(Translation& t) {
    if (t.pd.slotNumber == MR_EVT_SLOT_ENCLOSURE) {
        // Only ChooseRemoval sets Delete, as the rows of the table use no removal or ResetState,
        // so Delete identifies a removal here. It is reset because no disk is to be deleted for an
        // enclosure processor. Only() also drops a spare alert that stood behind the removal.
        if (t.removal == RemovalMode::Delete) {
            t.Only(SS_ALERT_ENCLOSURE_PROCESSOR_REMOVED);
            t.removal = RemovalMode::None;
        } else if (t.Names(SS_ALERT_ARRAY_DISK_INSERTED)) {
            t.Only(SS_ALERT_ENCLOSURE_PROCESSOR_INSERTED);
        }
    }
    u32 port = 0;
    // Called for the enclosure id, which later goes into each alert. The connector is not used,
    // and a failure is let pass because a disk may have no enclosure.
    EnclosurePort(t, t.pd.enclIndex, &port, &t.enclosureId);
    if (t.ByEnclosure() && t.enclosureId == NO_ENCLOSURE_ID) {
        // Without an id the enclosure cannot be addressed, so the controller gets the alert. Only
        // the full rediscovery is withdrawn; after a removal the rediscovery of the disks still
        // runs.
        SendSasControllerUpdates(t.ctrlId, t.First());
        t.rediscovery &= ~REDISCOVER_CONTROLLER;
        return false;
    }
    return true;
}

bool ApplyBlockRules(Translation& t) {
    if (t.Names(SS_ALERT_BAD_BLOCK_LOG_FULL)) {
        // Sixteen hex digits with leading zeros: block 0x1A2B becomes "0000000000001A2B".
        t.text = Format("%016llX", Wide(t.detail.args.pdLba.lba));
    }
    if (t.Names(SS_ALERT_ARRAY_DISK_PUNCTURE) && t.pd.slotNumber == MR_EVT_SLOT_ENCLOSURE) {
        // A puncture reported for the enclosure's slot has no disk to go to, so the controller
        // gets it and the ordinary sending is skipped.
        SendSasControllerUpdates(t.ctrlId, t.First());
        return false;
    }
    return true;
}

// A spare's alert goes to the virtual disks that it serves. After a state change the rest of the
// list goes to the disk itself.
void SendSpareAlerts(Translation& t, bool readsDisk, bool sendsRest) {
    u32 port = 0;
    // Also stores the enclosure id in the record, which both the address text and AlertOn need
    // below.
    bool portKnown = EnclosurePort(t, t.pd.enclIndex, &port, &t.enclosureId) == 0;
    // A directly attached spare has no enclosure to find its connector by.
    if (readsDisk || !portKnown) {
        // Kept apart from port so that a failed lookup leaves a connector already found through
        // the enclosure untouched. When the disk's own connector is found, it takes precedence.
        u32 diskPort = NO_PORT;
        if (DiskPort(t, &diskPort, nullptr) && diskPort != NO_PORT) {
            port = diskPort;
            portKnown = true;
        }
    }
    const std::string address = AddressText(port, t.enclosureId, t.pd.slotNumber);
    const u32 status = sendHSAlerts(t.ctrlId, t.pd.deviceId, address.c_str(), t.First());
    if (!sendsRest || !portKnown) return;
    // A status other than 0 from the virtual disks' alert makes the disk itself receive the
    // disabled alert, ahead of the rest of the list.
    if (status != 0) SendSasADUpdates(AlertOn(t, port, SS_ALERT_DISK_DEDICATED_HOT_SPARE_DISABLED));
    // Starts at 1 because the first alert has already gone to the virtual disks.
    for (size_t i = 1; i < t.alerts.size(); ++i) {
        DeviceAlert request = AlertOn(t, port, t.alerts[i]);
        request.text = t.Text();
        SendSasADUpdates(request);
    }
}

std::string CopybackText(const Translation& t, const MR_EVT_ARG_PD& disk) {
    u32 port = 0;
    u32 enclosureId = NO_ENCLOSURE_ID;
    EnclosurePort(t, disk.enclIndex, &port, &enclosureId);
    // Unlike AddressText this gives three parts in every case, so a disk without an enclosure
    // shows the value of NO_ENCLOSURE_ID in the middle.
    return Format("%d:%d:%d", static_cast<s32>(port), static_cast<s32>(enclosureId),
                  disk.slotNumber);
}

// A copyback's alert goes to the virtual disk of its source. The progress is the destination's.
void SendCopybackAlerts(Translation& t) {
    const auto& pair = t.detail.args.pdPair;
    const std::string destination = CopybackText(t, pair.destPd);
    const std::string source = CopybackText(t, pair.srcPd);
    // The alert is filed under the source's device id, and the texts name the destination first
    // and the source second. Swapping either pair would still compile.
    sendCBAlerts(t.ctrlId, pair.srcPd.deviceId, destination.c_str(), source.c_str(), t.First());
    // Clearing the list keeps the alert from going to the disk as well. NameTarget still returns
    // true, so the connector is resolved and the progress reported.
    t.alerts.clear();
}

bool NameTarget(Translation& t) {
    switch (t.detail.argType) {
        case MR_EVT_ARGS_CDB_SENSE: return ApplySenseRules(t);
        case MR_EVT_ARGS_PD: return ApplyDiskRules(t);
        case MR_EVT_ARGS_PD_ERR:
        case MR_EVT_ARGS_PD_MISSING:
        case MR_EVT_ARGS_PD_POWER_STATE:
        case MR_EVT_ARGS_PD_LBA_LBA: return true;
        case MR_EVT_ARGS_PD_LBA: return ApplyBlockRules(t);
        case MR_EVT_ARGS_PD_PROG:
            // Rows marked Start or End have already set raw, and their fixed values must not be
            // overwritten by the event's figure.
            if (t.progress == Progress::FromEvent) t.raw = t.detail.args.pdProg.prog.progress;
            return true;
        case MR_EVT_ARGS_PD_STATE:
            // SendSpareAlerts does all the sending for such an event, so false is returned to keep
            // SendToTarget from repeating it.
            if (!t.Names(SS_ALERT_DEDICATED_HOT_SPARE_UNASSIGNED)) return true;
            SendSpareAlerts(t, false, true);
            return false;
        case MR_EVT_ARGS_PD_SPARE:
            if (!t.Names(SS_ALERT_DEDICATED_HOT_SPARE_ASSIGNED) &&
                !t.Names(SS_ALERT_DEDICATED_HOT_SPARE_UNASSIGNED)) {
                return true;
            }
            // The flags differ from those of the state change: the disk's own connector is
            // preferred here, and nothing beyond the first alert is sent.
            SendSpareAlerts(t, true, false);
            return false;
        case MR_EVT_ARGS_PD_PD:
            // Only these three go to the virtual disk. A cancelled or failed copyback keeps its
            // alert in the list, and it goes to the disk in the ordinary way.
            if (t.Names(SS_ALERT_COPYBACK_STARTED) || t.Names(SS_ALERT_COPYBACK_COMPLETED) ||
                t.Names(SS_ALERT_COPYBACK_RESUMED)) {
                SendCopybackAlerts(t);
            }
            return true;
        default:
            // An unknown argument type loses its alerts and progress, but the rediscoveries still
            // run and bring the store up to date.
            DebugPrint("SASMOK:ProcessSlEventLocalePd: event %u with argument type %u not handled",
                       t.detail.code, t.detail.argType);
            return false;
    }
}

// ---- Sending

// NO_PORT when the target's connector cannot be found.
u32 ResolvePort(Translation& t) {
    // The tape's own object gives the connector, with no fallback to the enclosure. If the
    // property is missing, nothing is sent.
    if (t.removedTape) return FindU32(t.removedTape.get(), SSPROP_CHANNEL_U32).value_or(NO_PORT);
    u32 port = NO_PORT;
    // The ByEnclosure test comes first so that an enclosure's event never looks up a disk and inVD
    // stays 0 for it.
    if (!t.ByEnclosure() && DiskPort(t, &port, &t.inVD)) return port;
    // The enclosure stands in for a disk that neither it nor the store can place.
    t.rediscovery &= ~REDISCOVER_CONTROLLER;
    // Passes the enclosure index as the device id too, which the other callers leave at its
    // default, and refreshes the enclosure id used in the alerts.
    if (EnclosurePort(t, t.pd.enclIndex, &port, &t.enclosureId, t.pd.enclIndex) == 0) return port;
    // Not even a tape is sent to a connector that was not found.
    t.alerts.clear();
    return NO_PORT;
}

void SendAlerts(const Translation& t, u32 port) {
    for (size_t i = 0; i < t.alerts.size(); ++i) {
        const u32 alert = t.alerts[i];
        // Built anew for each alert, so that a removal mode or tape flag set for one does not
        // carry over to the next.
        DeviceAlert request = AlertOn(t, port, alert);
        request.text = t.Text();
        request.event = &t.detail;
        request.isTape = t.isTape && (alert == SS_ALERT_ARRAY_DISK_REMOVED ||
                                      alert == SS_ALERT_ARRAY_DISK_INSERTED);
        // Only the last alert changes the stored disk.
        if (i + 1 == t.alerts.size()) request.removal = t.removal;
        // A disk that belongs to a virtual disk must stay in the store, so its deletion becomes a
        // mark.
        if (request.removal == RemovalMode::Delete && t.inVD) {
            request.removal = RemovalMode::MarkRemoved;
        }
        SendSasADUpdates(request);
        if (alert == SS_ALERT_ENCLOSURE_PROCESSOR_INSERTED) {
            // Reuses the request, so the hot-plug alert goes to the same address with the same
            // text and event as the insertion.
            request.alert = SS_ALERT_ENCLOSURE_HOTPLUGGED;
            SendSasADUpdates(request);
        }
        // Inside the loop, so it would be repeated for each alert in the list. Only insertions set
        // it, and they carry one alert at most.
        if (t.followUp != SS_ALERT_NONE) {
            DeviceAlert warning = AlertOn(t, port, t.followUp);
            warning.text = t.Text();
            SendSasADUpdates(warning);
        }
    }
}

void SendToTarget(Translation& t) {
    // Must run before SendAlerts: besides finding the connector it fills inVD, may refresh the
    // enclosure id and may empty the list of alerts.
    const u32 port = ResolvePort(t);
    if (port == NO_PORT) return;
    SendAlerts(t, port);
    // Comes after the alerts and needs the same connector. It also runs with an empty list, which
    // is how pure progress events and copybacks report.
    if (t.raw) ReportADProgress(t.ctrlId, port, t.pd.deviceId, t.pd.slotNumber, *t.raw);
}

// ---- Rediscovering

constexpr u32 kChangeBits = INIT_ENCLOSURE_CHANGE | INIT_CONFIG_CHANGE | INIT_MULTIPATH_CHANGE;

void Rediscover(const Translation& t) {
    // ChoosePathChange is what puts these alerts in the list. They reach no disk, and when the
    // device is not the enclosure itself they are not sent at all.
    if ((t.Names(SS_ALERT_ARRAY_DISK_PREPARED_FOR_REMOVAL) ||
         t.Names(SS_ALERT_SAS_REDUNDANT_PATH_BROKEN)) &&
        t.pd.deviceId == t.pd.enclIndex) {
        SendSasControllerUpdates(t.ctrlId, t.First());
    }
    // A controller that is not stored has no number, and nothing of it is rediscovered by guess.
    u32 number = 0;
    const bool numbered = GetGlobalControllerNumber(t.ctrlId, &number) == 0;
    if (t.rediscovery & REDISCOVER_CONTROLLER) {
        if (numbered) sasDiscover(number);
        // Cleared even when there was no number and nothing ran; otherwise the bits would stay up
        // and affect a later event.
        ClearState(kChangeBits);
    }
    if ((t.rediscovery & REDISCOVER_CONTROLLER_OBJECT) && numbered) {
        discoverController(t.ctrlId, number);
    }
    // Needs only the controller id, so it runs for a controller without a number too. It comes
    // before the disks, in the order of the Rediscovery bits.
    if (t.rediscovery & REDISCOVER_VIRTUAL_DISKS) vdDiscoverAll(t.ctrlId);
    if (t.rediscovery & REDISCOVER_DISK) {
        if (numbered) {
            pdDiscoverSingle(number, t.ctrlId, t.pd, t.pd.deviceId,
                             t.detail.args.pdAddr.scsiDevType);
        }
        // The single disk's rediscovery ends the change just as the full ones do, whether or not
        // the controller had a number.
        ClearState(kChangeBits);
    }
    if (t.rediscovery & REDISCOVER_DISKS) {
        pdDiscoverAll(t.ctrlId);
        ClearState(kChangeBits);
    }
}

}  // namespace

void ProcessSlEventLocalePd(const SL_EVENT_DETAIL_T& event) {
    Translation t(event);
    const Next next = ChooseAlerts(t);
    if (next == Next::Stop) return;
    // Progress counts as work by itself, since progress rows name no alert. With neither alert nor
    // progress there is no target to find, and the event goes straight to the rediscoveries.
    const bool hasWork = !t.alerts.empty() || t.progress != Progress::None;
    if (next == Next::Target && hasWork && NameTarget(t)) SendToTarget(t);
    // Runs also when NameTarget returned false or the connector was not found. It stays last
    // because the alerts must reach a disk before its rediscovery changes what is stored.
    Rediscover(t);
}

}  // namespace sasmok
