// Event monitoring: registration for the controllers' events, their translation into alerts,
// progress and rediscoveries, and the monitors that poll what no event reports.
//
// Registration and the monitors run on the scheduler thread, the translators on the event thread,
// one event at a time and in the order of delivery.
#pragma once

#include <array>
#include <string>

#include "platform/storelib/events.h"

namespace sasmok {

// ---- Registration and replay

// Host command 21. Queues the registration and returns at once: 0, or -1 when nothing was queued.
u32 sasStartMonitoring();

// Registers for every library's events and starts the monitors. 0, a library's status or
// SS_STATUS_FAILED.
u32 SASStartAEN();

// Fetches a backlog too long to be replayed through the callback, two seconds from now, and
// reports it as past-event alerts. 0 or -1.
int GetPastEventsStart(u32 controllerId, u32 firstSeqnum, u32 lastSeqnum);

// ---- Dispatch

// Locales that the firmware sends combined.
enum AEN_SL_EVT_LOCALES : u16 {
    AEN_SL_LOCALE_ENCL_PD = MR_EVT_LOCALE_ENCL | MR_EVT_LOCALE_PD,
    AEN_SL_LOCALE_PD_SAS = MR_EVT_LOCALE_PD | MR_EVT_LOCALE_SAS,
    AEN_SL_LOCALE_LD_CONFIG = MR_EVT_LOCALE_LD | MR_EVT_LOCALE_CONFIG,
    AEN_SL_LOCALE_PD_CONFIG = MR_EVT_LOCALE_PD | MR_EVT_LOCALE_CONFIG,
    AEN_SL_LOCALE_BBU_CONFIG = MR_EVT_LOCALE_BBU | MR_EVT_LOCALE_CONFIG,
    AEN_SL_LOCALE_CTRL_CONFIG = MR_EVT_LOCALE_CTRL | MR_EVT_LOCALE_CONFIG,
};

// The event thread's handler of a controller's event. The record stays the caller's.
void ProcessSlCallbackEvent(const SL_EVENT_DETAIL_T* aen);

// The disk that an event names: the `pd` at the start of its arguments, or the one after the
// block address of those that lead with one.
MR_EVT_ARG_PD EventDisk(const MR_EVT_DETAIL& event);

// The firmware's text of the event, cut to its field. For a flash-image event, the text from its
// last "v" on, when there is one, and otherwise the whole text.
std::string EventDescription(const MR_EVT_DETAIL& event);

// Disk and enclosure events of an external enclosure that the adapter does not support.
bool isUnsupportedEnclForHBAExternal(const SL_EVENT_DETAIL_T& event);

// ---- State tables

// At most two alerts, in the order in which they are sent.
struct StateAlerts {
    std::array<u32, 2> alerts{};
    u32 count = 0;
};

// 0, or SS_STATUS_FAILED for an event that is no valid state change. The disk table also removes
// stale properties from the stored disk and may note a configuration change.
u32 sasAdiskStateTranslate(const SL_EVENT_DETAIL_T& event, StateAlerts* result);
u32 sasVdiskStateTranslate(const SL_EVENT_DETAIL_T& event, StateAlerts* result);

// ---- Translators, one for each locale

void ProcessSlEventLocalePd(const SL_EVENT_DETAIL_T& event);
void ProcessSlEventLocaleLd(const SL_EVENT_DETAIL_T& event);
void ProcessSlEventLocaleCtrl(const SL_EVENT_DETAIL_T& event);
void ProcessSlEventLocaleEnclosure(const SL_EVENT_DETAIL_T& event);
void ProcessSlEventLocaleBbu(const SL_EVENT_DETAIL_T& event);
void ProcessSlEventLocaleSas(const SL_EVENT_DETAIL_T& event);
void ProcessSlEventLocaleConfig(const SL_EVENT_DETAIL_T& event);
void ProcessSlEventLocaleCluster(const SL_EVENT_DETAIL_T& event);

// ---- Monitors. Each start function submits its work item to the scheduler.

int StartSmartMonitor();           // 0, or -1 when no controller could be listed
int ClearProcessesEventsStart();   // 0 or -1
int ResyncControllerClockStart();  // 0 or -1
u32 StartBatteryMonitor();         // 0 or SS_STATUS_FAILED

// ---- Log dumps

int ControllerTTYLogDumpStart();  // 0 or -1
int EMMLogDumpStart();            // 0 or -1

// Writes the firmware's console log of the controller with that storelib id to its file, which
// `overwrite` 0 starts afresh. 0, also when there is nothing to write; SS_STATUS_FAILED or
// SS_STATUS_LOG_WRITE_FAILED.
u32 ControllerDumpLogWrite(u32 ControllerNum, u32 overwrite);

// Appends a record for each enclosure module behind the controller. 0 or SS_STATUS_FAILED.
u32 EMMDumpLogWrite(u32 ControllerNum, u32 overwrite);

}  // namespace sasmok
