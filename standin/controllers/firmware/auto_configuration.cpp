// The firmware's automatic configuration: the records of its options, and the one-time RAID0 of
// every disk that nobody has configured. All of it is the one firmware command, whose mailbox and
// direction say what is meant.
#include "standin/controllers/firmware/requests.h"
#include "standin/controllers/model/creation.h"
#include "standin/controllers/model/text.h"

namespace standin {
namespace {

// Mailbox byte 0 of a read or a write; bytes 4 and 5 name the option that a read is about.
constexpr u8 kCurrentOrDefault = 0;
constexpr u8 kWriteCurrent = 1;
constexpr u8 kSupported = 3;
constexpr std::size_t kOptionByte = 4;
constexpr std::size_t kOfOptionByte = 5;

MR_AUTO_CFG_PARAMETER& Current(Exchange& x) { return *x.controller.autoConfig; }

bool Allows(const MR_AUTO_CFG_PARAMETER& current, u8 option) {
    return option < 16 && (current.allowedCfgOptions & (1U << option)) != 0;
}

std::optional<u8> OptionAsked(const Exchange& x) {
    if (x.mailbox.bytes[kOfOptionByte] != 1) return std::nullopt;
    return x.mailbox.bytes[kOptionByte];
}

u32 Read(Exchange& x) {
    const MR_AUTO_CFG_PARAMETER& current = Current(x);
    const std::optional<u8> option = OptionAsked(x);
    const u8 what = x.mailbox.bytes[0];
    if (what == kCurrentOrDefault && !option) return Answer(x.data, current);
    if (!option || !Allows(current, *option)) return MFI_STAT_INVALID_PARAMETER;
    MR_AUTO_CFG_PARAMETER record{.allowedCfgOptions = current.allowedCfgOptions,
                                 .autoCfgOption = *option};
    if (what == kSupported) {
        record.autoSecureSED = x.controller.keptAutoConfigSettings.autoSecureSED;
        record.disableSESManagement = x.controller.keptAutoConfigSettings.disableSESManagement;
    } else if (what == kCurrentOrDefault) {
        record.autoSecureSED = x.controller.autoConfigDefaults.autoSecureSED;
        record.disableSESManagement = x.controller.autoConfigDefaults.disableSESManagement;
    } else {
        return MFI_STAT_INVALID_PARAMETER;
    }
    return Answer(x.data, record);
}

u32 Write(Exchange& x) {
    if (x.mailbox.bytes[0] != kWriteCurrent) return MFI_STAT_INVALID_PARAMETER;
    MR_AUTO_CFG_PARAMETER& current = Current(x);
    const auto wanted = Received<MR_AUTO_CFG_PARAMETER>(x.data);
    if (!Allows(current, wanted.autoCfgOption)) return MFI_STAT_INVALID_PARAMETER;
    const bool optionChanged = wanted.autoCfgOption != current.autoCfgOption;
    const bool settingsChanged = wanted.autoSecureSED != current.autoSecureSED ||
                                 wanted.disableSESManagement != current.disableSESManagement;
    current.autoCfgOption = wanted.autoCfgOption;
    current.autoSecureSED = wanted.autoSecureSED;
    current.disableSESManagement = wanted.disableSESManagement;
    if (optionChanged) {
        MR_EVT_DETAIL event = MakeEvent(MR_EVT_CTRL_AUTO_CFG_OPTION, MR_EVT_LOCALE_CTRL,
                                        MR_EVT_CLASS_INFO, "Auto configuration option changed");
        event.args.words[0] = current.autoCfgOption;
        LogEvent(x.controller, event);
    }
    if (settingsChanged) {
        LogEvent(x.controller,
                 MakeEvent(MR_EVT_CTRL_AUTO_CFG_PARAMETERS_CHANGED, MR_EVT_LOCALE_CTRL,
                           MR_EVT_CLASS_INFO, "Auto configuration parameters changed"));
    }
    return MFI_STAT_OK;
}

bool IsUnconfigured(const Controller& controller, const Drive& drive) {
    return drive.scsiType == SCSI_DEVICE_DISK && drive.state == MR_PD_STATE_UNCONFIGURED_GOOD &&
           !drive.foreign && !drive.security.locked &&
           !ArrayOf(controller.configuration, drive.deviceId);
}

u8 FreeTargetId(const Controller& controller) {
    u8 id = 0;
    while (FindLogicalDrive(controller.configuration, id)) ++id;
    return id;
}

void MakeSingleRaid0(const Machine& machine, Controller& controller, const Drive& drive) {
    Array array{.blocks = drive.Blocks(), .members = {drive.deviceId}};
    while (FindArray(controller.configuration, array.ref)) ++array.ref;
    const MR_LD_CONFIG config{.properties = {.ldRef = {.targetId = FreeTargetId(controller)}},
                              .params = {.PRL = MR_PRL_RAID0,
                                         .stripeSize = controller.info.stripeSizeOptions.min,
                                         .numDrives = 1,
                                         .spanDepth = 1},
                              .span = {{.numBlocks = array.blocks, .arrayRef = array.ref}}};
    AddLogicalDrive(machine, controller, config, {array});
}

// Once, whatever the option is; the disks that come later are left as they are.
u32 ConfigureOnce(Exchange& x) {
    if (x.mailbox.words[0] != MR_CFG_SINGLE_PD_R0) return MFI_STAT_INVALID_PARAMETER;
    Controller& controller = x.controller;
    std::vector<u16> candidates;
    for (const Drive& drive : controller.drives) {
        if (IsUnconfigured(controller, drive)) candidates.push_back(drive.deviceId);
    }
    const std::size_t room = controller.info.maxLDs -
                             std::min<std::size_t>(controller.info.maxLDs,
                                                   controller.configuration.logicalDrives.size());
    if (candidates.empty() || room == 0) return MFI_STAT_OPERATION_NOT_POSSIBLE;
    if (candidates.size() > room) candidates.resize(room);
    for (const u16 deviceId : candidates) {
        MakeSingleRaid0(x.machine, controller, *FindDrive(controller, deviceId));
    }
    MR_EVT_DETAIL event = MakeEvent(MR_EVT_CFG_AUTO_CREATED, MR_EVT_LOCALE_CONFIG,
                                    MR_EVT_CLASS_INFO, "Auto configuration created");
    event.argType = MR_EVT_ARGS_STR;
    SetText(event.args.str, "user");
    LogEvent(controller, event);
    return MFI_STAT_OK;
}

u32 AutoConfigure(Exchange& x) {
    if (!x.controller.autoConfig) return MFI_STAT_INVALID_DCMD;
    switch (x.direction.value_or(SL_DIR_NONE)) {
        case SL_DIR_READ: return Read(x);
        case SL_DIR_WRITE: return Write(x);
        case SL_DIR_NONE: return ConfigureOnce(x);
        default: return MFI_STAT_INVALID_PARAMETER;
    }
}

constexpr RequestRow kRows[] = {
    {MR_DCMD_CFG_AUTOCFG, EXACTLY<MR_AUTO_CFG_PARAMETER>, AutoConfigure, EITHER_DIRECTION},
};

}  // namespace

RequestRows AutoConfigurationRequests() { return kRows; }

}  // namespace standin
