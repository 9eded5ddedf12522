// The entries of IPMI_LIBRARY for the key server and the remote access controller.
#include <algorithm>
#include <cstring>

#include "platform/hardware/access.h"
#include "platform/hardware/key_server.h"
#include "standin/controllers/simulator.h"
#include "standin/hardware/queries.h"

using namespace standin;

namespace {

HardwareReply MalformedChange(Machine& machine, const HardwareCall& call) {
    return MalformedQuery(machine, call);
}

HardwareReply Change(HardwareChange* change, const HardwareCall& call) {
    const bool wellFormed = call.channel == IPMI_CHANNEL && call.timeout > 0;
    return ChangeHardware(wellFormed ? change : MalformedChange, call);
}

std::vector<u8> Sent(const u8* data, size_t size) {
    return data ? std::vector<u8>(data, data + size) : std::vector<u8>();
}

// Replies are freed with ZQHIPMIFreeGeneric, which is delete[].
u8* Give(const HardwareReply& reply, u16* length, s32* status, u16* offset) {
    *status = reply.status;
    if (reply.offset) *offset = *reply.offset;
    *length = reply.bytes ? static_cast<u16>(reply.bytes->size()) : 0;
    if (!reply.bytes) return nullptr;
    u8* buffer = new u8[reply.bytes->size()];
    std::ranges::copy(*reply.bytes, buffer);
    return buffer;
}

}  // namespace

u8* ZQHIPMeKMSGetConfiguration(u8 channel, u8 profile, u16* length, s32* status, u16* offset,
                               u8 item, u8* /*reserved*/, s32 timeout) {
    const HardwareCall call{.entry = __func__,
                            .channel = channel,
                            .offset = *offset,
                            .wanted = *length,
                            .timeout = timeout,
                            .profile = profile,
                            .item = item};
    return Give(Change(ProfileReadChange, call), length, status, offset);
}

s32 ZQHIPMeKMSSetConfiguration(u8 channel, u8 profile, u16 length, u8* /*reserved*/, const u8* data,
                               u16* /*reservedToo*/, s32 timeout) {
    // Until a write has been announced, `data` is only the item's id.
    bool announced = false;
    WithMachine([&](const Machine& machine) {
        announced = machine.platform.keyServer.announced.has_value();
    });
    const HardwareCall call{.entry = __func__,
                            .channel = channel,
                            .wanted = length,
                            .timeout = timeout,
                            .profile = profile,
                            .data = Sent(data, announced ? length : 1)};
    return Change(ProfileWriteChange, call).status;
}

s32 ZQHIPMGetKMSConnStatus(u8 channel, u8* /*reserved*/, u8 profile, s32 timeout) {
    const HardwareCall call{
        .entry = __func__, .channel = channel, .timeout = timeout, .profile = profile};
    return Change(ConnectionTestChange, call).status;
}

u8* ZQHIPMeKMSGetLockingKey(u8 channel, u16* length, u8* command, s32* status, const u8* payload,
                            u16* offset, s32 timeout) {
    const HardwareCall call{.entry = __func__,
                            .channel = channel,
                            .offset = *offset,
                            .wanted = *length,
                            .timeout = timeout,
                            .exchange = *command,
                            .data = Sent(payload, *length)};
    const HardwareReply reply = Change(KeyRequestChange, call);
    // A key request is given its exchange's id; a read of an answer keeps the one it names, unless
    // the reply names another.
    if (payload || reply.exchange != 0) *command = reply.exchange;
    return Give(reply, length, status, offset);
}

s32 ZQHIPMGetCmdStatus(u8 channel, u8* command, s32 timeout) {
    const HardwareCall call{
        .entry = __func__, .channel = channel, .timeout = timeout, .exchange = *command};
    return Change(KeyExchangeStatusChange, call).status;
}

s32 ZQHIPMSetQOBExtendedConfigParameter(u8 channel, u8 reserved, u8 netFnLun, u8 command,
                                        u32 enterprise, u16 reservation, u8 token, u8 index,
                                        u16 offset, u16 size, u16* written, u8 reservedToo,
                                        const u8* data, s32 timeout) {
    const bool known = reserved == 0 && netFnLun == IPMI_QOB_NETFN_LUN &&
                       command == IPMI_QOB_SET_EXTENDED_CONFIG && reservation == 0 && offset == 0 &&
                       reservedToo == 0 && data;
    const HardwareCall call{.entry = __func__,
                            .channel = channel,
                            .offset = offset,
                            .wanted = size,
                            .timeout = timeout,
                            .data = Sent(data, size),
                            .enterprise = enterprise,
                            .token = token,
                            .index = index};
    const HardwareReply reply = Change(known ? TokenWriteChange : MalformedChange, call);
    if (written) *written = reply.status == 0 ? size : 0;
    return reply.status;
}
