#include "sasmok/properties/passthrough.h"

#include <algorithm>
#include <iterator>

#include "sasmok/core/byte_order.h"
#include "sasmok/core/log.h"
#include "sasmok/core/property_sets.h"
#include "sasmok/core/requests.h"

namespace sasmok {
namespace {

constexpr u16 kSenseTimeout = 10;
constexpr u16 kEnclosureTimeout = 300;

struct StpHead {
    SL_STP_PASSTHRU_T request;
    FIS_DEVICE_TO_HOST response;
};
ASSERT_SIZE(StpHead, 60);

u32 Sense(DeviceAddress device, const SCSI_SENSE_CDB& cdb, std::span<u8> data) {
    return SendScsi(device, {.cdb = BytesOf(cdb), .timeout = kSenseTimeout}, data).status;
}

FIS_HOST_TO_DEVICE FrameOf(const AtaCommand& command) {
    return {.fisType = FIS_TYPE_HOST_TO_DEVICE,
            .isCommand = 1,
            .command = command.command,
            .features = command.features,
            .lbaLow = command.lbaLow,
            .lbaMid = command.lbaMid,
            .lbaHigh = command.lbaHigh,
            .count = command.count};
}

}  // namespace

std::optional<DeviceAddress> AddressOf(const char* function, const SDOConfig* disk) {
    const std::optional<u32> ctrlId = FindU32(disk, SSPROP_CONTROLLERNUM_U32);
    if (!ctrlId) {
        DebugPrint("SASMOK:%s: Get Controller number failed", function);
        return std::nullopt;
    }
    const std::optional<u32> deviceId = FindU32(disk, SSPROP_DEVICEID_U32);
    if (!deviceId) {
        DebugPrint("SASMOK:%s: Get Device ID failed", function);
        return std::nullopt;
    }
    return DeviceAddress{*ctrlId, static_cast<u16>(*deviceId)};
}

u32 PassThrough(Request* request, std::span<u8> head, std::span<u8> data, u32 spareBytes) {
    const HostBuffer buffer = HostBuffer::Allocate(head.size() + data.size() + spareBytes);
    if (!buffer) return SS_STATUS_NO_MEMORY;
    const std::span<u8> sentHead = buffer.bytes().first(head.size());
    const std::span<u8> sentData = buffer.bytes().subspan(head.size(), data.size());

    std::ranges::copy(head, sentHead.begin());
    std::ranges::copy(data, sentData.begin());
    const u32 status = request->Exchange(buffer.bytes());
    std::ranges::copy(sentHead, head.begin());
    std::ranges::copy(sentData, data.begin());
    return status;
}

ScsiOutcome SendScsi(DeviceAddress device, const ScsiCommand& command, std::span<u8> data) {
    SL_SCSI_PASSTHRU_T head{.targetId = device.deviceId,
                            .cmd = SL_SCSI_PASSTHRU_CMD,
                            .dir = command.direction,
                            .timeout = command.timeout,
                            .cdbLength = static_cast<u8>(command.cdb.size()),
                            .dataSize = static_cast<u32>(data.size())};
    if (command.cdb.size() > std::size(head.cdb)) return {SS_STATUS_ERROR};
    std::ranges::copy(command.cdb, head.cdb);

    Request request(device.ctrlId, SL_SCSI_PASSTHRU);
    request.ForDisk(device.deviceId);
    const u32 status = PassThrough(&request, BytesOf(head), data, command.spareBytes);
    return {status, head.scsiStatus};
}

u32 SCSIPassThrough(std::span<const u8> cdb, std::span<u8> data, u8 dir, u32 controllerNum,
                    u16 deviceId) {
    if (data.empty()) return SS_STATUS_ERROR;
    const ScsiCommand command{
        .cdb = cdb, .direction = dir, .timeout = kEnclosureTimeout, .spareBytes = 1};
    return SendScsi({controllerNum, deviceId}, command, data).status;
}

SCSI_SENSE_CDB LogSenseCdb(u8 page, size_t length) {
    return {.opcode = SCSI_LOG_SENSE,
            .page = static_cast<u8>(SCSI_LOG_CUMULATIVE_VALUES | page),
            .allocationLength = swap_uint16(length)};
}

u32 SCSISENSEPassthru(u16 devId, u8 page, std::span<u8> data, u32 ctrlID) {
    return Sense({ctrlID, devId}, LogSenseCdb(page, data.size()), data);
}

u32 SCSISENSEPassthru1(u16 devId, std::span<u8> data, u32 ctrlID) {
    const SCSI_SENSE_CDB cdb{.opcode = SCSI_MODE_SENSE_10,
                             .flags = SCSI_MODE_NO_BLOCK_DESCRIPTORS,
                             .page = SCSI_MODE_ALL_PAGES,
                             .allocationLength = swap_uint16(data.size())};
    return Sense({ctrlID, devId}, cdb, data);
}

AtaOutcome SendAta(DeviceAddress device, const AtaCommand& command, std::span<u8> data) {
    StpHead head{.request = {.targetId = device.deviceId,
                             .dir = data.empty() ? SL_DIR_NONE : SL_DIR_READ,
                             .timeout = command.timeout,
                             .flags = data.empty() ? SL_STP_FLAGS_NO_DATA : SL_STP_FLAGS_PIO_READ,
                             .fis = FrameOf(command),
                             .fisResponseLength = sizeof(FIS_DEVICE_TO_HOST),
                             .dataLength = static_cast<u32>(data.size())}};
    std::ranges::fill(data, 0);
    Request request(device.ctrlId, SL_STP_PASSTHRU);
    const u32 status = PassThrough(&request, BytesOf(head), data);
    return {status, head.response};
}

AtaOutcome IdentifyDevice(DeviceAddress device, ATA_IDENTIFY_DATA* identity) {
    return SendAta(device, {.command = ATA_IDENTIFY_DEVICE}, BytesOf(*identity));
}

}  // namespace sasmok
