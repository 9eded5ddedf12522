// The item that corrects the time of day of the controllers of the first library once an hour.
#include "sasmok/events/clock_resync.h"

#include <cstdlib>

#include "sasmok/core/log.h"
#include "sasmok/core/requests.h"
#include "sasmok/events/monitors.h"
#include "sasmok/events/sasaen.h"

namespace sasmok {
namespace {

constexpr int kMinutesPerHour = 60;

// Controller ids from here up belong to the other libraries.
constexpr u32 kFirstOtherLibraryId = 0x1000000;

// Minutes since midnight, from 0 to 1439: 13:05 gives 785.
int MinuteOfDay(int hour, int minute) { return hour * kMinutesPerHour + minute; }

// Reads the controller's clock, compares it with the host's and writes it back only when they are
// too far apart. A failure ends the attempt for this controller alone, and the next run of the
// item tries again.
void Resync(u32 ctrlId) {
    MR_TIME_STAMP stamp;
    if (const u32 status = ReadDcmd(ctrlId, MR_DCMD_CTRL_TIME_GET, &stamp)) {
        DebugPrint("SASMOK:ResyncControllerClock: clock of %08X not read (%u)", ctrlId, status);
        return;
    }
    // Taken after the controller has answered, so a slow read does not make the time that is
    // written older.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return;
    if (!ClockNeedsSetting(local, stamp)) return;
    MR_TIME_STAMP corrected = WithLocalTimeOfDay(stamp, local);
    DebugPrint("SASMOK:ResyncControllerClock: %08X %02u:%02u -> %02u:%02u:%02u", ctrlId, stamp.hour,
               stamp.min, corrected.hour, corrected.min, corrected.sec);
    if (const u32 status =
            SendDcmd(ctrlId, MR_DCMD_CTRL_TIME_SET, SL_DIR_WRITE, BytesOf(corrected))) {
        DebugPrint("SASMOK:ResyncControllerClock: clock of %08X not set (%u)", ctrlId, status);
    }
}

}  // namespace

bool ClockNeedsSetting(const std::tm& local, const MR_TIME_STAMP& controller) {
    // Around midnight the difference says nothing: host 23:59 and controller 00:01 are two minutes
    // apart, yet the subtraction would give 1438.
    if (local.tm_hour == 0 || controller.hour == 0) return false;
    const int drift =
        MinuteOfDay(local.tm_hour, local.tm_min) - MinuteOfDay(controller.hour, controller.min);
    // The tolerance itself still passes: against a host at 13:05, a controller at 13:03 is left
    // alone and one at 13:02 is set.
    return std::abs(drift) > CLOCK_TOLERANCE_MINUTES;
}

// Works on its own copy, so Resync can still log the old time. The seconds are written although
// ClockNeedsSetting does not compare them.
MR_TIME_STAMP WithLocalTimeOfDay(MR_TIME_STAMP controller, const std::tm& local) {
    controller.hour = static_cast<u8>(local.tm_hour);
    controller.min = static_cast<u8>(local.tm_min);
    controller.sec = static_cast<u8>(local.tm_sec);
    return controller;
}

int ResyncControllerClock(void* context, s32* nextInterval) {
    if (!context) return WORK_ITEM_END;
    auto& item = *static_cast<_BTM_IFUNCTION_PKT*>(context);
    if (nextInterval) *nextInterval = item.timeSetting;
    item.fStarted = 1;
    // The ids are fetched on each run, not kept in the item, so the list follows the controllers
    // known at that time.
    for (const u32 ctrlId : OurControllerIds(__func__)) {
        if (ctrlId < kFirstOtherLibraryId) Resync(ctrlId);
    }
    return WORK_ITEM_KEEP;
}

int ResyncControllerClockStart() {
    return SubmitMonitor(ResyncControllerClock, CLOCK_RESYNC_INTERVAL) ? 0 : -1;
}

}  // namespace sasmok
