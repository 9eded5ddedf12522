#include "standin/host/support/internal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/support.h"

namespace standin {

void Misuse(const char* what) {
    std::fprintf(stderr, "misuse of the host: %s\n", what);
    std::abort();
}

u32 CopyOut(const void* value, size_t valueSize, void* buffer, u32* size) {
    if (!size) return HOST_STATUS_BAD_ARGUMENT;
    const u32 room = buffer ? *size : 0;
    *size = static_cast<u32>(valueSize);
    if (valueSize > room) return SM_STATUS_BUFFER_TOO_SMALL;
    if (valueSize > 0) std::memcpy(buffer, value, valueSize);
    return SS_STATUS_SUCCESS;
}

u32 CopyOut(const std::string& text, char* buffer, u32* size) {
    return CopyOut(text.c_str(), text.size() + 1, buffer, size);
}

}  // namespace standin
