// The parts of the controller's simple operation that do more than send one firmware command.
// Each takes the controller's set and sends nothing when it does not name its controller.
#pragma once

#include "platform/host/property_set.h"
#include "platform/storelib/controller.h"

namespace sasmok {

// A patrol read's properties in the form that the controller takes: the shorter one when its
// family mask has FAMILY_MAX_EXT_LDS.
struct PatrolReadProperties {
    MR_PR_PROPERTIES record{};  // only the first `size` bytes are exchanged
    u32 size = sizeof(MR_PR_PROPERTIES);
};

// 0, or SS_STATUS_FAILED when `properties` is NULL or the controller does not answer.
u32 GetPatrolReadProperties(const SDOConfig* controller, PatrolReadProperties* properties);

// Reads the properties and writes them back with the new mode; 0 or SS_STATUS_FAILED.
u32 SetPatrolReadMode(const SDOConfig* controller, u8 mode);

// Appends the controller's console log to a file in the host's logging directory: 0,
// SS_STATUS_FAILED, or SS_STATUS_LOG_WRITE_FAILED when the file cannot be written.
u32 sasControllerDumpLog(const SDOConfig* controller);

// SS_CMD_SET_PERSONALITY_*; takes effect at the next boot. 0 or SS_STATUS_FAILED.
u32 sasControllerChangeMode(const SDOConfig* controller, s64 subCommand);

// SS_CMD_SET_AUTO_CONFIG_*: what the firmware does with new disks. 0 or SS_STATUS_FAILED.
u32 setAutoconfigureBehavior(const SDOConfig* controller, s64 subCommand);

// Makes each unconfigured disk a RAID0 of its own, once. 0, SS_STATUS_OPERATION_NOT_POSSIBLE when
// there is nothing to configure, SS_STATUS_FAILED without a controller id, or the library's status.
u32 autoConfigureRAID0(const SDOConfig* controller);

}  // namespace sasmok
