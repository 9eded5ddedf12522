// What the commands on physical disks share. Firmware accepts a change only with the disk's current
// sequence number, so each of them reads the disk first.
#pragma once

#include <optional>

#include "platform/host/codes.h"
#include "sasmok/core/common_requests.h"
#include "sasmok/core/targets.h"

namespace sasmok {

// What an operation leaves its caller to post.
struct DiskOutcome {
    u32 alert;
    u32 status;
};

constexpr DiskOutcome OutcomeOf(u32 successAlert, u32 status) {
    return {status == SS_STATUS_SUCCESS ? successAlert : SS_EVENT_COMMAND_FAILED, status};
}

// A disk as its controller has just described it.
struct CurrentDisk {
    DiskTarget target;
    MR_PD_INFO info;

    Request NewRequest(SL_COMMAND command) const;
    SL_DCMD_MAILBOX Mailbox() const;  // with the disk's reference in its first word
};

// Each logs in the name of `function` why it has nothing to give.
std::optional<DiskTarget> NamedDisk(const char* function, const SDOConfig* disk);
std::optional<CurrentDisk> ReadCurrentDisk(const char* function, DiskTarget target);
std::optional<CurrentDisk> ReadCurrentDisk(const char* function, const SDOConfig* disk);

// For the firmware commands that move no data and yet expect a buffer: the frame is its own.
u32 SendDcmdOnOwnFrame(u32 ctrlId, u32 opcode, const SL_DCMD_MAILBOX& mailbox);

}  // namespace sasmok
