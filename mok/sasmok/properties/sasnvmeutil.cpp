// NVMe admin commands, which travel to the drive inside a request to its controller.

#include <bit>

#include "sasmok/core/log.h"
#include "sasmok/core/text.h"
#include "sasmok/properties/nvme.h"
#include "sasmok/properties/passthrough.h"

namespace sasmok {
namespace {

constexpr u16 kTimeout = 6;
constexpr u16 kCompletionEntrySize = 16;
constexpr size_t kBytesPerDumpLine = 16;
constexpr u16 kTargetIdBits = 0xFF;  // the record names the drive by the low byte of its id

// Each line begins with the hex offset of its first byte, so 40 bytes give three lines, headed
// 0000, 0010 and 0020. An empty span prints the title alone.
void Dump(const char* title, std::span<const u8> bytes) {
    DebugPrint("%s", title);
    for (size_t offset = 0; offset < bytes.size(); offset += kBytesPerDumpLine) {
        std::string line;
        for (const u8 byte : Slice(bytes, offset, kBytesPerDumpLine)) line += Format(" %02X", byte);
        DebugPrint("%04zX:%s", offset, line.c_str());
    }
}

void DumpExchange(const NVME_COMMAND& command, const SL_NVME_ENCAPSULATION_T& head,
                  const Request& request) {
    // Leaving here spares the formatting of each byte when debug output is off.
    if (!GetDebugState()) return;
    Dump("Dumping (lnvmeCommand) NVMe_COMMAND", BytesOf(command));
    DebugPrint("data size = %u", head.dataSize);
    Dump("Dumping (lpnvme) SL_NVME_ENCAPSULATION_T", BytesOf(head));
    Dump("Dumping (lcommand) SL_LIB_CMD_PARAM_T", BytesOf(request.record()));
    Dump("Dumping NVME MPT Err Response Buffer", head.encapsulatedMPTErrorResponse);
    Dump("Dumping NVME Command Completion queue",
         Bounded(head.errorResponseData, head.errorResponseAllocationLength));
}

// Both public readers end here. The request comes by value because PassThrough works on it through
// a pointer and DumpExchange reads its record afterwards. Whatever goes wrong, the caller sees the
// one code SS_STATUS_FAILED; the finer reason goes to the log only.
u32 SendAdminCommand(const char* function, Request request, u16 deviceId,
                     const NVME_COMMAND& command, std::span<u8> data) {
    // The mask turns an id of 0x0112 into target 0x12. Direction and flags are fixed to an admin
    // read, so only commands that bring data back to the host may pass through here.
    SL_NVME_ENCAPSULATION_T head{.targetId = static_cast<u16>(deviceId & kTargetIdBits),
                                 .dir = SL_DIR_READ,
                                 .timeout = kTimeout,
                                 .encapsulatedCmdLength = sizeof command,
                                 .encapsulatedNVMeFlags = SL_NVME_FLAGS_ADMIN_READ,
                                 .errorResponseAllocationLength = kCompletionEntrySize,
                                 .dataSize = static_cast<u32>(data.size())};
    std::ranges::copy(BytesOf(command), head.encapsulatedNVMeCmd);
    // The buffer is cleared before the call, so bytes that the drive does not fill read as zero
    // and not as what the caller had there. A failed call has therefore also wiped the old
    // contents.
    std::ranges::fill(data, 0);

    const u32 status = PassThrough(&request, BytesOf(head), data);
    if (status == MFI_STAT_OK) return SS_STATUS_SUCCESS;
    // Running out of memory gets a line of its own; any other failure dumps the command, the head,
    // the request and both reply areas.
    if (status == SS_STATUS_NO_MEMORY) {
        DebugPrint("SASMOK:%s: Exiting to failed to allocate memory call.", function);
    } else {
        DumpExchange(command, head, request);
    }
    return SS_STATUS_FAILED;
}

}  // namespace

u32 GetNvmeIdentifyBuffer(u32 cntrlID, u16 pdID, NVME_IDENTIFY_CONTROLLER* identifyBuffer) {
    if (!identifyBuffer) {
        DebugPrint("SASMOK:GetNvmeIdentifyBuffer: Exiting with failed. identifyBuffer is NULL");
        return SS_STATUS_FAILED;
    }
    // The fields not named here are zero. The namespace id can stay so, because this form of
    // Identify asks about the controller and not about a namespace.
    const NVME_COMMAND command{.opcode = NVME_IDENTIFY, .cdw10 = NVME_IDENTIFY_CNS_CONTROLLER};
    return SendAdminCommand(__func__, Request(cntrlID, SL_NVME_ENCAP_PASSTHRU).ForDisk(pdID), pdID,
                            command, BytesOf(*identifyBuffer));
}

u32 GetNvmeLogPage(u32 cntrlID, u16 pdID, u8 pageID, std::span<u8> logPageBuffer) {
    // Counts whole dwords, so a buffer of fewer than four bytes is turned away like an empty one.
    // Without that test, lastDword below would wrap round to the largest u32.
    const auto dwords = static_cast<u32>(logPageBuffer.size() / sizeof(u32));
    if (dwords == 0) {
        DebugPrint("SASMOK:GetNvmeLogPage: Exiting with failed.logPageBuffer is NULL");
        return SS_STATUS_FAILED;
    }
    // NVMe counts the dwords of a log page from zero: a buffer of 512 bytes holds 128 dwords and
    // asks for lastDword 127. The bit_cast into cdw10 compiles only while the selector is exactly
    // four bytes.
    const NVME_LOG_SELECTOR selector{.pageId = pageID, .lastDword = dwords - 1};
    const NVME_COMMAND command{.opcode = NVME_GET_LOG_PAGE,
                               .nsid = NVME_ALL_NAMESPACES,
                               .cdw10 = std::bit_cast<u32>(selector)};
    return SendAdminCommand(__func__, Request(cntrlID, SL_NVME_ENCAP_PASSTHRU), pdID, command,
                            logPageBuffer);
}

// `log` must not be NULL, since it is dereferenced to get the buffer's bytes. The size of
// NVME_HEALTH_LOG decides how much is asked for.
u32 getNVMeSmartInfo(u32 cntrlID, u16 deviceID, NVME_HEALTH_LOG* log) {
    const u32 status = GetNvmeLogPage(cntrlID, deviceID, NVME_LOG_HEALTH, BytesOf(*log));
    if (status != SS_STATUS_SUCCESS) {
        DebugPrint("SASMOK::getNVMeSmartInfo(): GetNvmeLogPage() doesn't return success ");
    }
    return status;
}

}  // namespace sasmok
