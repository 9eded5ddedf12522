// Controller events: mostly a rediscovery of the controller, then an alert on it.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "sasmok/core/bounds.h"
#include "sasmok/core/log.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/core/sync.h"
#include "sasmok/discovery/sasdiscover.h"
#include "sasmok/discovery/senders.h"
#include "sasmok/events/sasaen.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

enum class Refresh : u8 {
    // Neither kind of rediscovery: the alert goes out on the controller as it is stored.
    None,
    Controller,  // the whole controller
    Object,      // the controller object alone
};

// Rows whose alert is not fixed.
enum class Choice : u8 {
    Fixed,
    Description,  // with the firmware's text
    LogCleared,
    // The event is known and deliberately silent. Without such a row it would fall to kOtherEvent
    // and be reported with the firmware's text.
    Nothing,
    PowerSaving,
    KeyCreated,
    KeyRekeyed,
    KeyServerMode,
    AutoConfigOption,
    Nvme,
};

// What the table says is only the starting point: Choose copies alert and refresh into an Outcome
// and may replace them there. A row with SS_ALERT_NONE and Controller, such as
// MR_EVT_CTRL_BOOT_LDS_MISSING, still brings the stored objects up to date without telling anyone.
struct CtrlRow {
    u32 code;
    u32 alert;
    Refresh refresh;
    Choice choice = Choice::Fixed;
};

using enum Refresh;

