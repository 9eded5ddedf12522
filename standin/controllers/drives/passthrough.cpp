// The controller's part in a pass-through: it checks the request, finds the device and moves the
// data.
#include <algorithm>

#include "platform/drives/scsi.h"
#include "standin/controllers/drives/devices.h"
#include "standin/controllers/firmware/requests.h"

namespace standin {
namespace {

// Fixed-format sense data: an illegal request, for an invalid field in the command.
constexpr u8 kIllegalRequest[] = {0x70, 0, 0x05, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x24, 0, 0, 0, 0, 0};
constexpr u8 kAtaAborted = 0x04;

u32 RejectScsi(Exchange& x, SL_SCSI_PASSTHRU_T head) {
    head.scsiStatus = SCSI_STATUS_CHECK_CONDITION;
    std::ranges::copy(kIllegalRequest, head.senseData);
    Answer(x.data, head);
    return MFI_STAT_SCSI_DONE_WITH_ERROR;
}

u32 PassScsi(Exchange& x) {
    const auto head = Received<SL_SCSI_PASSTHRU_T>(x.data);
    const std::span<u8> room = x.data.subspan(sizeof head);
    if (head.dataSize > room.size()) return SL_ERR_INVALID_DATA_SIZE;
    if (head.cmd != SL_SCSI_PASSTHRU_CMD || head.lun != 0 || !(head.dir & SL_DIR_READ) ||
        head.timeout == 0 || head.cdbLength == 0 || head.cdbLength > sizeof head.cdb) {
        return MFI_STAT_INVALID_PARAMETER;
    }
    const Drive* drive = FindDrive(x.controller, head.targetId);
    const Enclosure* enclosure = FindEnclosure(x.controller, head.targetId);
    if (!drive && !enclosure) return MFI_STAT_DEVICE_NOT_FOUND;
    if (drive && drive->interface != MR_PD_INTERFACE_SAS) return MFI_STAT_INVALID_PARAMETER;

    const std::span<const u8> cdb(head.cdb, head.cdbLength);
    const auto answer = drive ? AnswerScsi(*drive, cdb) : AnswerScsi(x.controller, *enclosure, cdb);
    return answer ? AnswerBytes(room.first(head.dataSize), *answer) : RejectScsi(x, head);
}

bool IsWellFormed(const SL_STP_PASSTHRU_T& head) {
    const bool reads = head.dataLength > 0;
    return head.fis.fisType == FIS_TYPE_HOST_TO_DEVICE && head.fis.isCommand && head.timeout > 0 &&
           head.dir == (reads ? SL_DIR_READ : SL_DIR_NONE) &&
           head.flags == (reads ? SL_STP_FLAGS_PIO_READ : SL_STP_FLAGS_NO_DATA);
}

u32 PassStp(Exchange& x) {
    const auto head = Received<SL_STP_PASSTHRU_T>(x.data);
    const std::span<u8> room = x.data.subspan(sizeof head);
    FIS_DEVICE_TO_HOST response{.fisType = FIS_TYPE_DEVICE_TO_HOST, .status = {.ready = 1}};
    if (head.fisResponseLength != sizeof response ||
        room.size() != sizeof response + head.dataLength) {
        return SL_ERR_INVALID_DATA_SIZE;
    }
    if (!IsWellFormed(head)) return MFI_STAT_INVALID_PARAMETER;
    const Drive* drive = FindDrive(x.controller, head.targetId);
    if (!drive) return MFI_STAT_DEVICE_NOT_FOUND;
    if (!drive->SpeaksAta()) return MFI_STAT_INVALID_PARAMETER;

    // To the controller, a command that the drive aborts has gone through.
    if (const auto answer = AnswerAta(*drive, head.fis, &response)) {
        if (answer->empty() != (head.dataLength == 0)) return MFI_STAT_INVALID_PARAMETER;
        AnswerWhatFits(room.subspan(sizeof response), *answer);
    } else {
        response.status.err = 1;
        response.error = kAtaAborted;
    }
    return Answer(room, response);
}

// An NVMe target is the low byte of a device id.
constexpr u16 kNvmeTargetBits = 0xFF;

bool IsNvmeTarget(const Drive& drive, u16 targetId) {
    return drive.interface == MR_PD_INTERFACE_PCIE &&
           (drive.deviceId & kNvmeTargetBits) == targetId;
}

// A request that also names the disk in its reference means that one; without it, the target must
// be the low byte of one NVMe drive only.
const Drive* FindNvmeTarget(const Exchange& x, u16 targetId) {
    if (targetId > kNvmeTargetBits) return nullptr;
    const Drive* named = FindDrive(x.controller, x.request.pdRef.deviceId);
    if (named && IsNvmeTarget(*named, targetId)) return named;
    const auto isTarget = [&](const Drive& drive) { return IsNvmeTarget(drive, targetId); };
    if (std::ranges::count_if(x.controller.drives, isTarget) != 1) return nullptr;
    return &*std::ranges::find_if(x.controller.drives, isTarget);
}

u32 PassNvme(Exchange& x) {
    const auto head = Received<SL_NVME_ENCAPSULATION_T>(x.data);
    const std::span<u8> room = x.data.subspan(sizeof head);
    if (head.dataSize != room.size()) return SL_ERR_INVALID_DATA_SIZE;
    if (head.dir != SL_DIR_READ || head.timeout == 0 ||
        head.encapsulatedCmdLength != sizeof(NVME_COMMAND) ||
        head.encapsulatedNVMeFlags != SL_NVME_FLAGS_ADMIN_READ) {
        return MFI_STAT_INVALID_PARAMETER;
    }
    const Drive* drive = FindNvmeTarget(x, head.targetId);
    if (!drive) {
        return FindDrive(x.controller, head.targetId) ? MFI_STAT_INVALID_PARAMETER
                                                      : MFI_STAT_DEVICE_NOT_FOUND;
    }

    const auto answer = AnswerNvme(*drive, Received<NVME_COMMAND>(head.encapsulatedNVMeCmd));
    if (!answer) return MFI_STAT_SCSI_DONE_WITH_ERROR;
    return answer->size() == room.size() ? AnswerBytes(room, *answer) : SL_ERR_INVALID_DATA_SIZE;
}

constexpr RequestRow kRows[] = {
    {SL_SCSI_PASSTHRU, AT_LEAST<SL_SCSI_PASSTHRU_T>, PassScsi},
    {SL_STP_PASSTHRU, AT_LEAST<SL_STP_PASSTHRU_T>, PassStp},
    {SL_NVME_ENCAP_PASSTHRU, AT_LEAST<SL_NVME_ENCAPSULATION_T>, PassNvme},
};

}  // namespace

RequestRows PassThroughRequests() { return kRows; }

}  // namespace standin
