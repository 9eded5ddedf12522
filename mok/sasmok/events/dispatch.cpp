/*
 * Takes the firmware's events and decides who reports them. The playback check on controller id
 * and sequence number splits them in two. A live event goes to one translator, picked by its
 * locale, though some codes overrule the locale or stand in for one that is not known. A replayed
 * event describes the past, so it becomes at most one alert on the controller, chosen by class and
 * code, and a few are handed to the controller's translator instead. Nothing is remembered here
 * between two events.
 */
#include "sasmok/events/dispatch.h"

#include <algorithm>
#include <span>

#include "platform/drives/scsi.h"
#include "platform/host/codes.h"
#include "platform/storelib/controller.h"
#include "platform/storelib/physical_disk.h"
#include "sasmok/core/bounds.h"
#include "sasmok/core/log.h"
#include "sasmok/core/replay_window.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/discovery/senders.h"
#include "sasmok/models/events.h"
#include "sasmok/properties/drive_health.h"

namespace sasmok {
namespace {

struct SenseCodes {
    u8 key;
    u8 asc;
};

// Sense data comes in two layouts with the key and the additional code at different bytes, and the
// response code in the first byte tells which one it is. Data that ends too early gives no result
// instead of a partial one.
std::optional<SenseCodes> DecodeSense(std::span<const u8> sense) {
    if (sense.empty()) return std::nullopt;
    const u8 response = sense[0] & SENSE_RESPONSE_CODE_MASK;
    if (response == SENSE_DESCRIPTOR_CURRENT || response == SENSE_DESCRIPTOR_DEFERRED) {
        // The additional code lies behind the key, so this one check covers both reads.
        if (sense.size() <= SENSE_DESCRIPTOR_ASC_BYTE) return std::nullopt;
        return SenseCodes{static_cast<u8>(sense[SENSE_DESCRIPTOR_KEY_BYTE] & SENSE_KEY_MASK),
                          sense[SENSE_DESCRIPTOR_ASC_BYTE]};
    }
    // Every other response code is read in the fixed layout.
    if (sense.size() <= SENSE_FIXED_ASC_BYTE) return std::nullopt;
    return SenseCodes{static_cast<u8>(sense[SENSE_FIXED_KEY_BYTE] & SENSE_KEY_MASK),
                      sense[SENSE_FIXED_ASC_BYTE]};
}

// Covers both ends and all codes between them, so it relies on the firmware numbering these events
// in one run.
bool IsNvmeRecovery(u32 code) {
    return code >= MR_EVT_PCIE_NVME_INIT_ERROR_DETECTED && code <= MR_EVT_PCIE_NVME_REPAIR_ABORTED;
}

bool IsAmong(u32 code, std::initializer_list<u32> codes) { return std::ranges::count(codes, code); }

// ---- Replayed events

struct CodeAlert {
    u32 code;
    u32 alert;
};

constexpr CodeAlert kReplayedInformation[] = {
    {MR_EVT_CTRL_SB_KEY_UPDATE_COMPLETE, SS_ALERT_SECURE_BOOT_KEY_UPDATE_COMPLETE},
};

constexpr CodeAlert kReplayedWarnings[] = {
    {MR_EVT_CTRL_SB_KEY_UPDATE_POWER_CYCLE, SS_ALERT_SECURE_BOOT_KEY_UPDATE_POWER_CYCLE},
    {MR_EVT_SYSTEM_SHUTDOWN_REQUIRED, SS_ALERT_SYSTEM_SHUTDOWN_REQUIRED},
    {MR_EVT_CTRL_FLASH_DISALLOWED_SB_KEY_CHANGE_PENDING,
     SS_ALERT_FLASH_DISALLOWED_KEY_CHANGE_PENDING},
    {MR_EVT_CTRL_SB_SOFT_SECURE_MODE, SS_ALERT_SECURE_BOOT_SOFT_SECURE_MODE},
};

// Their alert has no replacement text.
constexpr u32 kReplayedWithoutText[] = {
    MR_EVT_SYSTEM_SHUTDOWN_REQUIRED, MR_EVT_CTRL_SB_KEY_UPDATE_POWER_CYCLE,
    MR_EVT_CTRL_SB_KEY_UPDATE_COMPLETE, MR_EVT_CTRL_SB_SOFT_SECURE_MODE};

// Never sent when replayed.
constexpr u32 kUnsentReplayedCodes[] = {MR_EVT_ENCL_SIM_FAILED, MR_EVT_ENCL_SIM_REMOVED,
                                        MR_EVT_ENCL_BAD_SENSOR};

// No value means that the code is not listed, which lets the caller fall back to the general alert
// of the class.
std::optional<u32> AlertFor(std::span<const CodeAlert> rows, u32 code) {
    const auto row = std::ranges::find(rows, code, &CodeAlert::code);
    if (row == rows.end()) return std::nullopt;
    return row->alert;
}

// 0 for an event that only the controller's translator sees.
std::optional<u32> InformationAlert(const MR_EVT_DETAIL& event, bool* toController) {
    // Looked up first, so a listed code keeps its own alert and the filters below do not apply to
    // it.
    if (const auto alert = AlertFor(kReplayedInformation, event.code)) return alert;
    if (std::ranges::count(QUIET_LOGGED_INFORMATION, event.code) || IsTargetChangedSense(event)) {
        return std::nullopt;
    }
    if (event.code >= MR_EVT_PCIE_NVME_REPAIR_STARTED &&
        event.code <= MR_EVT_PCIE_NVME_REPAIR_ABORTED) {
        *toController = true;
        // The 0 is never sent. It only keeps the event from counting as dropped, and
        // SentWhenReplayed later removes it: MR_EVT_PCIE_NVME_REPAIR_STARTED thus ends with no
        // alert but with `toController` set.
        return 0;
    }
    return SS_ALERT_PAST_EVENT_INFO;
}

std::optional<u32> CriticalAlert(const MR_EVT_DETAIL& event, bool* toController) {
    // Only the listed codes are shown as critical. The rest of the critical, fatal and dead
    // classes becomes a warning when replayed.
    if (std::ranges::count(CRITICAL_LOGGED_CODES, event.code)) return SS_ALERT_PAST_EVENT_CRITICAL;
    if (event.code == MR_EVT_PCIE_NVME_INIT_ERROR_DETECTED) {
        *toController = true;
        return 0;
    }
    return SS_ALERT_PAST_EVENT_WARNING;
}

// No value drops the event, as for debug and progress messages. `toController` is only ever set
// here, never cleared, so the caller starts it as false.
std::optional<u32> ClassAlert(const MR_EVT_DETAIL& event, bool* toController) {
    switch (event.cl.eventClass) {
        case MR_EVT_CLASS_DEBUG:
        case MR_EVT_CLASS_PROGRESS: return std::nullopt;
        case MR_EVT_CLASS_INFO: return InformationAlert(event, toController);
        case MR_EVT_CLASS_WARNING:
            return AlertFor(kReplayedWarnings, event.code).value_or(SS_ALERT_PAST_EVENT_WARNING);
        case MR_EVT_CLASS_CRITICAL:
        case MR_EVT_CLASS_FATAL:
        case MR_EVT_CLASS_DEAD: return CriticalAlert(event, toController);
        // A class that is not known is still reported, as plain information and without the
        // filters of InformationAlert.
        default: return SS_ALERT_PAST_EVENT_INFO;
    }
}

// The order matters: the personality change has a text of its own whatever its class, and the
// codes without a text are sorted out before the class is looked at.
std::optional<std::string> ReplayedText(const MR_EVT_DETAIL& event) {
    if (event.code == MR_EVT_CTRL_PERSONALITY_CHANGE) return PersonalityName(event);
    if (std::ranges::count(kReplayedWithoutText, event.code)) return std::nullopt;
    if (event.cl.eventClass == MR_EVT_CLASS_INFO) return EventDescription(event);
    return std::string(FixedText(event.description));
}

// `certifiedText` matters for MR_EVT_PD_NOT_CERTIFIED alone, which is sent only when the setting
// is exactly "yes".
bool SentWhenReplayed(const MR_EVT_DETAIL& event, const std::string& certifiedText) {
    if (std::ranges::count(kUnsentReplayedCodes, event.code) || IsNvmeRecovery(event.code)) {
        return false;
    }
    return event.code != MR_EVT_PD_NOT_CERTIFIED || certifiedText == "yes";
}

void ReportReplayed(const SL_EVENT_DETAIL_T& aen) {
    const MR_EVT_DETAIL& event = aen.evtDetail;
    // The setting is looked up only for the one event that depends on it.
    const ReplayedEvent replayed = ReplayedEventAlert(
        event, event.code == MR_EVT_PD_NOT_CERTIFIED ? NonCertifiedDriveSetting() : std::string());
    // Independent of the alert: an NVMe repair event goes to the translator here and then ends at
    // the next line.
    if (replayed.toControllerFirst) ProcessSlEventLocaleCtrl(aen);
    if (!replayed.alert) return;
    DebugPrint("SASMOK:ProcessSlCallbackEvent: replayed event %u sent as alert %u", event.code,
               *replayed.alert);
    // The last argument is false so that an old event, even a cleared configuration, does not
    // delete the virtual disks that are stored now.
    SendSasControllerUpdates(aen.ctrlId, *replayed.alert,
                             replayed.text ? replayed.text->c_str() : nullptr, false);
}

// ---- Live events

Translator ByOtherLocale(u32 code) {
    // These cache events are recognized by their code when they arrive with a locale that
    // TranslatorFor does not list.
    if (code == MR_EVT_CTRL_LDS_CACHE_DISCARDED_BY_USER) return Translator::Ctrl;
    if (IsAmong(code,
                {MR_EVT_LD_CACHE_DISCARDED, MR_EVT_LD_CACHE_PINNED, MR_EVT_LD_CACHE_DESTAGED})) {
        return Translator::Ld;
    }
    return Translator::None;
}

void Translate(Translator translator, const SL_EVENT_DETAIL_T& aen) {
    switch (translator) {
        case Translator::Ld: return ProcessSlEventLocaleLd(aen);
        case Translator::Pd:
            // Disk and enclosure events pass this filter first. The other translators get their
            // events unfiltered.
            if (!isUnsupportedEnclForHBAExternal(aen)) ProcessSlEventLocalePd(aen);
            return;
        case Translator::Enclosure:
            if (!isUnsupportedEnclForHBAExternal(aen)) ProcessSlEventLocaleEnclosure(aen);
            return;
        case Translator::Bbu: return ProcessSlEventLocaleBbu(aen);
        case Translator::Sas: return ProcessSlEventLocaleSas(aen);
        case Translator::Ctrl: return ProcessSlEventLocaleCtrl(aen);
        case Translator::Config: return ProcessSlEventLocaleConfig(aen);
        case Translator::Cluster: return ProcessSlEventLocaleCluster(aen);
        case Translator::None:
            DebugPrint("SASMOK:ProcessSlCallbackEvent: Unprocessed Event Local %u",
                       aen.evtDetail.cl.locale);
            return;
    }
}

}  // namespace

bool IsTargetChangedSense(const MR_EVT_DETAIL& event) {
    // The arguments are read through the member that argType names, so both tests come before the
    // sense data is touched.
    if (event.code != MR_EVT_PD_SENSE || event.argType != MR_EVT_ARGS_CDB_SENSE) return false;
    const auto& argument = event.args.cdbSense;
    const std::span<const u8> sense(argument.sense);
    // The length comes from the firmware and may exceed the array, while `first` requires a count
    // within it. A length of 0 leaves an empty span, which DecodeSense answers with no value.
    const auto codes =
        DecodeSense(sense.first(std::min<size_t>(argument.senseLength, sense.size())));
    return codes && codes->key == SENSE_KEY_UNIT_ATTENTION &&
           codes->asc == ASC_TARGET_CONDITIONS_CHANGED;
}

Translator TranslatorFor(const MR_EVT_DETAIL& event) {
    // They carry the locale of the disk, but only the controller's translator knows them.
    if (IsNvmeRecovery(event.code)) return Translator::Ctrl;
    switch (event.cl.locale) {
        case MR_EVT_LOCALE_LD:
        case AEN_SL_LOCALE_LD_CONFIG: return Translator::Ld;
        case MR_EVT_LOCALE_PD:
        case AEN_SL_LOCALE_PD_SAS:
        case AEN_SL_LOCALE_PD_CONFIG: return Translator::Pd;
        case MR_EVT_LOCALE_ENCL:
        case AEN_SL_LOCALE_ENCL_PD: return Translator::Enclosure;
        case MR_EVT_LOCALE_BBU:
        case AEN_SL_LOCALE_BBU_CONFIG: return Translator::Bbu;
        case MR_EVT_LOCALE_SAS: return Translator::Sas;
        case MR_EVT_LOCALE_CTRL:
        case AEN_SL_LOCALE_CTRL_CONFIG: return Translator::Ctrl;
        case MR_EVT_LOCALE_CONFIG: return Translator::Config;
        case MR_EVT_LOCALE_CLUSTER: return Translator::Cluster;
        default: return ByOtherLocale(event.code);
    }
}

// The class proposes an alert, the code may replace or remove it, and only an alert that remains
// gets a text. toControllerFirst survives the removal, so a result without an alert can still mean
// work for the caller.
ReplayedEvent ReplayedEventAlert(const MR_EVT_DETAIL& event, const std::string& certifiedText) {
    ReplayedEvent replayed;
    replayed.alert = ClassAlert(event, &replayed.toControllerFirst);
    if (!replayed.alert) return replayed;
    // Replaces the general alert of the class, but only if the class gave one: a personality
    // change logged as debug has already been dropped above.
    if (event.code == MR_EVT_CTRL_PERSONALITY_CHANGE) {
        replayed.alert = SS_ALERT_CONTROLLER_PERSONALITY_CHANGED;
    }
    if (!SentWhenReplayed(event, certifiedText)) {
        replayed.alert.reset();
        return replayed;
    }
    replayed.text = ReplayedText(event);
    return replayed;
}

// For an unknown personality the text is empty but still present, so a replayed event is sent with
// an empty text and not with NULL.
std::string PersonalityName(const MR_EVT_DETAIL& event) {
    // The event's first argument byte is the new personality.
    switch (event.args.bytes[0]) {
        case MR_CTRL_PERSONALITY_RAID: return "RAID";
        case MR_CTRL_PERSONALITY_HBA: return "HBA";
        case MR_CTRL_PERSONALITY_ENHANCED_HBA: return "Enhanced HBA";
        default: return "";
    }
}

// The disk sits at a different place in each argument layout. Any type not listed is read as a
// plain disk argument, so the result means something only for events that name a disk.
MR_EVT_ARG_PD EventDisk(const MR_EVT_DETAIL& event) {
    switch (event.argType) {
        case MR_EVT_ARGS_PD_LBA: return event.args.pdLba.pd;
        case MR_EVT_ARGS_PD_LBA_LD: return event.args.pdLbaLd.pd;
        case MR_EVT_ARGS_LD_LBA_PD_LBA: return event.args.ldLbaPdLba.pd;
        default: return event.args.pd;
    }
}

std::string EventDescription(const MR_EVT_DETAIL& event) {
    std::string_view text = FixedText(event.description);
    if (event.code == MR_EVT_CTRL_FLASH_IMAGE) {
        // The search runs from the end, so "device v5.1" is cut to "v5.1" and not to "vice v5.1".
        // Without a 'v' the text stays whole.
        if (const size_t version = text.rfind('v'); version != std::string_view::npos) {
            text.remove_prefix(version);
        }
    }
    return std::string(text);
}

bool isUnsupportedEnclForHBAExternal(const SL_EVENT_DETAIL_T& event) {
    // Tested first, as it needs no lookup in the store. An event of a disk in an enclosure is
    // never filtered.
    if (EventDisk(event.evtDetail).enclIndex != MR_ENCL_NONE) return false;
    OwnedSet controller;
    GetControllerObject(nullptr, event.ctrlId, &controller);
    // If the controller is not stored its model is unknown, and the event is let through.
    return controller && MODELS_POSITION_255_EVENT_FILTER.Contains(ModelOf(controller.get()));
}

void ProcessSlCallbackEvent(const SL_EVENT_DETAIL_T* aen) {
    if (!aen) return;
    const MR_EVT_DETAIL& event = aen->evtDetail;
    DebugPrint("SASMOK:ProcessSlCallbackEvent: cid=%u sequence=%u code=%u locale=%u class=%d",
               aen->ctrlId, event.seqNum, event.code, event.cl.locale,
               static_cast<int>(event.cl.eventClass));
    // Also a controller without a window of its own counts as replaying.
    if (CheckForPlayBackMode(aen->ctrlId, event.seqNum) != PLAYBACK_INACTIVE) {
        return ReportReplayed(*aen);
    }
    // Reached only by live events, so the translators are free to walk the controller and change
    // what is stored.
    Translate(TranslatorFor(event), *aen);
}

}  // namespace sasmok
