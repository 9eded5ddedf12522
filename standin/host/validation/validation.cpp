#include <cstring>
#include <mutex>
#include <utility>

#include "standin/host/support/sets.h"
#include "standin/host/validation_control.h"

using namespace standin;

namespace {

std::mutex mutex;
std::string minimumFirmware;
std::string minimumDriver;
std::vector<EnclosureOperation> operations;

std::vector<unsigned long> NumbersIn(const std::string& version) {
    std::vector<unsigned long> numbers;
    const char* rest = version.c_str();
    while ((rest = std::strpbrk(rest, "0123456789"))) {
        char* end = nullptr;
        numbers.push_back(std::strtoul(rest, &end, 10));
        rest = end;
    }
    return numbers;
}

void WarnIfOlder(SDOConfig& controller, PropertyId versionId, const std::string& minimum,
                 PropertyId warningId) {
    const std::optional<Property> version = controller.Find(versionId);
    if (!version || NumbersIn(std::string(version->bytes)) >= NumbersIn(minimum)) return;
    controller.Put({warningId, SDO_TYPE_STRING, {minimum.c_str(), minimum.size() + 1}});
}

}  // namespace

namespace standin {

void ResetValidation() {
    SetMinimumRevisions("", "");
    TakeEnclosureOperations();
}

void SetMinimumRevisions(const std::string& firmware, const std::string& driver) {
    const std::lock_guard lock(mutex);
    minimumFirmware = firmware;
    minimumDriver = driver;
}

std::vector<EnclosureOperation> TakeEnclosureOperations() {
    const std::lock_guard lock(mutex);
    return std::exchange(operations, {});
}

}  // namespace standin

u32 ValCheckRevRequirements(SDOConfig* controller) {
    if (!controller) return HOST_STATUS_BAD_ARGUMENT;
    const std::lock_guard lock(mutex);
    WarnIfOlder(*controller, SSPROP_FIRMWARE_VERSION_STRING, minimumFirmware,
                SSPROP_REVISION_WARNING_A_STRING);
    WarnIfOlder(*controller, SSPROP_DRIVER_VERSION_STRING, minimumDriver,
                SSPROP_REVISION_WARNING_B_STRING);
    return SS_STATUS_SUCCESS;
}

u32 ValEnclosureSimpleOperation(const SDOConfig* object, u32 operation, SDOConfig* /*command*/) {
    if (!object) return HOST_STATUS_BAD_ARGUMENT;
    if (Fails(HostCall::EnclosureOperation)) return HOST_STATUS_FAILED;
    const std::lock_guard lock(mutex);
    operations.push_back({operation, CopyOf(object)});
    return SS_STATUS_SUCCESS;
}
