// How a controller's event is told apart and routed, as functions of plain values.
#pragma once

#include <optional>
#include <string>

#include "sasmok/events/sasaen.h"

namespace sasmok {

// The firmware's sense event that a disk's target has changed (unit attention, target operating
// conditions changed), which comes with every insertion and says nothing of its own.
bool IsTargetChangedSense(const MR_EVT_DETAIL& event);

// Logged information that is not worth an alert, whether replayed or fetched.
inline constexpr u32 QUIET_LOGGED_INFORMATION[] = {MR_EVT_VERSION, MR_EVT_PD_INSERTED_EXT,
                                                   MR_EVT_PD_REMOVED_EXT};

// Logged events of the critical classes that stay critical as alerts; the others are warnings.
inline constexpr u32 CRITICAL_LOGGED_CODES[] = {
    MR_EVT_BBU_TBBU_DIRTY_CACHE_CONFIG_MISMATCH,
    MR_EVT_CTRL_CACHE_DISCARDED,
    MR_EVT_CTRL_CACHE_LOST_AT_REBOOT,
    MR_EVT_CTRL_CACHE_VERSION_MISMATCH,
    MR_EVT_CTRL_CRASH,
    MR_EVT_CTRL_MEM_ECC_MULTI_BIT,
    MR_EVT_CTRL_MEM_INSUFFICIENT,
};

// Whose translator, if any, an event that happens now goes to.
enum class Translator : u8 { None, Ld, Pd, Enclosure, Bbu, Sas, Ctrl, Config, Cluster };
Translator TranslatorFor(const MR_EVT_DETAIL& event);

// What a replayed event becomes: an alert on the controller, and whether the controller's
// translator sees it first.
struct ReplayedEvent {
    std::optional<u32> alert;  // none: nothing is sent
    std::optional<std::string> text;
    bool toControllerFirst = false;
};

// `certifiedText` is the non-certified-drive setting as read, "" when it is absent.
ReplayedEvent ReplayedEventAlert(const MR_EVT_DETAIL& event, const std::string& certifiedText);

// The replacement text of a personality change: the new personality's name, or "".
std::string PersonalityName(const MR_EVT_DETAIL& event);

}  // namespace sasmok
