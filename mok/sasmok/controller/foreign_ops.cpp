// Importing, clearing and recovering the foreign configurations of a controller, and the report of
// foreign disks that none of them claims.
#include "sasmok/controller/foreign_ops.h"

#include <algorithm>
#include <string>

#include "platform/storelib/configuration.h"
#include "sasmok/core/common_requests.h"
#include "sasmok/core/log.h"
#include "sasmok/core/outcome.h"
#include "sasmok/core/plovaCache.h"
#include "sasmok/core/replies.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/core/slots.h"
#include "sasmok/core/targets.h"
#include "sasmok/discovery/senders.h"

namespace sasmok {
namespace {

using ConfigView = Reply<MR_CONFIG_DATA>;

// Firmware that finds its configuration table full answers for one configuration at a time.
constexpr u32 kSingleViewIndexes = 256;

struct ForeignOperation {
    s64 subCommand;
    u32 alert;
    u32 scanFailure;
};

constexpr ForeignOperation kOperations[] = {
    {SS_CMD_IMPORT_FOREIGN_CONFIG, SS_ALERT_FOREIGN_CONFIG_IMPORTED,
     SS_STATUS_FOREIGN_IMPORT_FAILED},
    {SS_CMD_REMOVE_FOREIGN_CONFIG, SS_ALERT_FOREIGN_CONFIG_CLEARED, SS_STATUS_FAILED},
    {SS_CMD_RECOVER_FOREIGN_CONFIG, SS_ALERT_NONE, SS_STATUS_FAILED},
};

// What the command is about, from its sets.
struct Target {
    u32 ctrlId;
    u32 maxVirtualDisks;
    bool checksDisks;  // the controller set has its method mask
};

void SendAlert(u32 ctrlId, u32 alert, std::optional<u32> number = std::nullopt) {
    const std::string text = number ? std::to_string(*number) : std::string();
    SendSasControllerUpdates(ctrlId, alert, number ? text.c_str() : nullptr);
}

// The number of configurations found, as far as the reply has room for them.
std::optional<u32> ScanForeignConfigurations(u32 ctrlId) {
    MR_FOREIGN_CFG_GUIDS found;
    const u32 status = Request(ctrlId, SL_SCAN_FOR_FOREIGN_CONFIG).Read(&found);
    if (status != 0) {
        DebugPrint("SASMOK:ScanForeignConfigurations: scan failed, rc=%u", status);
        return std::nullopt;
    }
    return std::min(found.count, MR_MAX_FOREIGN_CONFIGS);
}

u32 SendToConfigurations(u32 ctrlId, SL_COMMAND command, u8 index) {
    const u32 status = Request(ctrlId, command).WithParameter(index).Send();
    if (status != 0) {
        DebugPrint("SASMOK:SendToConfigurations: configuration %u, rc=%u", index, status);
    }
    return status;
}

// One import for each configuration, so that one that fails does not keep the others out.
u32 ImportEach(u32 ctrlId, u32 count) {
    u32 failures = 0;
    for (u32 index = 0; index < count; ++index) {
        if (SendToConfigurations(ctrlId, SL_IMPORT_FOREIGN_CONFIG, static_cast<u8>(index)) != 0) {
            ++failures;
        }
    }
    return failures == 0 ? SS_STATUS_SUCCESS : SS_STATUS_FOREIGN_IMPORT_FAILED;
}

u32 ImportAll(u32 ctrlId) {
    const std::optional<u32> count = ScanForeignConfigurations(ctrlId);
    return count ? ImportEach(ctrlId, *count) : SS_STATUS_FOREIGN_IMPORT_FAILED;
}

// The first configuration that can be read on its own, cut to one nominal record, which is all
// that the analysis looks at. Every index is asked for all the same.
ConfigView FirstSingleView(u32 ctrlId) {
    HostBuffer first = HostBuffer::Allocate(MR_CONFIG_DATA_NOMINAL_SIZE);
    if (!first) return {};
    bool copied = false;
    for (u32 index = 0; index < kSingleViewIndexes; ++index) {
        ConfigView view;
        if (ReadConfigAfterImport(ctrlId, static_cast<u8>(index), &view) != 0 || copied) continue;
        std::ranges::copy(Slice(view.bytes(), 0, MR_CONFIG_DATA_NOMINAL_SIZE),
                          first.bytes().begin());
        copied = true;
    }
    return copied ? ConfigView(std::move(first)) : ConfigView();
}

// The configuration as the import would have made it, read before the import; none when the
// controller cannot show it.
ConfigView ReadViewBeforeRecovery(u32 ctrlId) {
    ConfigView view;
    const u32 status = ReadConfigAfterImport(ctrlId, MR_ALL_FOREIGN_CONFIGS, &view);
    if (status == MFI_STAT_OK) return view;
    if (status == MFI_STAT_LD_MAX_CONFIGURED) return FirstSingleView(ctrlId);
    DebugPrint("SASMOK:ReadViewBeforeRecovery: no view, rc=%u", status);
    return {};
}

std::string LevelText(const MR_LD_CONFIG& drive) {
    // A spanned level is shown as its plain level followed by a 0, as in "50".
    return std::to_string(drive.params.PRL) + (drive.params.spanDepth > 1 ? "0" : "");
}

void ReportMembers(u32 ctrlId, const ConfigView& view, u16 arrayRef) {
    const std::span<const MR_ARRAY> arrays = Arrays(view);
    for (u32 index = 0; index < arrays.size(); ++index) {
        const MR_ARRAY& array = arrays[index];
        if (array.arrayRef != arrayRef) continue;
        for (const MR_ARRAY_MEMBER& member : Members(array)) {
            if (member.ref.deviceId == MR_PD_INVALID) {
                SendAlert(ctrlId, SS_ALERT_FOREIGN_VD_MISSING_DISK, index);
            }
            if (member.ref.seqNum == MR_PD_SEQUENCE_STALE) {
                SendAlert(ctrlId, SS_ALERT_FOREIGN_VD_STALE_DISK, index);
            }
        }
    }
}

void ReportSpans(u32 ctrlId, const ConfigView& view, const MR_LD_CONFIG& drive) {
    for (const MR_SPAN& span : Spans(drive)) {
        if (span.arrayRef == MR_ARRAY_MISSING) {
            SendAlert(ctrlId, SS_ALERT_FOREIGN_VD_MISSING_SPAN);
        } else {
            ReportMembers(ctrlId, view, span.arrayRef);
        }
    }
}

// Says why the foreign virtual disks could not be imported.
void ReportWhyNotImported(const Target& target, const ConfigView& view) {
    if (!view) return;
    if (view->logDrvCount > target.maxVirtualDisks) {
        SendAlert(target.ctrlId, SS_ALERT_FOREIGN_VD_COUNT_EXCEEDED, view->logDrvCount);
    }
    for (const MR_LD_CONFIG& drive : LogicalDrives(view)) {
        if (drive.properties.ldRef.targetId == MR_LD_NOT_IMPORTABLE && drive.params.state != 0) {
            const std::string level = LevelText(drive);
            SendSasControllerUpdates(target.ctrlId, SS_ALERT_FOREIGN_VD_UNSUPPORTED_RAID_LEVEL,
                                     level.c_str());
        }
        if (target.checksDisks) ReportSpans(target.ctrlId, view, drive);
    }
}

u32 Recover(const Target& target) {
    const ConfigView view = ReadViewBeforeRecovery(target.ctrlId);
    if (SendToConfigurations(target.ctrlId, SL_IMPORT_FOREIGN_CONFIG, MR_ALL_FOREIGN_CONFIGS) ==
        0) {
        return SS_STATUS_SUCCESS;
    }
    ReportWhyNotImported(target, view);
    return SS_STATUS_FOREIGN_RECOVER_FAILED;
}

u32 Clear(u32 ctrlId) {
    if (SendToConfigurations(ctrlId, SL_CLEAR_FOREIGN_CONFIG, MR_ALL_FOREIGN_CONFIGS) == 0) {
        return SS_STATUS_SUCCESS;
    }
    return SS_STATUS_FAILED;
}

bool IsOrphan(u32 ctrlId, u16 deviceId) {
    MR_PD_INFO info;
    if (const u32 status = GetPDInfo(deviceId, ctrlId, &info)) {
        DebugPrint("SASMOK:ReportOrphanDisks: device %u cannot be read, rc=%u", deviceId, status);
        return false;
    }
    if (info.scsiDevType != SCSI_DEVICE_DISK || !info.state.ddf.pdType.isForeign) return false;
    OwnedSet disk;
    GetAdiskObject(ctrlId, deviceId, &disk);
    return U32OrZero(disk.get(), SSPROP_ASSOCIATED_LD_COUNT_U32) == 0;
}

// Raises an alert for each foreign disk that belongs to no foreign virtual disk; true when there
// was one.
bool ReportOrphanDisks(u32 ctrlId) {
    Reply<MR_PD_LIST> list;
    if (const u32 status = GetPDList(ctrlId, &list)) {
        DebugPrint("SASMOK:ReportOrphanDisks: the disk list cannot be read, rc=%u", status);
        return false;
    }
    bool found = false;
    for (const MR_PD_ADDRESS& device : Devices(list)) {
        if (!IsOrphan(ctrlId, device.deviceId)) continue;
        SendAlert(ctrlId, SS_ALERT_FOREIGN_ORPHAN_DISK, device.deviceId);
        found = true;
    }
    return found;
}

u32 Perform(const ForeignOperation& operation, const Target& target) {
    u32 status = operation.scanFailure;
    if (const std::optional<u32> count = ScanForeignConfigurations(target.ctrlId)) {
        switch (operation.subCommand) {
            case SS_CMD_IMPORT_FOREIGN_CONFIG: status = ImportEach(target.ctrlId, *count); break;
            case SS_CMD_REMOVE_FOREIGN_CONFIG: status = Clear(target.ctrlId); break;
            default: status = Recover(target); break;
        }
    }
    // Disks that a clear leaves foreign were not cleared, whatever the firmware said.
    if (target.checksDisks && ReportOrphanDisks(target.ctrlId) &&
        operation.subCommand == SS_CMD_REMOVE_FOREIGN_CONFIG) {
        status = SS_STATUS_FOREIGN_ORPHAN_DISK;
    }
    return status;
}

const ForeignOperation* OperationFor(s64 subCommand) {
    const auto* row = std::ranges::find(kOperations, subCommand, &ForeignOperation::subCommand);
    return row == std::end(kOperations) ? nullptr : row;
}

}  // namespace

u32 sasControllerForeignOps(_mokmulti* inp) {
    const ForeignOperation* operation = OperationFor(SubCommandOf(inp));
    const SDOConfig* controller = SetIn(inp->param0);
    const std::optional<u32> ctrlId = ControllerIdOf(controller);
    if (!operation || !ctrlId) {
        DebugPrint("SASMOK:sasControllerForeignOps: no controller, or no foreign operation");
        const u32 failure = operation ? operation->scanFailure : SS_STATUS_FAILED;
        return PostOutcome(__func__, SS_ALERT_NONE, failure, TryClone(controller), inp);
    }
    const Target target{*ctrlId, U32OrZero(controller, SSPROP_CTRL_MAX_VD_COUNT_U32),
                        Has(controller, SSPROP_METHOD_MASK_U32)};
    const u32 status = RunAndComplete(__func__, operation->alert, controller, inp,
                                      [&] { return Perform(*operation, target); });
    // The caching service parks its devices on disks that change hands; it looks at them again
    // whether or not the change worked.
    if (IsVLXRunning()) sasReactivateCacheLuns();
    return status;
}

u32 QKMImport(u32 ctrlId) {
    return ContainedStatus(__func__, [&] {
        const u32 status = ImportAll(ctrlId);
        ReportOrphanDisks(ctrlId);
        return status;
    });
}

}  // namespace sasmok
