/*
 * Turns the host's raw slots into a CreateRequest and judges its choice of disks.
 * ReadCreateRequest has to come first, since CheckDisks works on the device ids that it gathers,
 * and CompareDisks holds them against each other pair by pair.
 */
#include "sasmok/operations/create_request.h"

#include "sasmok/core/log.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/core/targets.h"

namespace sasmok {
namespace {

// No drive has more members.
constexpr size_t kMostDisksCompared = 256;

// A duplicate returns at once, while a protocol mismatch is only noted, so a duplicate met in a
// later pair still decides the status.
u32 CompareDisks(const CreateRequest& request) {
    // A disk without a protocol reads as 0, so two such disks agree.
    const auto protocol = [&](size_t disk) {
        return U32OrZero(request.disks[disk], SSPROP_BUS_PROTOCOL_U32);
    };
    const size_t count = std::min(request.disks.size(), kMostDisksCompared);
    u32 status = SS_STATUS_SUCCESS;
    for (size_t i = 0; i < count; ++i) {
        for (size_t j = i + 1; j < count; ++j) {
            if (request.deviceIds[i] == request.deviceIds[j]) return SS_STATUS_CREATE_VD_FAILED;
            if (request.rules.oneBusProtocol && protocol(i) != protocol(j)) {
                status = SS_STATUS_CACHE_DISK_MISMATCH;
                break;
            }
        }
    }
    return status;
}

}  // namespace

std::optional<CreateRequest> ReadCreateRequest(const CreateRules& rules, const _mokmulti* inp) {
    const SDOConfig* settings = FirstSetIn(inp->param0);
    const SDOConfig* controller = SetIn(inp->param4);
    const std::optional<SetList> disks = SetsIn(inp->param2, inp->param3);
    const std::optional<u32> ctrlId = FindU32(settings, SSPROP_CONTROLLERNUM_U32);
    if (!inp->param1 || !controller || !disks || disks->empty() || !ctrlId) return std::nullopt;
    DumpSet(controller);
    DumpSet(settings);
    // A controller set without a number passes, and the template's number is then used.
    if (!IsOfKind(controller, SS_OBJ_CONTROLLER) ||
        FindU32(controller, SSPROP_CONTROLLERNUM_U32).value_or(*ctrlId) != *ctrlId) {
        return std::nullopt;
    }

    CreateRequest request{rules, settings, controller, *ctrlId, ModelOf(controller), *disks, {}};
    for (const SDOConfig* disk : *disks) {
        // One id for each disk, or no request at all: the layout code pairs disks[i] with
        // deviceIds[i].
        const std::optional<u16> deviceId = DeviceIdOn(*ctrlId, disk);
        if (!deviceId) return std::nullopt;
        request.deviceIds.push_back(*deviceId);
    }
    return request;
}

u32 CheckDisks(const CreateRequest& request) {
    const u32 status = CompareDisks(request);
    if (status != SS_STATUS_SUCCESS) {
        DebugPrint("SASMOK:%s: exit, duplicate device ids found for physical disks",
                   request.rules.function);
    }
    return status;
}

}  // namespace sasmok
