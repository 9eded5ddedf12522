// What the stand-in's own libraries share. The rig has no use for it.
#pragma once

#include <string>

#include "platform/host/codes.h"
#include "standin/host/census.h"
#include "standin/host/faults.h"

namespace standin {

inline constexpr u32 HOST_STATUS_FAILED = 0xFFFFFFFF;
inline constexpr u32 HOST_STATUS_BAD_ARGUMENT = 2;

// Ends the process over a call that would corrupt or hang a real host.
[[noreturn]] void Misuse(const char* what);

// Counts the call, and tells whether it is to fail.
bool Fails(HostCall call);
Duration ThreadStartDelay();

void CountCreated(Resource resource);
void CountReleased(Resource resource);

// A member that counts the object it is part of.
template <Resource resource>
struct Counted {
    Counted() { CountCreated(resource); }
    ~Counted() { CountReleased(resource); }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
};

// The host's way to hand out a value: `size` is the buffer's on the way in and the value's on the
// way out, and a buffer that is too small stays untouched.
u32 CopyOut(const void* value, size_t valueSize, void* buffer, u32* size);
u32 CopyOut(const std::string& text, char* buffer, u32* size);

}  // namespace standin
