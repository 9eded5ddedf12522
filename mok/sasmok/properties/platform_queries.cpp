#include "sasmok/properties/platform_queries.h"

#include "sasmok/core/bounds.h"
#include "sasmok/core/log.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

// The one platform that tells its backplanes only through the utility call, and how much that
// call is asked for.
constexpr u16 kUtilityTopologySystemId = 0x0A10;
constexpr u8 kUtilityTopologyLength = 12;

constexpr s32 kNotCalled = 255;

// The outputs of one query. Frees the reply.
struct IpmiAnswer {
    IpmiAnswer() = default;
    IpmiAnswer(const IpmiAnswer&) = delete;
    IpmiAnswer& operator=(const IpmiAnswer&) = delete;
    ~IpmiAnswer() {
        if (reply && cache->globals.kobiProcFreeGeneric) cache->globals.kobiProcFreeGeneric(reply);
    }

    std::span<const u8> bytes() const { return {reply, reply ? length : size_t{0}}; }

    u8* reply = nullptr;
    u8 length = 0;
    s32 status = kNotCalled;
};

void AskForBackplanes(IpmiAnswer& answer) {
    if (GetSystemID() == kUtilityTopologySystemId) {
        if (const auto ask = cache->globals.kobiProcGetHostBPTopologyUtil) {
            answer.reply = ask(IPMI_CHANNEL, IPMI_DEFAULT_TIMEOUT, kUtilityTopologyLength,
                               &answer.length, &answer.status);
        }
    } else if (const auto ask = cache->globals.kobiProcGetHostBPTopology) {
        answer.reply = ask(IPMI_CHANNEL, IPMI_DEFAULT_TIMEOUT, &answer.length, &answer.status);
    }
}

}  // namespace

u16 GetSystemID() {
    const auto ask = cache->globals.kobiGetHostInfoEx;
    if (!ask) {
        DebugPrint("SASMOK:GetSystemID: host information is not available");
        return 0;
    }
    u8 machineId = 0;
    u16 systemId = 0;
    u16 productClass = 0;
    if (!ask(&machineId, &systemId, &productClass)) return 0;
    DebugPrint("SASMOK:GetSystemID: machine id 0x%x, system id 0x%x, product class 0x%x", machineId,
               systemId, productClass);
    return systemId;
}

u32 GetSystemLockdown() {
    IpmiAnswer answer;
    if (const auto ask = cache->globals.kobiProcGetSystemLockdown) {
        answer.length = sizeof(IPMI_LOCKDOWN_REPLY);
        answer.reply = ask(IPMI_CHANNEL, answer.length, 0, &answer.status, IPMI_DEFAULT_TIMEOUT);
    }
    for (const u8 byte : answer.bytes()) DebugPrint("SASMOK:GetSystemLockdown: 0x%02x", byte);
    if (const auto reply = RecordAt<IPMI_LOCKDOWN_REPLY>(answer.bytes(), 0)) {
        cache->configLockdown = reply->lockdown;
    }
    return LogExit("GetSystemLockdown", static_cast<u32>(answer.status));
}

u8 GetBayId() {
    IpmiAnswer answer;
    AskForBackplanes(answer);
    size_t offset = IPMI_TOPOLOGY_RECORDS_OFFSET;
    while (const auto backplane = RecordAt<IPMI_BACKPLANE_RECORD>(answer.bytes(), offset)) {
        if (!(backplane->attachment & IPMI_BACKPLANE_NOT_ON_SYSTEM_BOARD)) return backplane->bay;
        offset += sizeof *backplane;
    }
    return NO_BAY;
}

std::optional<IPMI_SPLIT_MODE_REPLY> GetSplitMode(u8 bay) {
    IpmiAnswer answer;
    if (const auto ask = cache->globals.kobiProcGetBPSplitMode) {
        answer.reply = ask(IPMI_CHANNEL, bay, IPMI_DEFAULT_TIMEOUT, &answer.length, &answer.status);
    }
    if (answer.length != sizeof(IPMI_SPLIT_MODE_REPLY)) return std::nullopt;
    return RecordAt<IPMI_SPLIT_MODE_REPLY>(answer.bytes(), 0);
}

}  // namespace sasmok
