// NVMe drives.
#include "platform/drives/nvme.h"

#include <algorithm>
#include <bit>

#include "standin/controllers/drives/devices.h"
#include "standin/controllers/model/text.h"

namespace standin {
namespace {

constexpr u8 kAsNew = 100;

Bytes Identify(const Drive& drive) {
    const DriveIdentity& identity = drive.identity;
    NVME_IDENTIFY_CONTROLLER data{.vendorId = identity.pciVendorId,
                                  .subsystemVendorId = identity.pciSubsystemVendorId,
                                  .lastErrorLogEntry = drive.health.history.lastErrorLogEntry};
    SetText(data.serial, identity.serial, ' ');
    SetText(data.model, identity.model, ' ');
    SetText(data.revision, identity.revision, ' ');
    return AsBytes(data);
}

void AddCounters(NVME_HEALTH_LOG& log, const NvmeHistory& history) {
    log.dataUnitsRead = history.dataUnitsRead;
    log.dataUnitsWritten = history.dataUnitsWritten;
    log.hostReadCommands = history.hostReadCommands;
    log.hostWriteCommands = history.hostWriteCommands;
    log.controllerBusyTime = history.controllerBusyTime;
    log.powerCycles = history.powerCycles;
    log.powerOnHours = history.powerOnHours;
    log.unsafeShutdowns = history.unsafeShutdowns;
    log.mediaErrors = history.mediaErrors;
    if (!history.errors.empty()) log.errorLogEntries = {history.errors.front().errorCount};
}

Bytes HealthLog(const DriveHealth& health) {
    const u8 life = std::min(health.lifeRemaining.value_or(kAsNew), kAsNew);
    NVME_HEALTH_LOG log{.criticalWarning = health.criticalWarning,
                        .availableSpare = health.availableSpare,
                        .availableSpareThreshold = health.availableSpareThreshold,
                        .percentageUsed = health.percentageUsed.value_or(kAsNew - life)};
    std::ranges::copy(AsBytes(health.kelvin), log.temperature);
    AddCounters(log, health.history);
    return AsBytes(log);
}

// Older errors than the log has room for are lost.
Bytes ErrorLog(const NvmeHistory& history) {
    Bytes page;
    for (const NVME_ERROR_ENTRY& error : history.errors) {
        std::ranges::copy(AsBytes(error), std::back_inserter(page));
    }
    page.resize((history.lastErrorLogEntry + 1U) * sizeof(NVME_ERROR_ENTRY));
    return page;
}

std::optional<Bytes> LogPage(const Drive& drive, NVME_LOG_SELECTOR selector) {
    if (selector.pageId != NVME_LOG_HEALTH && selector.pageId != NVME_LOG_ERRORS)
        return std::nullopt;
    Bytes page = selector.pageId == NVME_LOG_HEALTH ? HealthLog(drive.health)
                                                    : ErrorLog(drive.health.history);
    page.resize((selector.lastDword + 1) * sizeof(u32));
    return page;
}

}  // namespace

std::optional<Bytes> AnswerNvme(const Drive& drive, const NVME_COMMAND& command) {
    if (command.opcode == NVME_IDENTIFY && command.nsid == 0 &&
        command.cdw10 == NVME_IDENTIFY_CNS_CONTROLLER) {
        return Identify(drive);
    }
    if (command.opcode == NVME_GET_LOG_PAGE && command.nsid == NVME_ALL_NAMESPACES) {
        return LogPage(drive, std::bit_cast<NVME_LOG_SELECTOR>(command.cdw10));
    }
    return std::nullopt;
}

}  // namespace standin
