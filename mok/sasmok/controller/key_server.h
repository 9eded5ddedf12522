// The key server, reached through the management controller by the optional hardware-access
// library. Calls block while the management controller works: up to a profile's time-out for a
// key. Any thread may call them between Initialize and Terminate; nothing but the library handle
// is shared.
#pragma once

#include "platform/types.h"
#include "sasmok/core/secret.h"

namespace sasmok {

inline constexpr size_t QKM_KEY_ID_SIZE = 256;  // a terminated text
inline constexpr size_t QKM_KEY_SIZE = 32;      // binary

// A drive-locking key as the key server gave it. Both buffers are wiped when it goes.
struct LockingKey {
    Secret<QKM_KEY_ID_SIZE> keyId;
    u8 keyIdLength = 0;
    Secret<QKM_KEY_SIZE> key;  // `keyLength` bytes
    u8 keyLength = 0;
};

// Fetches the key of `keyId`, or, without one, a new key and the id that the server gave it.
// Returns 0 with a key of at least one byte, or a host status from 2278 to 2283. With a key id,
// `result` holds that id. Key and key id never reach the debug log.
u32 GetLockingKey(const char* keyId, LockingKey* result);

// The host status for a key server's code, which is not 0.
u32 sasGetQKMErrorCode(s32 code);

}  // namespace sasmok
