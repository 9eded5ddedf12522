// C library functions that the program overrides for every library it loads.
#include <dlfcn.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cerrno>

#include "standin/host/clock.h"
#include "standin/host/loader.h"

extern "C" {

int sysinfo(struct sysinfo* info) noexcept {
    if (standin::SysinfoFailing()) {
        errno = EFAULT;
        return -1;
    }
    *info = {};
    info->uptime = std::chrono::floor<std::chrono::seconds>(standin::Uptime()).count();
    return 0;
}

time_t time(time_t* result) noexcept {
    const time_t now = standin::WallTime();
    if (result) *result = now;
    return now;
}

int usleep(useconds_t microseconds) {
    standin::Sleep(std::chrono::ceil<standin::Duration>(std::chrono::microseconds(microseconds)));
    return 0;
}

void* dlopen(const char* path, int flags) noexcept {
    static const auto next = reinterpret_cast<decltype(&dlopen)>(dlsym(RTLD_NEXT, "dlopen"));
    const bool loads = path && !(flags & RTLD_NOLOAD);
    return next(loads ? standin::RedirectLibrary(path) : path, flags);
}

}  // extern "C"
