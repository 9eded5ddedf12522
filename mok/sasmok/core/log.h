// The debug log. Ordinary lines go straight to the host's DebugPrint and begin "SASMOK:", the
// function's name and a colon. Text from outside is only ever an argument, never the format.
#pragma once

#include <cstdint>
#include <new>

#include "platform/host/codes.h"
#include "platform/host/property_set.h"
#include "platform/host/support.h"

namespace sasmok {

// A line of detail. A macro, so that the compiler checks the format.
#define LOG_DETAIL(...) DebugPrint2(DEBUG_FACILITY_STORAGE, DEBUG_LEVEL_DETAIL, __VA_ARGS__)

// The arguments of "%.*s" for a string_view.
#define TEXT_ARG(view) static_cast<int>((view).size()), (view).data()

// For "%llu" and "%llX", which a u64 does not match on every system.
constexpr unsigned long long Wide(u64 value) { return value; }

// For "%x": enough of a handle to recognise it again.
inline unsigned HandleTag(const void* handle) {
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(handle));
}

// Writes a function's exit line and passes its status on.
u32 LogExit(const char* function, u32 status);

// Dumps a set, without the secrets it holds, when the debug state is on.
void DumpSet(const SDOConfig* set, u32 level = DEBUG_LEVEL_DETAIL);

// Runs `work` and turns whatever it throws into a status. Every way into the plug-in goes through
// here: the entry, the libraries' callback and each thread's loop.
u32 Contained(const char* function, auto&& work) noexcept {
    try {
        work();
        return SS_STATUS_SUCCESS;
    } catch (const std::bad_alloc&) {
        DebugPrint("SASMOK:%s: out of memory", function);
        return SS_STATUS_NO_MEMORY;
    } catch (...) {
        DebugPrint("SASMOK:%s: unexpected exception", function);
        return SS_STATUS_FAILED;
    }
}

// The same for work that has a status of its own.
u32 ContainedStatus(const char* function, auto&& work) noexcept {
    u32 status = SS_STATUS_SUCCESS;
    const u32 thrown = Contained(function, [&] { status = work(); });
    return thrown != SS_STATUS_SUCCESS ? thrown : status;
}

}  // namespace sasmok
