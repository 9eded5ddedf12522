// The entries of IPMI_LIBRARY.
#include <algorithm>
#include <cstdlib>

#include "platform/hardware/access.h"
#include "standin/hardware/queries.h"

using namespace standin;

namespace {

// Two allocators, so that AddressSanitizer reports a reply that is freed in the wrong way.
u8* ForFreeGeneric(size_t size) { return new u8[size]; }
u8* ForFree(size_t size) { return static_cast<u8*>(std::malloc(size)); }

u8* Ask(HardwareQuery* query, const HardwareCall& call, u8* length, s32* status,
        u8* (*allocate)(size_t) = ForFreeGeneric) {
    const bool wellFormed = call.channel == IPMI_CHANNEL && call.timeout > 0;
    const HardwareReply reply = AskHardware(wellFormed ? query : MalformedQuery, call);
    *status = reply.status;
    *length = reply.bytes ? reply.bytes->size() : 0;
    if (!reply.bytes) return nullptr;
    u8* buffer = allocate(reply.bytes->size());
    std::ranges::copy(*reply.bytes, buffer);
    return buffer;
}

}  // namespace

u8* ZQHIPMOEMSepGetHostBpTopology(u8 channel, s32 timeout, u8* length, s32* status) {
    return Ask(TopologyQuery, {.entry = __func__, .channel = channel, .timeout = timeout}, length,
               status);
}

u8* ZQHIPMOEMSepGetHostBpTopologyUtil(u8 channel, s32 timeout, u8 wanted, u8* length, s32* status) {
    const HardwareCall call{
        .entry = __func__, .channel = channel, .wanted = wanted, .timeout = timeout};
    return Ask(TopologyQuery, call, length, status);
}

u8* ZQHIPMOEMSepGetSplitModeConfig(u8 channel, u8 bay, s32 timeout, u8* length, s32* status) {
    const HardwareCall call{.entry = __func__, .channel = channel, .bay = bay, .timeout = timeout};
    return Ask(SplitModeQuery, call, length, status);
}

u8* ZQHIPMOEMGetSystemLockDown(u8 channel, u8 wanted, u8 offset, s32* status, s32 timeout) {
    const HardwareCall call{.entry = __func__,
                            .channel = channel,
                            .offset = offset,
                            .wanted = wanted,
                            .timeout = timeout};
    u8 length = 0;
    return Ask(LockdownQuery, call, &length, status);
}

u8* ZQHIPMOEMGetPCIeSSDFRU(u8 channel, u8 reserved, u8 selector, u8 bay, u8 slot, u8 wanted,
                           u8 offset, u8 device, s32 timeout, u8* length, s32* status) {
    const bool known = reserved == 0 && selector == IPMI_FRU_SELECTOR && device == IPMI_FRU_DEVICE;
    return Ask(known ? DriveFruQuery : MalformedQuery,
               {__func__, channel, bay, slot, offset, wanted, timeout}, length, status, ForFree);
}

void ZQHIPMIFreeGeneric(void* reply) { delete[] static_cast<u8*>(reply); }

// The plug-in looks these three up, and has no use for their answers.

u8* ZQHIPMOEMSepGetSingleBpConfig(u8 channel, u8 bay, s32 timeout, u8* length, s32* status) {
    const HardwareCall call{.entry = __func__, .channel = channel, .bay = bay, .timeout = timeout};
    return Ask(UnsupportedQuery, call, length, status);
}

u8* ZQHIPMOEMSepGetFwVersion(u8 channel, u8 bay, s32 timeout, u8* length, s32* status) {
    const HardwareCall call{.entry = __func__, .channel = channel, .bay = bay, .timeout = timeout};
    return Ask(UnsupportedQuery, call, length, status);
}

u8* ZQHIPMOEMSepGetFwVersionUtil(u8 channel, u8 bay, s32 timeout, u8* length, s32* status) {
    const HardwareCall call{.entry = __func__, .channel = channel, .bay = bay, .timeout = timeout};
    return Ask(UnsupportedQuery, call, length, status);
}
