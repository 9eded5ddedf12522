// The optional hardware-access libraries, through which the management controller is reached.
// They are loaded by name and entered by name; any entry may be missing.
#pragma once

#include "platform/types.h"

inline constexpr char IPMI_LIBRARY[] = "libzqhipm.so.10";
inline constexpr char HOST_INFO_LIBRARY[] = "libzqhbas.so.10";

inline constexpr u8 IPMI_CHANNEL = 0;
inline constexpr s32 IPMI_DEFAULT_TIMEOUT = 320;

// The only values with which FRU data is asked for.
inline constexpr u8 IPMI_FRU_SELECTOR = 1;
inline constexpr u8 IPMI_FRU_DEVICE = 1;

extern "C" {

// HOST_INFO_LIBRARY. True when the three outputs were written.
bool ZQHBASHostInfoEx(u8* machineId, u16* systemIdExt, u16* productClass);

// IPMI_LIBRARY. Each query returns its reply, or NULL, and a status that is 0 on success.
u8* ZQHIPMOEMSepGetHostBpTopology(u8 channel, s32 timeout, u8* length, s32* status);
u8* ZQHIPMOEMSepGetHostBpTopologyUtil(u8 channel, s32 timeout, u8 wanted, u8* length, s32* status);
u8* ZQHIPMOEMSepGetSplitModeConfig(u8 channel, u8 bay, s32 timeout, u8* length, s32* status);
u8* ZQHIPMOEMSepGetSingleBpConfig(u8 channel, u8 bay, s32 timeout, u8* length, s32* status);
u8* ZQHIPMOEMSepGetFwVersion(u8 channel, u8 bay, s32 timeout, u8* length, s32* status);
u8* ZQHIPMOEMSepGetFwVersionUtil(u8 channel, u8 bay, s32 timeout, u8* length, s32* status);
u8* ZQHIPMOEMGetSystemLockDown(u8 channel, u8 wanted, u8 offset, s32* status, s32 timeout);

// Frees the reply of any query above.
void ZQHIPMIFreeGeneric(void* reply);

// Reads `wanted` bytes at `offset` of a PCIe drive's FRU data. This reply is freed with free().
u8* ZQHIPMOEMGetPCIeSSDFRU(u8 channel, u8 reserved, u8 selector, u8 bay, u8 slot, u8 wanted,
                           u8 offset, u8 device, s32 timeout, u8* length, s32* status);

// The key server, which only the management controller talks to. Statuses are those of
// platform/hardware/key_server.h. A value or an answer is read in pieces: each call gives at most
// the `length` asked for, from `offset`, sets `length` to the bytes given and moves `offset` on to
// where the next piece starts. Asked for with length 0, a value gives its whole length as a u16.
// The replies are freed with ZQHIPMIFreeGeneric.

// An item of a profile (KMS_PROFILE_FIRST or KMS_PROFILE_SECOND).
u8* ZQHIPMeKMSGetConfiguration(u8 channel, u8 profile, u16* length, s32* status, u16* offset,
                               u8 item, u8* reserved, s32 timeout);
// Writing an item takes two calls: the value's length with the item id as `data`, then the
// KMS_ITEM_RECORD with the value.
s32 ZQHIPMeKMSSetConfiguration(u8 channel, u8 profile, u16 length, u8* reserved, const u8* data,
                               u16* reservedToo, s32 timeout);
// Whether the management controller reaches the profile's server. The first call starts a test,
// which answers IPMI_STATUS_PENDING until it ends.
s32 ZQHIPMGetKMSConnStatus(u8 channel, u8* reserved, u8 profile, s32 timeout);
// With a request as `payload`, asks for a key and gives the id of the exchange through `command`.
// It is usually IPMI_STATUS_PENDING then, and ZQHIPMGetCmdStatus says when it has ended. Without a
// payload, reads the exchange's answer.
u8* ZQHIPMeKMSGetLockingKey(u8 channel, u16* length, u8* command, s32* status, const u8* payload,
                            u16* offset, s32 timeout);
s32 ZQHIPMGetCmdStatus(u8 channel, u8* command, s32 timeout);

// Writes `size` bytes of an extended-configuration token of the remote access controller, a
// QOB_TOKEN_HEADER and its data. `enterprise` is the maker's enterprise number (3 bytes).
s32 ZQHIPMSetQOBExtendedConfigParameter(u8 channel, u8 reserved, u8 netFnLun, u8 command,
                                        u32 enterprise, u16 reservation, u8 token, u8 index,
                                        u16 offset, u16 size, u16* written, u8 reservedToo,
                                        const u8* data, s32 timeout);

}  // extern "C"
