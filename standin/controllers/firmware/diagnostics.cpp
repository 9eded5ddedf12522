// The controller's clock and its console log.
#include "platform/storelib/diagnostics.h"

#include <algorithm>
#include <ctime>

#include "standin/controllers/firmware/requests.h"
#include "standin/host/clock.h"

namespace standin {
namespace {

// std::tm counts its years from 1900.
constexpr int kFirstYear = 1900;
// This is the start of 2000 in Unix seconds, UTC. ControllerTime counts from there, so adding it
// gives a value that gmtime_r understands.
constexpr std::time_t kStartOf2000 = 946'684'800;

// The firmware's clock runs in no zone, so it is broken down as it stands.
u32 GetTime(Exchange& x) {
    const std::time_t now = ControllerTime(x.controller, WallTime()) + kStartOf2000;
    std::tm parts{};
    gmtime_r(&now, &parts);
    // std::tm counts months from 0 and years from 1900, so March 2024 arrives as tm_mon 2 and
    // tm_year 124 and leaves as 3 and 2024.
    return Answer(x.data, MR_TIME_STAMP{.year = static_cast<u16>(parts.tm_year + kFirstYear),
                                        .month = static_cast<u8>(parts.tm_mon + 1),
                                        .day = static_cast<u8>(parts.tm_mday),
                                        .hour = static_cast<u8>(parts.tm_hour),
                                        .min = static_cast<u8>(parts.tm_min),
                                        .sec = static_cast<u8>(parts.tm_sec)});
}

// Each field is tested only against its own range, and the year may not precede 2000, where the
// controller's clock begins. Hours stop at 23 and minutes and seconds at 59.
bool IsValid(const MR_TIME_STAMP& stamp) {
    constexpr int kLastMonth = 12;
    constexpr int kLastDay = 31;
    constexpr int kHours = 24;
    constexpr int kMinutes = 60;
    return stamp.year >= 2000 && stamp.month >= 1 && stamp.month <= kLastMonth && stamp.day >= 1 &&
           stamp.day <= kLastDay && stamp.hour < kHours && stamp.min < kMinutes &&
           stamp.sec < kMinutes;
}

u32 SetTime(Exchange& x) {
    const auto stamp = Received<MR_TIME_STAMP>(x.data);
    if (!IsValid(stamp)) return MFI_STAT_INVALID_PARAMETER;
    std::tm parts{.tm_sec = stamp.sec,
                  .tm_min = stamp.min,
                  .tm_hour = stamp.hour,
                  .tm_mday = stamp.day,
                  .tm_mon = stamp.month - 1,
                  .tm_year = stamp.year - kFirstYear};
    // The controller keeps only its distance from the host's clock, so its time goes on running
    // after it is set. A stamp one hour ahead of the host stores 3600. timegm reads the stamp
    // without a zone, as gmtime_r does in GetTime, so both directions agree.
    x.controller.clockOffset = static_cast<s32>(timegm(&parts) - WallTime());
    LogEvent(x.controller, MakeEvent(MR_EVT_CTRL_TIME_SET, MR_EVT_LOCALE_CTRL, MR_EVT_CLASS_INFO,
                                     "Time established since power on"));
    return MFI_STAT_OK;
}

// As much of the log from the offset on as the reader has room for.
u32 ReadConsoleLog(Exchange& x) {
    const std::string& log = x.controller.ttyLog;
    // An offset past the end is moved back to it. For a log of 100 bytes, offset 500 becomes 100
    // and the read succeeds with 0 bytes; offset 90 with room for 64 returns the last 10.
    // actualOffset tells the caller which offset was used.
    const std::size_t offset = std::min<std::size_t>(x.mailbox.words[0], log.size());
    // The subtraction needs a buffer at least as long as the part before data, which is what the
    // first size in kConsoleLogSizes stands for. A shorter one would wrap to a huge room.
    const std::size_t room = x.data.size() - offsetof(MR_TTY_DATA, data);
    const std::size_t count = std::min(room, log.size() - offset);
    MR_TTY_DATA head{.actualOffset = static_cast<u32>(offset),
                     .actualByteCount = static_cast<u32>(count)};
    // Only the fields before data are copied from head. The buffer may be shorter than a full
    // MR_TTY_DATA, so copying the whole structure could run past its end.
    std::copy_n(reinterpret_cast<const u8*>(&head), offsetof(MR_TTY_DATA, data), x.data.begin());
    std::copy_n(log.begin() + static_cast<std::ptrdiff_t>(offset), count,
                x.data.begin() + offsetof(MR_TTY_DATA, data));
    return MFI_STAT_OK;
}

constexpr DataSize kConsoleLogSizes{offsetof(MR_TTY_DATA, data), sizeof(MR_TTY_DATA)};

constexpr RequestRow kRows[] = {
    {MR_DCMD_CTRL_TIME_GET, EXACTLY<MR_TIME_STAMP>, GetTime},
    {MR_DCMD_CTRL_TIME_SET, EXACTLY<MR_TIME_STAMP>, SetTime, SL_DIR_WRITE},
    {MR_DCMD_CTRL_TTY_READ, kConsoleLogSizes, ReadConsoleLog},
};

}  // namespace

RequestRows DiagnosticRequests() { return kRows; }

}  // namespace standin
