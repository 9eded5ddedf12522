// SCSI and ATA commands that the controller hands on to a device. Any thread may send one.
#pragma once

#include <optional>
#include <span>

#include "platform/drives/ata.h"
#include "platform/drives/scsi.h"
#include "platform/host/property_set.h"
#include "platform/storelib/passthrough.h"
#include "sasmok/core/requests.h"

namespace sasmok {

struct DeviceAddress {
    u32 ctrlId;
    u16 deviceId;
};

// None when the set lacks either id, which is logged in the name of `function`.
std::optional<DeviceAddress> AddressOf(const char* function, const SDOConfig* disk);

// Sends `head` and `data` as the one block that the libraries want, and copies both back whatever
// the status. That is the library's, or SS_STATUS_NO_MEMORY.
u32 PassThrough(Request* request, std::span<u8> head, std::span<u8> data, u32 spareBytes = 0);

struct ScsiCommand {
    std::span<const u8> cdb;
    u8 direction = SL_DIR_READ;
    u16 timeout = 6;     // seconds
    u32 spareBytes = 0;  // by which the request is longer than its head and data
};

struct ScsiOutcome {
    u32 status;  // the library's, SS_STATUS_NO_MEMORY, or SS_STATUS_ERROR for too long a CDB
    u8 scsiStatus = 0;
};

ScsiOutcome SendScsi(DeviceAddress device, const ScsiCommand& command, std::span<u8> data);

// The same with a time-out long enough for an enclosure. SS_STATUS_ERROR without data.
u32 SCSIPassThrough(std::span<const u8> cdb, std::span<u8> data, u8 dir, u32 controllerNum,
                    u16 deviceId);

SCSI_SENSE_CDB LogSenseCdb(u8 page, size_t length);

// LOG SENSE of one page's cumulative values, and MODE SENSE of all pages. Each asks for as much as
// `data` holds and gives the library's status.
u32 SCSISENSEPassthru(u16 devId, u8 page, std::span<u8> data, u32 ctrlID);
u32 SCSISENSEPassthru1(u16 devId, std::span<u8> data, u32 ctrlID);

struct AtaCommand {
    u8 command;
    u8 features = 0;
    u8 lbaLow = 0;
    u8 lbaMid = 0;
    u8 lbaHigh = 0;
    u16 count = 0;
    u16 timeout = 10;  // seconds
};

constexpr AtaCommand SmartCommand(u8 feature) {
    return {.command = ATA_SMART,
            .features = feature,
            .lbaMid = ATA_SMART_KEY_MID,
            .lbaHigh = ATA_SMART_KEY_HIGH};
}

struct AtaOutcome {
    u32 status;  // the library's, or SS_STATUS_NO_MEMORY
    FIS_DEVICE_TO_HOST response{};

    bool Faulted() const { return response.status.err || response.status.deviceFault; }
};

// Reads into `data`, which is empty for a command that moves none.
AtaOutcome SendAta(DeviceAddress device, const AtaCommand& command, std::span<u8> data);

AtaOutcome IdentifyDevice(DeviceAddress device, ATA_IDENTIFY_DATA* identity);

// For the health pages, which are asked for at a guessed length and usually come shorter.
constexpr bool Delivered(u32 status) {
    return status == MFI_STAT_OK || status == SL_STATUS_DATA_UNDERRUN;
}

}  // namespace sasmok
