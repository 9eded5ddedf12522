// Whether a drive predicts its own failure. RAID firmware watches for that itself; behind any other
// controller the drive has to be asked.

#include "platform/storelib/physical_disk.h"
#include "sasmok/core/common_requests.h"
#include "sasmok/core/log.h"
#include "sasmok/core/property_sets.h"
#include "sasmok/properties/drive_health.h"

namespace sasmok {
namespace {

enum class Prediction { None, Failure, Unreadable };

struct ExceptionsBuffer {
    SCSI_EXCEPTIONS_PAGE page;
    u8 unused[512 - sizeof page];
};

Prediction AskFirmware(DeviceAddress drive) {
    MR_PD_INFO info;
    const u32 status = GetPDInfo(drive.deviceId, drive.ctrlId, &info);
    return status == MFI_STAT_OK && info.predFailCount > 0 ? Prediction::Failure : Prediction::None;
}

Prediction AskSasDrive(DeviceAddress drive) {
    ExceptionsBuffer buffer{};
    const SCSI_SENSE_CDB cdb = LogSenseCdb(SCSI_LOG_INFORMATIONAL_EXCEPTIONS, sizeof buffer.page);
    const u32 status = SendScsi(drive, {.cdb = BytesOf(cdb)}, BytesOf(buffer)).status;
    if (!Delivered(status)) {
        DebugPrint("SASMOK:sasGetAdiskSMARTInfo: SMART Alert Check FAILED, (SAS)retVal = %u",
                   status);
        return Prediction::Unreadable;
    }
    return buffer.page.additionalSenseCode != 0 ? Prediction::Failure : Prediction::None;
}

Prediction AskSataDrive(DeviceAddress drive) {
    const AtaOutcome outcome = SendAta(drive, SmartCommand(ATA_SMART_RETURN_STATUS), {});
    if (!Delivered(outcome.status) || outcome.Faulted()) {
        DebugPrint("SASMOK:sasGetAdiskSMARTInfo: SMART Alert Check FAILED, (SATA)retVal = %u",
                   outcome.status);
        return Prediction::Unreadable;
    }
    const bool exceeded = outcome.response.lbaMid == ATA_SMART_EXCEEDED_MID &&
                          outcome.response.lbaHigh == ATA_SMART_EXCEEDED_HIGH;
    return exceeded ? Prediction::Failure : Prediction::None;
}

Prediction Ask(DeviceAddress drive, u32 busProtocol) {
    if (LibraryOf(drive.ctrlId) == Library::Storelib) return AskFirmware(drive);
    if (busProtocol == SS_BUS_SAS) return AskSasDrive(drive);
    if (busProtocol == SS_BUS_SATA) return AskSataDrive(drive);
    return Prediction::None;
}

}  // namespace

void FlagPredictedFailure(SDOConfig* disk) {
    const u32 attributes = U32OrZero(disk, SSPROP_ATTRIBUTES_MASK_U32);
    if (attributes & ATTRIB_DISK_PREDICTIVE_FAILURE) return;
    PutMask32(disk, SSPROP_ATTRIBUTES_MASK_U32, attributes | ATTRIB_DISK_PREDICTIVE_FAILURE);
}

u32 sasGetAdiskSMARTInfo(SDOConfig* pArrayDisk) {
    const std::optional<DeviceAddress> drive = AddressOf(__func__, pArrayDisk);
    if (!drive) return SS_STATUS_FAILED;
    const std::optional<u32> protocol = FindU32(pArrayDisk, SSPROP_BUS_PROTOCOL_U32);
    if (!protocol) {
        DebugPrint("SASMOK:sasGetAdiskSMARTInfo: Get Bus Protocol failed");
        return SS_STATUS_FAILED;
    }

    const Prediction prediction = Ask(*drive, *protocol);
    if (prediction == Prediction::Failure) {
        FlagPredictedFailure(pArrayDisk);
        // A warning must not make a disk that has already failed look better.
        if (FindU32(pArrayDisk, SSPROP_STATUS_U32) != SS_HEALTH_CRITICAL) {
            PutU32(pArrayDisk, SSPROP_STATUS_U32, SS_HEALTH_NON_CRITICAL);
        }
    }
    return prediction == Prediction::Unreadable ? SS_STATUS_FAILED : SS_STATUS_SUCCESS;
}

}  // namespace sasmok
