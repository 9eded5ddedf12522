#include "sasmok/core/clock.h"

#include <sys/sysinfo.h>
#include <unistd.h>

#include <cerrno>

#include "sasmok/core/log.h"

namespace sasmok {
namespace {

long Uptime(const char* caller) {
    struct sysinfo info {};
    if (sysinfo(&info) == 0) return info.uptime;
    DebugPrint("SASMOK:%s: sysinfo error %d", caller, errno);
    return 0;
}

}  // namespace

void TimeIntervalSnapshot(s32* seconds) { *seconds = static_cast<s32>(Uptime(__func__)); }

void TimeIntervalSnapshotEX(u64* seconds) { *seconds = static_cast<u64>(Uptime(__func__)); }

void Sleep(std::chrono::milliseconds duration) {
    usleep(static_cast<useconds_t>(std::chrono::microseconds(duration).count()));
}

}  // namespace sasmok
