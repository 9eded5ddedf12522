// What the firmware does by itself with disks that nobody has configured.
#include <array>
#include <cstring>

#include "platform/host/controller_masks.h"
#include "sasmok/controller/simple_ops.h"
#include "sasmok/core/log.h"
#include "sasmok/core/property_sets.h"
#include "sasmok/core/requests.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/core/targets.h"
#include "sasmok/properties/controller.h"

namespace sasmok {
namespace {

// The mailbox of MR_DCMD_CFG_AUTOCFG: byte 0 says what is read or written, and bytes 4 and 5 name
// the option whose record is meant.
constexpr u8 kCurrentRecord = 0;
constexpr u8 kWriteRecord = 1;
constexpr u8 kSupportedRecord = 3;
constexpr size_t kWhatByte = 0;
constexpr size_t kOptionByte = 4;
constexpr size_t kOfOptionByte = 5;

std::optional<MR_AUTO_CFG_OPTIONS> OptionFor(s64 subCommand) {
    switch (subCommand) {
        case SS_CMD_SET_AUTO_CONFIG_OFF: return MR_CFG_USER_CONFIGURABLE;
        case SS_CMD_SET_AUTO_CONFIG_RAID0: return MR_CFG_SINGLE_PD_R0;
        case SS_CMD_SET_AUTO_CONFIG_NON_RAID: return MR_CFG_EPD_PASSTHROUGH;
        default: return std::nullopt;
    }
}

SL_DCMD_MAILBOX Mailbox(u8 what, std::optional<MR_AUTO_CFG_OPTIONS> option = std::nullopt) {
    SL_DCMD_MAILBOX mailbox{};
    mailbox.bytes[kWhatByte] = what;
    if (option) {
        mailbox.bytes[kOptionByte] = *option;
        mailbox.bytes[kOfOptionByte] = 1;
    }
    return mailbox;
}

void DumpRecord(const MR_AUTO_CFG_PARAMETER& record) {
    std::array<u8, sizeof record> bytes{};
    std::memcpy(bytes.data(), &record, sizeof record);
    static_assert(sizeof record == 16);  // one line
    DebugPrint(
        "SASMOK:setAutoconfigureBehavior: %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X "
        "%02X %02X %02X %02X %02X",
        bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
        bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
}

bool Exchanged(u32 status, const MR_AUTO_CFG_PARAMETER& record) {
    if (status == 0) return true;
    DebugPrint("SASMOK:setAutoconfigureBehavior: failed, rc=%u", status);
    DumpRecord(record);
    return false;
}

}  // namespace

// The option's defaults are written, but the settings that the controller lets the host keep
// across options are carried over from the current record.
u32 setAutoconfigureBehavior(const SDOConfig* controller, s64 subCommand) {
    const std::optional<u32> cid = ControllerIdOf(controller);
    const std::optional<MR_AUTO_CFG_OPTIONS> option = OptionFor(subCommand);
    if (!cid || !option) return SS_STATUS_FAILED;

    MR_AUTO_CFG_PARAMETER current;
    MR_AUTO_CFG_PARAMETER supported;
    MR_AUTO_CFG_PARAMETER chosen;
    if (!Exchanged(ReadDcmd(*cid, MR_DCMD_CFG_AUTOCFG, &current), current) ||
        !Exchanged(
            ReadDcmd(*cid, MR_DCMD_CFG_AUTOCFG, &supported, Mailbox(kSupportedRecord, option)),
            supported) ||
        !Exchanged(ReadDcmd(*cid, MR_DCMD_CFG_AUTOCFG, &chosen, Mailbox(kCurrentRecord, option)),
                   chosen)) {
        return SS_STATUS_FAILED;
    }
    if (supported.disableSESManagement) chosen.disableSESManagement = current.disableSESManagement;
    if (supported.autoSecureSED) chosen.autoSecureSED = current.autoSecureSED;
    const u32 status =
        SendDcmd(*cid, MR_DCMD_CFG_AUTOCFG, SL_DIR_WRITE, BytesOf(chosen), Mailbox(kWriteRecord));
    return Exchanged(status, chosen) ? SS_STATUS_SUCCESS : SS_STATUS_FAILED;
}

// The progress is stored before the request: the firmware's event that ends it may reach the event
// thread before this thread returns.
u32 autoConfigureRAID0(const SDOConfig* controller) {
    const std::optional<u32> cid = ControllerIdOf(controller);
    if (!cid) return SS_STATUS_FAILED;
    const u32 before = FindU32(FindController(*cid).get(), SSPROP_AUTOCONFIG_PROGRESS_STATE_U32)
                           .value_or(AUTOCONFIG_IDLE);
    setAutoConfigProgressState(*cid, AUTOCONFIG_IN_PROGRESS);

    MR_AUTO_CFG_PARAMETER unused{};
    SL_DCMD_MAILBOX mailbox{};
    mailbox.words[0] = MR_CFG_SINGLE_PD_R0;
    const u32 status = SendDcmd(*cid, MR_DCMD_CFG_AUTOCFG, SL_DIR_NONE, BytesOf(unused), mailbox);
    if (status == 0) return SS_STATUS_SUCCESS;
    DebugPrint("SASMOK:autoConfigureRAID0: failed, rc=%u", status);
    setAutoConfigProgressState(*cid, before);
    return status == MFI_STAT_OPERATION_NOT_POSSIBLE ? SS_STATUS_OPERATION_NOT_POSSIBLE : status;
}

}  // namespace sasmok
