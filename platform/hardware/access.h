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

}  // extern "C"