// clang-format off
constexpr CtrlRow kCtrlRows[] = {
    {MR_EVT_CTRL_ALARM_DISABLED, SS_ALERT_ALARM_DISABLED, Controller},
    {MR_EVT_CTRL_ALARM_ENABLED, SS_ALERT_ALARM_ENABLED, Controller},
    {MR_EVT_CTRL_BGI_RATE_CHANGED, SS_ALERT_BGI_RATE_CHANGED, Controller},
    {MR_EVT_CTRL_CACHE_DISCARDED, SS_ALERT_CONTROLLER_CACHE_DISCARDED, Controller},
    {MR_EVT_CTRL_CC_RATE_CHANGED, SS_ALERT_CONSISTENCY_CHECK_RATE_CHANGED, Controller},
    {MR_EVT_CTRL_FACTORY_DEFAULTS, SS_ALERT_CONTROLLER_FACTORY_DEFAULTS, Controller},
    {MR_EVT_CTRL_LOG_CLEARED, SS_ALERT_NONE, None, Choice::LogCleared},
    {MR_EVT_CTRL_MEM_ECC_MULTI_BIT, SS_ALERT_MEMORY_ECC_MULTI_BIT, Controller},
    {MR_EVT_CTRL_MEM_ECC_SINGLE_BIT, SS_ALERT_MEMORY_ECC_SINGLE_BIT, Controller},
    {MR_EVT_CTRL_PR_DONE, SS_ALERT_PATROL_READ_STOPPED, Controller},
    {MR_EVT_CTRL_PR_RATE_CHANGED, SS_ALERT_PATROL_READ_RATE_CHANGED, Controller},
    {MR_EVT_CTRL_PR_START, SS_ALERT_PATROL_READ_STARTED, None},
    {MR_EVT_CTRL_REBUILD_RATE_CHANGED, SS_ALERT_REBUILD_RATE_CHANGED, Controller},
    {MR_EVT_CTRL_RECON_RATE_CHANGED, SS_ALERT_RECONSTRUCT_RATE_CHANGED, Controller},
    {MR_EVT_CTRL_TIME_SET, SS_ALERT_NONE, None, Choice::Nothing},
    {MR_EVT_CTRL_USER_ENTERED_DEBUGGER, SS_ALERT_NONE, None, Choice::Nothing},
    {MR_EVT_CTRL_MEM_ECC_SINGLE_BIT_WARNING, SS_ALERT_ECC_SINGLE_BIT_WARNING, Controller},
    {MR_EVT_CTRL_MEM_ECC_SINGLE_BIT_CRITICAL, SS_ALERT_ECC_SINGLE_BIT_CRITICAL, Controller},
    {MR_EVT_CTRL_MEM_ECC_SINGLE_BIT_DISABLED, SS_ALERT_ECC_SINGLE_BIT_DISABLED, Controller},
    {MR_EVT_DIAG_BBU_RETENTION_TEST_STARTED_ON_PREV_BOOT, SS_ALERT_CONTROLLER_DIAGNOSTIC, None, Choice::Description},
    {MR_EVT_DIAG_BBU_RETENTION_PASSED, SS_ALERT_CONTROLLER_DIAGNOSTIC, None, Choice::Description},
    {MR_EVT_DIAG_NVRAM_RET_TEST_STARTED_ON_PREV_BOOT, SS_ALERT_CONTROLLER_DIAGNOSTIC, None, Choice::Description},
    {MR_EVT_DIAG_NVRAM_RENTION_TEST_SUCCESS, SS_ALERT_CONTROLLER_DIAGNOSTIC, None, Choice::Description},
    {MR_EVT_DIAG_SELF_CHECK_TEST_PASS, SS_ALERT_CONTROLLER_DIAGNOSTIC, None, Choice::Description},
    {MR_EVT_DIAG_SELF_CHECK_DONE, SS_ALERT_CONTROLLER_DIAGNOSTIC, None, Choice::Description},
    {MR_EVT_DIAG_DISK_TEST_CANNOT_START, SS_ALERT_CONTROLLER_DIAGNOSTIC, None, Choice::Description},
    {MR_EVT_DIAG_TIME_NOT_SUFFICIENT, SS_ALERT_CONTROLLER_DIAGNOSTIC, None, Choice::Description},
    {MR_EVT_DIAG_BAT_RETENTION_TEST_FAILED, SS_ALERT_CONTROLLER_DIAGNOSTIC_FAILED, None, Choice::Description},
    {MR_EVT_DIAG_NVRAM_RENTION_TEST_FAILED, SS_ALERT_CONTROLLER_DIAGNOSTIC_FAILED, None, Choice::Description},
    {MR_EVT_DIAG_SELF_CHECK_TEST_FAIL, SS_ALERT_CONTROLLER_DIAGNOSTIC_FAILED, None, Choice::Description},
    {MR_EVT_NVRAM_CORRUPT, SS_ALERT_NVRAM_CORRUPT, Controller},
    {MR_EVT_NVRAM_MISMATCH, SS_ALERT_NVRAM_MISMATCH, Controller},
    {MR_EVT_CTRL_HOTPLUG_DETECTED, SS_ALERT_CONTROLLER_HOTPLUG_DETECTED, Controller},
    {MR_EVT_CTRL_CACHE_DISCARD_BY_USER, SS_ALERT_CACHE_DISCARDED_BY_USER, None},
    {MR_EVT_CTRL_BOOT_MISSING_PDS, SS_ALERT_BOOT_DISKS_MISSING, Controller},
    {MR_EVT_CTRL_BOOT_LDS_MISSING, SS_ALERT_NONE, Controller},
    {MR_EVT_CTRL_BOOT_CONFIG_MISSING, SS_ALERT_BOOT_CONFIG_MISSING, Controller},
    {MR_EVT_CTRL_PROP_CHANGED, SS_ALERT_POWER_SAVING_SETTINGS_CHANGED, Controller, Choice::PowerSaving},
    {MR_EVT_CTRL_LOCK_KEY_CREATED, SS_ALERT_LOCAL_SECURITY_KEY_CREATED, Controller, Choice::KeyCreated},
    {MR_EVT_CTRL_LOCK_KEY_BACKEDUP, SS_ALERT_NONE, Controller},
    {MR_EVT_CTRL_LOCK_KEY_REKEYED, SS_ALERT_NONE, Controller, Choice::KeyRekeyed},
    {MR_EVT_CTRL_LOCK_KEY_DESTROYED, SS_ALERT_SECURITY_KEY_DELETED, Controller},
    {MR_EVT_CTRL_ESCROW_KEY_INVALID, SS_ALERT_ESCROW_KEY_INVALID, Controller},
    {MR_EVT_CTRL_BOOT_LDS_CACHE_PINNED, SS_ALERT_CACHE_PINNED, Controller},
    {MR_EVT_CTRL_LDS_CACHE_DISCARDED_BY_USER, SS_ALERT_PINNED_CACHE_DISCARDED, Controller},
    {MR_EVT_CTRL_LOCK_KEY_FAILED, SS_ALERT_NONE, Controller},
    {MR_EVT_CTRL_LOCK_KEY_BINDING_UPDATED, SS_ALERT_NONE, Controller},
    {MR_EVT_CTRL_LOCK_KEY_EKM_FAILURE, SS_ALERT_NONE, Controller},
    {MR_EVT_CTRL_LOCK_KEY_EKM_MODE, SS_ALERT_NONE, Controller, Choice::KeyServerMode},
    {MR_EVT_CTRL_AUTO_CFG_OPTION, SS_ALERT_AUTO_CONFIG_OPTION_CHANGED, Object, Choice::AutoConfigOption},
    {MR_EVT_CTRL_AUTO_CFG_PARAMETERS_CHANGED, SS_ALERT_AUTO_CONFIG_PARAMETERS_CHANGED, None},
    {MR_EVT_SYSTEM_SHUTDOWN_REQUIRED, SS_ALERT_SYSTEM_SHUTDOWN_REQUIRED, None},
    {MR_EVT_CTRL_SB_KEY_UPDATE_POWER_CYCLE, SS_ALERT_SECURE_BOOT_KEY_UPDATE_POWER_CYCLE, None},
    {MR_EVT_CTRL_SB_KEY_UPDATE_COMPLETE, SS_ALERT_SECURE_BOOT_KEY_UPDATE_COMPLETE, None},
    {MR_EVT_CTRL_SB_SOFT_SECURE_MODE, SS_ALERT_SECURE_BOOT_SOFT_SECURE_MODE, None},
    {MR_EVT_CTRL_FLASH_DISALLOWED_SB_KEY_CHANGE_PENDING, SS_ALERT_FLASH_DISALLOWED_KEY_CHANGE_PENDING, None},
    {MR_EVT_PCIE_NVME_INIT_ERROR_DETECTED, SS_ALERT_NVME_INIT_ERROR, None, Choice::Nvme},
    {MR_EVT_PCIE_NVME_REPAIR_STARTED, SS_ALERT_NVME_REPAIR_STARTED, None, Choice::Nvme},
    {MR_EVT_PCIE_NVME_REPAIR_COMPLETED, SS_ALERT_NVME_REPAIR_COMPLETED, None, Choice::Nvme},
    {MR_EVT_PCIE_NVME_REPAIR_FAILED, SS_ALERT_NVME_REPAIR_FAILED, None, Choice::Nvme},
    {MR_EVT_PCIE_NVME_REPAIR_ABORTED, SS_ALERT_NVME_REPAIR_ABORTED, None, Choice::Nvme},
};
// clang-format on

