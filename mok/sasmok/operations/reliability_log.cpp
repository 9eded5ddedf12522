#include "sasmok/operations/reliability_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "sasmok/core/log.h"
#include "sasmok/operations/reliability_report.h"
#include "sasmok/properties/nvme.h"

namespace sasmok {
namespace {

constexpr u32 kLogDirectoryCapacity = 512;
constexpr mode_t kReportMode = 0664;

struct DriveLogs {
    NVME_HEALTH_LOG health{};
    std::vector<NVME_ERROR_ENTRY> errors;
};

ReportedDrive Describe(const SDOConfig* disk) {
    const auto text = [disk](PropertyId id) { return FindString(disk, id).value_or(""); };
    return {.model = text(SSPROP_PRODUCT_ID_STRING),
            .revision = text(SSPROP_FIRMWARE_REVISION_STRING),
            .serial = text(SSPROP_SERIAL_NUMBER_STRING),
            .vendor = text(SSPROP_VENDOR_STRING),
            .subsystemVendorId = U32OrZero(disk, SSPROP_PCI_SUBSYSTEM_VENDOR_ID_U32),
            .channel = U32OrZero(disk, SSPROP_CHANNEL_U32),
            .enclosureId = U32OrZero(disk, SSPROP_ENCLOSUREID_U32),
            .slot = U32OrZero(disk, SSPROP_SLOT_U32)};
}

std::tm LocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

std::optional<std::string> LoggingDirectory() {
    char directory[kLogDirectoryCapacity]{};
    u32 size = sizeof directory;
    if (GetLoggingPath(directory, &size) != SS_STATUS_SUCCESS) return std::nullopt;
    return std::string(FixedText(directory));
}

u32 ReadLogs(DiskTarget disk, DriveLogs* logs) {
    if (const u32 status =
            GetNvmeLogPage(disk.ctrlId, disk.deviceId, NVME_LOG_HEALTH, BytesOf(logs->health))) {
        DebugPrint(
            "SASMOK:ExportReliabilityLog() GetNvmeLogPage lcommand to get smart log page failed");
        return status;
    }
    NVME_IDENTIFY_CONTROLLER identity;
    if (const u32 status = GetNvmeIdentifyBuffer(disk.ctrlId, disk.deviceId, &identity)) {
        return status;
    }
    logs->errors.resize(identity.lastErrorLogEntry + 1U);
    const std::span page(reinterpret_cast<u8*>(logs->errors.data()),
                         std::span(logs->errors).size_bytes());
    return GetNvmeLogPage(disk.ctrlId, disk.deviceId, NVME_LOG_ERRORS, page);
}

bool WriteAll(int file, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = write(file, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        text.remove_prefix(written);
    }
    return true;
}

bool AppendToFile(const std::string& path, std::string_view text) {
    const int file = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, kReportMode);
    if (file < 0) return false;
    const bool written = WriteAll(file, text);
    return close(file) == 0 && written;
}

// An empty name asks for the default one.
u32 ExportReliabilityLog(const SDOConfig* DiskObj, std::string exportFileName) {
    const std::optional<DiskTarget> target = NamedDisk(__func__, DiskObj);
    if (!target) return SS_STATUS_NOT_FOUND;
    if (exportFileName.find('/') != std::string::npos) {
        DebugPrint("SASMOK:ExportReliabilityLog: the name would leave the log directory");
        return SS_STATUS_FAILED;
    }
    const ReportedDrive drive = Describe(DiskObj);
    if (exportFileName.empty()) exportFileName = DefaultReportName(drive.serial, LocalTime());
    const std::optional<std::string> directory = LoggingDirectory();
    if (!directory) return SS_STATUS_LOG_PATH_UNAVAILABLE;

    DriveLogs logs;
    if (const u32 status = ReadLogs(*target, &logs)) return status;
    const std::string path = *directory + "/" + exportFileName + ".log";
    if (AppendToFile(path, ReliabilityReport(drive, logs.health, logs.errors))) {
        return SS_STATUS_SUCCESS;
    }
    DebugPrint("SASMOK:ExportReliabilityLog: cannot write %s, errno %d", path.c_str(), errno);
    return SS_STATUS_LOG_WRITE_FAILED;
}

}  // namespace

DiskOutcome SasExportReliabilityLog(const SDOConfig* DiskObj, OwnedSet paramset) {
    const u32 status = ContainedStatus(__func__, [&] {
        const auto name = FindString(paramset.get(), SSPROP_EXPORT_LOG_NAME_STRING);
        if (!name) {
            DebugPrint("SASMOK:SasExportReliabilityLog: User didn't provide export log file name");
        }
        return ExportReliabilityLog(DiskObj, name.value_or(""));
    });
    return OutcomeOf(SS_ALERT_RELIABILITY_LOG_EXPORTED, LogExit(__func__, status));
}

}  // namespace sasmok
