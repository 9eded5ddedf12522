// Requests about foreign configurations.
#include "standin/controllers/model/foreign.h"

#include <algorithm>
#include <span>

#include "standin/controllers/firmware/configuration.h"
#include "standin/controllers/firmware/requests.h"

namespace standin {
namespace {

u8 IndexOf(const Exchange& x) { return x.request.cmdParam.bytes[0]; }

// None for an index that the scan did not give.
std::optional<FoundConfigurations> Addressed(const Exchange& x) {
    const FoundConfigurations found = FindForeignConfigurations(x.controller);
    if (IndexOf(x) == MR_ALL_FOREIGN_CONFIGS) return found;
    if (IndexOf(x) >= found.size()) return std::nullopt;
    return FoundConfigurations{found[IndexOf(x)]};
}

// By the indexes of the last scan; none without one.
std::optional<FoundConfigurations> Scanned(const Exchange& x) {
    if (IndexOf(x) == MR_ALL_FOREIGN_CONFIGS) return FindForeignConfigurations(x.controller);
    if (IndexOf(x) >= x.controller.scannedForeign.size()) return std::nullopt;
    return FoundConfigurations{x.controller.scannedForeign[IndexOf(x)]};
}

bool SameDrives(const ForeignConfiguration& one, const ForeignConfiguration& other) {
    return std::ranges::equal(one.states, other.states,
                              [](const auto& a, const auto& b) { return a.first == b.first; });
}

// The firmware keeps its table, and so its indexes, while configurations only leave it, as imports
// and clears make them do; one that it has not seen before starts a new table. So a walk that scans
// between two imports does not move the configuration that the second one names.
void Rescan(Controller& controller) {
    const FoundConfigurations found = FindForeignConfigurations(controller);
    std::vector<ForeignConfiguration>& table = controller.scannedForeign;
    const bool onlyKnown = std::ranges::all_of(found, [&](const ForeignConfiguration& foreign) {
        return std::ranges::any_of(
            table, [&](const ForeignConfiguration& known) { return SameDrives(foreign, known); });
    });
    if (found.empty() || !onlyKnown) table = found;
}

u32 Scan(Exchange& x) {
    MR_FOREIGN_CFG_GUIDS found{};
    Rescan(x.controller);
    found.count = x.controller.scannedForeign.size();
    for (u32 index = 0; index < found.count; ++index) {
        std::ranges::fill(found.guid[index], index + 1);
    }
    return Answer(x.data, found);
}

u32 ReadForeign(Exchange& x) {
    const auto addressed = Addressed(x);
    if (!addressed) return MFI_STAT_INVALID_PARAMETER;
    Controller empty = x.controller;
    empty.configuration = {};
    return AnswerBytes(x.data, ConfigurationReply(AfterImport(empty, *addressed)));
}

// A single configuration is shown even when it does not fit, so that the caller can say why.
u32 ReadAfterImport(Exchange& x) {
    const auto addressed = Addressed(x);
    if (!addressed) return MFI_STAT_INVALID_PARAMETER;
    for (const ForeignConfiguration& foreign : *addressed) {
        if (HasLockedDrives(x.controller, foreign)) return MFI_STAT_FOREIGN_CONFIG_INCOMPLETE;
    }
    const Controller after = AfterImport(x.controller, *addressed);
    const bool fits = after.configuration.logicalDrives.size() <= after.info.maxLDs;
    if (!fits && IndexOf(x) == MR_ALL_FOREIGN_CONFIGS) return MFI_STAT_LD_MAX_CONFIGURED;
    return AnswerBytes(x.data, ConfigurationReply(after));
}

bool IsMember(const Configuration& configuration, u16 deviceId) {
    return ArrayOf(configuration, deviceId) || FindSpare(configuration, deviceId);
}

// A configuration stays foreign while any of its drives does.
void ForgetSettled(Controller& controller) {
    std::erase_if(controller.foreignConfigurations, [&](const ForeignConfiguration& foreign) {
        return std::ranges::none_of(foreign.states, [&](const auto& entry) {
            const Drive* drive = FindDrive(controller, entry.first);
            return drive && drive->foreign;
        });
    });
}

void LogConfigEvent(Controller& controller, u32 code, const std::string& description) {
    LogEvent(controller, MakeEvent(code, MR_EVT_LOCALE_CONFIG, MR_EVT_CLASS_INFO, description));
}

// The drives that found a place in the configuration are this controller's now; the orphans stay
// foreign. A configuration with a drive that cannot be imported is not imported at all.
u32 Import(Exchange& x) {
    const auto addressed = Scanned(x);
    if (!addressed) return MFI_STAT_INVALID_PARAMETER;
    for (const ForeignConfiguration& foreign : *addressed) {
        if (HasLockedDrives(x.controller, foreign)) return MFI_STAT_FOREIGN_CONFIG_INCOMPLETE;
    }
    Controller after = AfterImport(x.controller, *addressed);
    const std::span added = std::span(after.configuration.logicalDrives)
                                .subspan(x.controller.configuration.logicalDrives.size());
    if (after.configuration.logicalDrives.size() > after.info.maxLDs) {
        return MFI_STAT_LD_MAX_CONFIGURED;
    }
    if (std::ranges::any_of(added, [](const LogicalDrive& drive) {
            return drive.TargetId() == MR_LD_NOT_IMPORTABLE;
        })) {
        return MFI_STAT_WRONG_STATE;
    }
    for (LogicalDrive& drive : added) {
        if (!drive.osDevice && !drive.config.params.isSSCD)
            drive.osDevice = NextOsDevice(x.machine);
    }
    for (Drive& drive : after.drives) {
        if (!drive.foreign || !IsMember(after.configuration, drive.deviceId)) continue;
        // An imported drive belongs to this controller, whichever key it was locked with.
        drive.foreign = false;
        drive.security.foreign = 0;
        ++drive.seqNum;
    }
    x.controller.drives = std::move(after.drives);
    x.controller.configuration = std::move(after.configuration);
    ForgetSettled(x.controller);
    LogConfigEvent(x.controller, MR_EVT_FOREIGN_CFG_IMPORTED, "Foreign configuration imported");
    return MFI_STAT_OK;
}

// What is written on the drives is forgotten; a locked drive cannot be written to.
u32 Clear(Exchange& x) {
    const auto addressed = Scanned(x);
    if (!addressed) return MFI_STAT_INVALID_PARAMETER;
    for (const ForeignConfiguration& foreign : *addressed) {
        for (const auto& [deviceId, state] : foreign.states) {
            Drive* drive = FindDrive(x.controller, deviceId);
            if (!drive || !drive->foreign || drive->security.locked) continue;
            drive->foreign = false;
            drive->state = MR_PD_STATE_UNCONFIGURED_GOOD;
            ++drive->seqNum;
        }
    }
    ForgetSettled(x.controller);
    LogConfigEvent(x.controller, MR_EVT_FOREIGN_CFG_CLEARED, "Foreign configuration cleared");
    return MFI_STAT_OK;
}

constexpr RequestRow kRows[] = {
    {SL_SCAN_FOR_FOREIGN_CONFIG, EXACTLY<MR_FOREIGN_CFG_GUIDS>, Scan},
    {SL_READ_FOREIGN_CONFIG, ANY_SIZE, ReadForeign},
    {SL_READ_CONFIG_AFTER_IMPORT, ANY_SIZE, ReadAfterImport},
    {SL_IMPORT_FOREIGN_CONFIG, NO_DATA, Import},
    {SL_CLEAR_FOREIGN_CONFIG, NO_DATA, Clear},
};

}  // namespace

RequestRows ForeignRequests() { return kRows; }

}  // namespace standin