constexpr CtrlRow kOtherEvent{0, SS_ALERT_CONTROLLER_EVENT, None, Choice::Description};

// The result refers to a constant in either case, so it can be kept without a copy. An unlisted
// code gets kOtherEvent, which is sent with the firmware's text and without a walk.
const CtrlRow& RowOf(u32 code) {
    const auto* row = std::ranges::find(kCtrlRows, code, &CtrlRow::code);
    return row == std::end(kCtrlRows) ? kOtherEvent : *row;
}

// The texts of the automatic configuration's options.
struct AutoConfigText {
    // Compared with the first argument word of the event.
    u32 option;
    const char* text;
};

// An option that is not listed here has its alert suppressed, so a new one needs a row before it
// is reported.
constexpr AutoConfigText kAutoConfigTexts[] = {
    {0, "Off"},
    {2, "RAID 0"},
    {6, "Non-RAID disk"},
};

// The NVMe alerts name the enclosure and the slot in one text, which the sender splits at '_'.
constexpr size_t kNvmeTextSize = 10;

// A default Outcome means that nothing happens at all: no walk and no alert. An empty `text`
// reaches the sender as NULL.
struct Outcome {
    u32 alert = SS_ALERT_NONE;
    std::optional<std::string> text;
    Refresh refresh = Refresh::None;
};

