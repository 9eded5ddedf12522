#include "standin/controllers/library/libraries.h"

#include "standin/controllers/events/automatic.h"
#include "standin/controllers/firmware/requests.h"

namespace standin {
namespace {

void SetData(Call& call, void* data, u32 size) {
    call.malformed = size != 0 && !data;
    call.data = {static_cast<u8*>(data), data ? size : 0};
}

std::optional<u16> TargetOf(const Call& call) {
    switch (call.request.cmdType) {
        case SL_PD_CMD_TYPE: return call.request.pdRef.deviceId;
        case SL_LD_CMD_TYPE: return call.request.ldRef.targetId;
        case SL_ENCL_CMD_TYPE: return call.request.enclRef.deviceId;
        case SL_PASSTHRU_CMD_TYPE:
            if (call.kind.command == SL_DCMD_PASSTHRU) return call.mailbox.halves[0];
            // Each of the other heads begins with the device id.
            if (call.data.size() >= sizeof(u16)) return Received<u16>(call.data);
            return std::nullopt;
        default: return std::nullopt;
    }
}

u32 AnswerControllerRequest(Machine& machine, const Call& call) {
    Controller* controller = FindController(machine, call.request.ctrlId);
    if (!controller || LibraryOf(controller->id) != call.library) return SL_ERR_INVALID_CTRL;
    const RequestRow* row = FindRequestRow(call.kind);
    if (!row) {
        return call.kind.command == SL_DCMD_PASSTHRU ? MFI_STAT_INVALID_DCMD : MFI_STAT_INVALID_CMD;
    }
    if (!row->size.Allows(call.data.size())) return SL_ERR_INVALID_DATA_SIZE;
    if (call.direction && row->direction != EITHER_DIRECTION && *call.direction != row->direction) {
        return MFI_STAT_INVALID_PARAMETER;
    }
    Exchange exchange{*controller, call.request, call.mailbox, call.data, machine, call.direction};
    // A query changes nothing, and a large machine answers many.
    if (row->direction == SL_DIR_READ && row->size.least != 0) return row->answer(exchange);
    u32 status = MFI_STAT_OK;
    Journaled(*controller, {Cause::Request, Uptime(), &call.request},
              [&] { status = row->answer(exchange); });
    return status;
}

}  // namespace

Call Unwrap(Library library, const SL_LIB_CMD_PARAM_T& request) {
    Call call{library, request, request.command()};
    SetData(call, request.pData, request.dataSize);
    if (request.command() != SL_DCMD_PASSTHRU) return call;
    if (call.data.size() != sizeof(SL_DCMD_INPUT_T)) {
        call.malformed = true;
        return call;
    }
    const auto frame = Received<SL_DCMD_INPUT_T>(call.data);
    call.frame = frame;
    call.kind = frame.opCode;
    call.mailbox = frame.mbox;
    SetData(call, frame.pData, frame.dataTransferLength);
    if (!call.data.empty()) call.direction = frame.flags;
    return call;
}

std::vector<u8> PointedTo(const Call& call) {
    const void* pointer = call.request.cmdParam.pointer;
    if (call.kind != SL_REGISTER_AEN || !pointer) return {};
    const auto* bytes = static_cast<const u8*>(pointer);
    return {bytes, bytes + sizeof(SL_REG_AEN_INPUT_T)};
}

RecordedRequest Describe(const Call& call) {
    RecordedRequest described{.library = call.library,
                              .kind = call.kind,
                              .ctrlId = call.request.ctrlId,
                              .target = TargetOf(call),
                              .record = call.request,
                              .mailbox = call.mailbox,
                              .frame = call.frame,
                              .dataSize = static_cast<u32>(call.data.size()),
                              .pointed = PointedTo(call)};
    described.record.pData = nullptr;
    described.frame.pData = nullptr;
    return described;
}

bool SendsData(const Call& call) {
    if (call.direction) return (*call.direction & SL_DIR_WRITE) != 0;
    // The head of a pass-through is sent whichever way its data flows.
    if (call.request.cmdType == SL_PASSTHRU_CMD_TYPE) return true;
    if (call.kind == SL_SET_LIB_PARAMETERS) return true;
    const RequestRow* row = FindRequestRow(call.kind);
    return row && row->direction != EITHER_DIRECTION && (row->direction & SL_DIR_WRITE) != 0;
}

u32 AnswerCall(Libraries& libraries, const Call& call) {
    if (!libraries.initialized[IndexOf(call.library)] && call.kind != SL_INIT_LIB) {
        return SL_ERR_LIB_NOT_INITIALIZED;
    }
    if (call.malformed) return SL_ERR_INVALID_DATA_SIZE;
    if (call.request.cmdType == SL_SYSTEM_CMD_TYPE) return AnswerSystemCommand(libraries, call);
    return AnswerControllerRequest(libraries.machine, call);
}

}  // namespace standin
