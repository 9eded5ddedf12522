#include "sasmok/operations/reliability_report.h"

#include <algorithm>
#include <bit>

#include "sasmok/core/log.h"
#include "sasmok/core/text.h"

namespace sasmok {
namespace {

using u128 = unsigned __int128;

constexpr int kKelvinAtFreezing = 273;
constexpr u32 kDataUnitsPerMegabyte = 2;
constexpr u32 kUnitStep = 1000;
constexpr const char* kUnits[] = {"MB", "GB", "TB", "PB", "EB"};

u128 ValueOf(NVME_COUNTER counter) { return std::bit_cast<u128>(counter); }

// No format conversion is this wide.
std::string Decimal(u128 value) {
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + value % 10));
        value /= 10;
    } while (value != 0);
    return digits;
}

std::string Decimal(NVME_COUNTER counter) { return Decimal(ValueOf(counter)); }

std::string Fraction(u32 thousandths) {
    if (thousandths == 0) return "00";
    const std::string digits = Format("%03u", thousandths);
    return digits.substr(0, digits.find_last_not_of('0') + 1);
}

std::string IdentitySection(const ReportedDrive& drive) {
    const std::string name =
        Format("Physical Disk %u:%u:%u", drive.channel, drive.enclosureId, drive.slot);
    std::string text = "========== NVMe Device Identifier Information ==========\n";
    text += Format("Model Number             = %s\n", drive.model.c_str());
    text += Format("Physical Device Location = Bay ID %d Slot ID %d\n",
                   static_cast<int>(drive.enclosureId), static_cast<int>(drive.slot));
    text += Format("Device name              = %s\n", name.c_str());
    text += Format("Firmware Revision        = %s\n", drive.revision.c_str());
    text += Format("Serial Number            = %s\n", drive.serial.c_str());
    text += Format("PCI Vendor ID            = %s\n", drive.vendor.c_str());
    text += Format("PCI Subsystem Vendor ID  = %u\n", drive.subsystemVendorId);
    return text;
}

std::string WarningLines(u8 warnings) {
    const auto bit = [warnings](u8 warning) { return (warnings & warning) != 0 ? 1U : 0U; };
    std::string text = "CriticalWarning:\n";
    text += Format("    Available Space Fallen Below Threshold  = %u\n",
                   bit(NVME_WARNING_SPARE_BELOW_THRESHOLD));
    text +=
        Format("    Temperature Exceeded Critical Threshold = %u\n", bit(NVME_WARNING_TEMPERATURE));
    text += Format("    NVM Subsystem Reliability Degraded      = %u\n",
                   bit(NVME_WARNING_RELIABILITY_DEGRADED));
    text +=
        Format("    Media Read Only Mode                    = %u\n", bit(NVME_WARNING_READ_ONLY));
    text += Format("    Volatile Memory Backup Failed           = %u\n",
                   bit(NVME_WARNING_BACKUP_FAILED));
    return text;
}

std::string ConditionLines(const NVME_HEALTH_LOG& log) {
    const int kelvin = std::bit_cast<u16>(log.temperature);
    std::string text = Format("Temperature\t\t\t\t\t= %d Celsius (%d Kelvin)\n",
                              kelvin - kKelvinAtFreezing, kelvin);
    text += Format("Available Spare\t\t\t\t= %u %% \n", log.availableSpare);
    text += Format("Available Spare Threshold\t= %u %% \n", log.availableSpareThreshold);
    text += Format("Percentage Used\t\t\t\t= %u %% \n", log.percentageUsed);
    return text;
}

std::string CounterLines(const NVME_HEALTH_LOG& log) {
    std::string text;
    text += "Data Read\t\t\t\t\t= " + HelperPrintInLargerMemoryUnits(log.dataUnitsRead) + "\n";
    text += "Data Written\t\t\t\t= " + HelperPrintInLargerMemoryUnits(log.dataUnitsWritten) + "\n";
    text += "Host Read Commands\t\t\t= " + Decimal(log.hostReadCommands.low) + " \n";
    text += "Host Write Commands\t\t\t= " + Decimal(log.hostWriteCommands.low) + " \n";
    text += "Controller Busy Time\t\t= " + Decimal(log.controllerBusyTime) + " minutes\n";
    text += "Power Cycles\t\t\t\t= " + Decimal(log.powerCycles) + " \n";
    text += "Power On Hours\t\t\t\t= " + Decimal(log.powerOnHours) + " \n";
    text += "Unsafe Shutdowns\t\t\t= " + Decimal(log.unsafeShutdowns) + " \n";
    text += "Media Errors\t\t\t\t= " + Decimal(log.mediaErrors) + " \n";
    text += "Number Of Error Log Entries\t= " + Decimal(log.errorLogEntries) + " \n";
    return text;
}

std::string HealthSection(const NVME_HEALTH_LOG& log) {
    return "========== NVMe SMART/Health Information Log ==========\n" +
           WarningLines(log.criticalWarning) + ConditionLines(log) + CounterLines(log);
}

std::string ErrorSection(int index, const NVME_ERROR_ENTRY& error) {
    std::string text = Format("========== NVMe Error Information Log Entry %d ==========\n", index);
    text += Format("Error Count\t\t\t\t = %llu\n", Wide(error.errorCount));
    text += Format("Submission Queue ID\t\t\t = %d\n", error.submissionQueueId);
    text += Format("lcommand ID\t\t\t\t = %d\n", error.commandId);
    text += Format("lStatus Field\t\t\t\t = %d\n", error.status);
    text += Format("Parameter Error Location BitInCommand\t = %#x\n", error.bitInCommand);
    text += Format("Parameter Error Location ByteInCommand\t = %#x\n", error.byteInCommand);
    text += Format("LBA\t\t\t\t\t = %#016llx\n", Wide(error.lba));
    text += Format("Namespace\t\t\t\t = %d\n", static_cast<int>(error.namespaceId));
    text += Format("Vendor Specific Info Available\t\t = %d\n", error.vendorLogPage);
    return text + "\n";
}

}  // namespace

std::string ReliabilityReport(const ReportedDrive& drive, const NVME_HEALTH_LOG& health,
                              std::span<const NVME_ERROR_ENTRY> errors) {
    std::string text = IdentitySection(drive) + HealthSection(health);
    for (size_t index = 0; index < errors.size() && errors[index].errorCount != 0; ++index) {
        text += ErrorSection(static_cast<int>(index), errors[index]);
    }
    return text;
}

std::string HelperPrintInLargerMemoryUnits(NVME_COUNTER dataUnits) {
    u128 figure = ValueOf(dataUnits) / kDataUnitsPerMegabyte;
    u32 thousandths = 0;
    size_t unit = 0;
    for (; figure >= kUnitStep && unit + 1 < std::size(kUnits); ++unit) {
        thousandths = static_cast<u32>(figure % kUnitStep);
        figure /= kUnitStep;
    }
    return Decimal(figure) + "." + Fraction(thousandths) + " " + kUnits[unit];
}

std::string DefaultReportName(std::string serial, const std::tm& time) {
    std::ranges::replace(serial, '/', '_');
    return Format("NVME_%s_%02d%02d%02d%02d%02d", serial.c_str(), time.tm_mon + 1, time.tm_mday,
                  time.tm_hour, time.tm_min, time.tm_sec);
}

}  // namespace sasmok