// ---- Values that other threads leave for this one

bool PowerSavingChangePending() {
    // Held while the text is looked at, since other threads write this buffer.
    const HostLock lock(cache->mutex);
    // Without the lock the answer is that no change is pending, and the event then ends without a
    // walk or an alert.
    if (lock.status() != 0) return false;
    return !FixedText(cache->pDSWstrDSWPropertiesChanges).empty();
}

// A security command leaves the alert that the firmware's key event confirms.
u32 TakeSecurityAlertIf(u32 expected) {
    // Compares and clears in one atomic step, so the alert is taken at most once and a different
    // pending alert stays for its own event. On a mismatch the exchange overwrites `expected` with
    // the value it found, which is why that branch returns the constant.
    return cache->securityAlert.compare_exchange_strong(expected, SS_ALERT_NONE) ? expected
                                                                                 : SS_ALERT_NONE;
}

// Takes whatever alert is pending, unlike TakeSecurityAlertIf. The change from local security to a
// key server is taken too, but not reported on this event.
u32 KeyRekeyed() {
    const u32 pending = cache->securityAlert.exchange(SS_ALERT_NONE);
    return pending == SS_ALERT_SECURITY_MODE_LOCAL_TO_KEY_SERVER ? SS_ALERT_NONE : pending;
}

u32 KeyServerMode() {
    // Loaded once, so the value that is tested below is also the one returned, even if another
    // thread stores a new one in between.
    const u32 pending = cache->securityAlert;
    const bool known = pending == SS_ALERT_SECURITY_MODE_LOCAL_TO_KEY_SERVER ||
                       pending == SS_ALERT_KEY_SERVER_SECURITY_ENABLED;
    // With any other pending alert this event sends nothing, though its row still has the
    // controller walked.
    return known ? pending : SS_ALERT_NONE;
}

// ---- Rows with work of their own

void WriteLogDump(u32 ctrlId) {
    // The dump is written only while this log is switched on in the mask.
    if (cache->autologmask[TTY_LOG] == 0) return;
    if (const u32 status = ControllerDumpLogWrite(ctrlId, 1)) {
        DebugPrint("SASMOK:ProcessSlEventLocaleCtrl: ControllerDumpLogWrite failed, status %u",
                   status);
    }
}

// A stop waits for the clears that it asked for; the count never goes below 0.
void LogCleared(u32 ctrlId) {
    {
        // Covers the count alone. The block ends before the dump is written, so other threads are
        // not kept waiting for the controller's log.
        const HostLock lock(cache->mutex);
        // Without the lock both the count and the dump are left out.
        if (lock.status() != 0) {
            DebugPrint("SASMOK:ProcessSlEventLocaleCtrl: Log cleared, controller %u - no lock",
                       ctrlId);
            return;
        }
        // A log can also be cleared when no stop is waiting. The count is then 0 already, and
        // taking 1 off would spoil it for the next stop.
        if (cache->LogClearedCount > 0) --cache->LogClearedCount;
    }
    WriteLogDump(ctrlId);
}

// Option 2 gives "RAID 0". With an option that is not in the table the result is empty, and Choose
// then drops the alert while the controller object is still refreshed.
std::optional<std::string> AutoConfigTextOf(const MR_EVT_DETAIL& event) {
    const u32 option = event.args.words[0];
    const auto* entry = std::ranges::find(kAutoConfigTexts, option, &AutoConfigText::option);
    if (entry == std::end(kAutoConfigTexts)) return std::nullopt;
    return entry->text;
}

// 256 and 2050 both mean that the enclosure is not stored.
std::optional<std::string> NvmeText(const SL_EVENT_DETAIL_T& event) {
    // The event names the enclosure by its device id, but the alert needs the enclosure id, hence
    // the lookup.
    const auto& place = event.evtDetail.args.enclIdSlotIdPair;
    const u32 enclosureId = GetEnclosureIDfromEnclosureDevID(event.ctrlId, place.enclId);
    // Only the text is missing then. Choose leaves the alert in place, so the event is still
    // reported, without a position.
    if (enclosureId == SS_STATUS_NOT_FOUND || enclosureId == SS_STATUS_FAILED) return std::nullopt;
    std::array<char, kNvmeTextSize> text{};
    // Enclosure 12 and slot 7 give "12_7". The buffer holds nine characters and the terminator, so
    // "65535_255" just fits, and snprintf cuts anything longer instead of writing past the end.
    std::snprintf(text.data(), text.size(), "%u_%u", enclosureId, static_cast<u32>(place.slotId));
    return std::string(text.data());
}

