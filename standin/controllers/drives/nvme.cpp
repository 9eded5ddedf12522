// NVMe drives.
#include "platform/drives/nvme.h"

#include <algorithm>
#include <bit>

#include "standin/controllers/drives/devices.h"
#include "standin/controllers/model/text.h"

namespace standin {
namespace {

constexpr u16 kKelvin = 308;
constexpr u8 kAsNew = 100;

Bytes Identify(const DriveIdentity& identity) {
    NVME_IDENTIFY_CONTROLLER data{.vendorId = identity.pciVendorId,
                                  .subsystemVendorId = identity.pciSubsystemVendorId};
    SetText(data.serial, identity.serial, ' ');
    SetText(data.model, identity.model, ' ');
    SetText(data.revision, identity.revision, ' ');
    return AsBytes(data);
}

Bytes HealthLog(const DriveHealth& health) {
    const u8 life = std::min(health.lifeRemaining.value_or(kAsNew), kAsNew);
    NVME_HEALTH_LOG log{.criticalWarning = health.criticalWarning,
                        .availableSpare = health.availableSpare,
                        .availableSpareThreshold = health.availableSpareThreshold,
                        .percentageUsed = health.percentageUsed.value_or(kAsNew - life)};
    std::ranges::copy(AsBytes(kKelvin), log.temperature);
    return AsBytes(log);
}

// The error log is empty.
std::optional<Bytes> LogPage(const Drive& drive, NVME_LOG_SELECTOR selector) {
    if (selector.pageId != NVME_LOG_HEALTH && selector.pageId != NVME_LOG_ERRORS)
        return std::nullopt;
    Bytes page = selector.pageId == NVME_LOG_HEALTH ? HealthLog(drive.health) : Bytes{};
    page.resize((selector.lastDword + 1) * sizeof(u32));
    return page;
}

}  // namespace

std::optional<Bytes> AnswerNvme(const Drive& drive, const NVME_COMMAND& command) {
    if (command.opcode == NVME_IDENTIFY && command.nsid == 0 &&
        command.cdw10 == NVME_IDENTIFY_CNS_CONTROLLER) {
        return Identify(drive.identity);
    }
    if (command.opcode == NVME_GET_LOG_PAGE && command.nsid == NVME_ALL_NAMESPACES) {
        return LogPage(drive, std::bit_cast<NVME_LOG_SELECTOR>(command.cdw10));
    }
    return std::nullopt;
}

}  // namespace standin
