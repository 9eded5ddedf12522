// The router: picks the library that owns a controller and supplies growing reply buffers.

#include <algorithm>

#include "sasmok/core/libraries.h"
#include "sasmok/core/log.h"
#include "sasmok/core/requests.h"

namespace sasmok {
namespace {

// The largest configuration (256 arrays, drives and spares) fits the first buffer, and the largest
// topology a few more; the limit only stops a library that is never satisfied.
constexpr u32 kReplyStep = 0x3C000;
constexpr u32 kReplyLimit = 16 * kReplyStep;

constexpr SL_COMMAND kReplyBufferCommands[] = {
    SL_GET_PD_LIST, SL_GET_TOPOLOGY_INFO,   SL_GET_LD_LIST,
    SL_READ_CONFIG, SL_READ_FOREIGN_CONFIG, SL_READ_CONFIG_AFTER_IMPORT,
};

// By SL_CMD_TYPE.
constexpr const char* kCommandClasses[] = {
    "Only System command", "Controller command", "PD command",
    "LD command",          "Config command",     "Battery command",
    "Passthru command",    "Event command",      "Enclosure command",
};

void LogClass(SL_COMMAND command) {
    if (command.cmdType < std::size(kCommandClasses)) {
        DebugPrint("SASMOK: Callstorelib: %s %u", kCommandClasses[command.cmdType], command.cmd);
    } else {
        DebugPrint("SASMOK: Callstorelib: Unknown command type=%u command=%u", command.cmdType,
                   command.cmd);
    }
}

bool IsForWholeLibrary(SL_COMMAND command) {
    return command.cmdType == SL_SYSTEM_CMD_TYPE && command != SL_REGISTER_AEN &&
           command != SL_GET_PARTITION_INFO;
}

bool NeedsReplyBuffer(SL_COMMAND command) {
    return std::ranges::count(kReplyBufferCommands, command) > 0;
}

u32 Route(SL_LIB_CMD_PARAM_T* command) {
    const Library library = LibraryOf(command->ctrlId);
    DebugPrint("SASMOK:Callstorelib: using controller 0x%08x", command->ctrlId);
    // Answered as a library answers for a controller that it does not have.
    if (!IsListedController(command->ctrlId)) {
        DebugPrint("SASMOK:Callstorelib: no library listed controller 0x%08x", command->ctrlId);
        return SL_ERR_INVALID_CTRL;
    }
    DebugPrint("SASMOK:Callstorelib: calling %s...",
               library == Library::StorelibIr ? "storelibIR" : NamesOf(library).name);
    const u32 status = CallLibrary(library, command);
    DebugPrint("SASMOK:Callstorelib: ProcessLibCommand returns %u (0x%08x)", status, status);
    return status;
}

u32 RouteWithBuffer(SL_LIB_CMD_PARAM_T* command, u32 size) {
    HostBuffer buffer = HostBuffer::Allocate(size);
    command->dataSize = size;
    command->pData = buffer.bytes().data();
    if (!buffer) return SS_STATUS_NO_MEMORY;
    if (size > kReplyStep) DebugPrint("SASMOK:Callstorelib: allocated %u bytes", size);

    const u32 status = Route(command);
    // The caller bounds the reply by these two, so they are ours to state and not the library's.
    command->dataSize = size;
    command->pData = status == 0 ? buffer.release() : nullptr;
    return status;
}

u32 RouteWithGrowingBuffer(SL_LIB_CMD_PARAM_T* command) {
    u32 status = SL_ERR_BUFFER_TOO_SMALL;
    for (u32 size = kReplyStep; status == SL_ERR_BUFFER_TOO_SMALL && size <= kReplyLimit;
         size += kReplyStep) {
        status = RouteWithBuffer(command, size);
    }
    return status;
}

}  // namespace

u32 CallStorelib(SL_LIB_CMD_PARAM_T* command) {
    DebugPrint("SASMOK:Callstorelib: entry");
    LogClass(command->command());
    if (IsForWholeLibrary(command->command())) {
        DebugPrint(
            "SASMOK:CallStorelib: exit, this function does not process system cmds(except for "
            "SL_REGISTER_AEN and SL_GET_PARTITION_INFO)!");
        return SS_STATUS_ERROR;
    }
    const bool grows = NeedsReplyBuffer(command->command());
    return LogExit("Callstorelib", grows ? RouteWithGrowingBuffer(command) : Route(command));
}

}  // namespace sasmok