// Turns a row into what is done for this one event. Some cases have effects of their own: a
// pending security alert is taken, or the log dump is written, so this is called once for each
// event.
Outcome Choose(const CtrlRow& row, const SL_EVENT_DETAIL_T& event) {
    Outcome outcome{.alert = row.alert, .refresh = row.refresh};
    switch (row.choice) {
        case Choice::Fixed: break;
        case Choice::Description: outcome.text = EventDescription(event.evtDetail); break;
        case Choice::LogCleared: LogCleared(event.ctrlId); break;
        case Choice::Nothing: break;
        case Choice::PowerSaving:
            // The firmware reports any changed property with this code. Only a change of the power
            // saving settings that is still pending is of interest, and for all others even the
            // walk of the row is skipped.
            if (!PowerSavingChangePending()) return {};
            break;
        case Choice::KeyCreated:
            // Replaces the alert of the row. If no such alert was pending the event stays silent,
            // but the controller is still walked.
            outcome.alert = TakeSecurityAlertIf(SS_ALERT_LOCAL_SECURITY_KEY_CREATED);
            break;
        case Choice::KeyRekeyed: outcome.alert = KeyRekeyed(); break;
        case Choice::KeyServerMode: outcome.alert = KeyServerMode(); break;
        case Choice::AutoConfigOption: {
            outcome.text = AutoConfigTextOf(event.evtDetail);
            // The alert is built around the name of the option, so without a name it is not sent.
            if (!outcome.text) outcome.alert = SS_ALERT_NONE;
            break;
        }
        case Choice::Nvme: outcome.text = NvmeText(event); break;
    }
    return outcome;
}

// ---- Rediscovery. A failure is only logged: the alert goes out all the same.

void Rediscover(u32 ctrlId, Refresh refresh) {
    if (refresh == Refresh::None) return;
    // Filled in by the lookup and used only when that succeeds. The 0 must not be used after a
    // failure, as it could be the number of another controller.
    u32 number = 0;
    // An unknown controller is rediscovered under no other's number.
    u32 status = GetGlobalControllerNumber(ctrlId, &number);
    if (status == SS_STATUS_SUCCESS) {
        // The walk of the whole controller starts from the global number alone, while the refresh
        // of the single object is given the controller id as well.
        status = refresh == Refresh::Controller ? sasDiscover(number)
                                                : discoverController(ctrlId, number);
    }
    if (status != SS_STATUS_SUCCESS) {
        DebugPrint("SASMOK:ProcessSlEventLocaleCtrl: rediscovery of controller %u failed, %u",
                   ctrlId, status);
    }
}

}  // namespace

// Choose comes first because it can cancel the walk, and the walk comes before the alert so that
// whoever receives the alert finds refreshed objects. The outcome stays in a local until the end,
// since the sender gets a pointer into its text.
void ProcessSlEventLocaleCtrl(const SL_EVENT_DETAIL_T& event) {
    DebugPrint("SASMOK:ProcessSlEventLocaleCtrl: controller %u, event %u", event.ctrlId,
               event.evtDetail.code);
    const Outcome outcome = Choose(RowOf(event.evtDetail.code), event);
    Rediscover(event.ctrlId, outcome.refresh);
    // Tested only after the walk: for events such as MR_EVT_CTRL_LOCK_KEY_BACKEDUP the walk is all
    // there is to do.
    if (outcome.alert == SS_ALERT_NONE) return;
    SendSasControllerUpdates(event.ctrlId, outcome.alert,
                             outcome.text ? outcome.text->c_str() : nullptr);
}

}  // namespace sasmok
