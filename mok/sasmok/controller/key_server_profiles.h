// The two key-server profiles that the management controller keeps, and the host commands that
// read, write and test them. Every call blocks while the management controller works: a test up to
// about five minutes.
#pragma once

#include "platform/hardware/key_server.h"
#include "platform/host/mokdefs.h"

namespace sasmok {

inline constexpr size_t QKM_TEXT_SIZE = 33;  // 32 characters and the terminator

struct _QKMConfig {
    u16 port;
    u16 timeOut;  // seconds; that of the first profile also bounds the wait for a key
    char ipAddr[QKM_TEXT_SIZE];
    char devGroup[QKM_TEXT_SIZE];
};
ASSERT_SIZE(_QKMConfig, 70);
ASSERT_OFFSET(_QKMConfig, timeOut, 2);
ASSERT_OFFSET(_QKMConfig, ipAddr, 4);
ASSERT_OFFSET(_QKMConfig, devGroup, 37);

// For `which`: every item, in the order of kmsObjType.
inline constexpr u8 KMS_ALL_ITEMS = 0;

// Each gives the library's status of the last item, 0 on success. Without the library, a read
// gives 0 and leaves `config` as it was; a write gives SS_STATUS_KEY_SERVER_COMMUNICATION_ERROR.
s32 GetKMSConfigItem(u8 profile, u8 item, _QKMConfig* config);
s32 GetKMSConfig(u8 profile, _QKMConfig* config, u8 which);
s32 SetKMSConfigItem(u8 profile, u8 item, const _QKMConfig* config);
// The status of the first item that failed.
s32 SetKMSConfig(u8 profile, const _QKMConfig* config, u8 which);

// 0 when the management controller reaches the profile's server, else a status from 2278 to 2283.
s32 TestKMSConnectivity(u8 profile);

// Commands 96, 97 and 98: `param1` the request, `param8` the command set. Each answers with both
// profiles and returns 0, or SS_STATUS_NO_MEMORY.
u32 sasGetKMSConfig(_mokmulti* inp);
u32 sasSetKMSConfig(_mokmulti* inp);
u32 sasTestKMSConfig(_mokmulti* inp);

}  // namespace sasmok
