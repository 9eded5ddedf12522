#include <cstring>
#include <mutex>
#include <utility>

#include "standin/host/calls.h"
#include "standin/host/recorded.h"
#include "standin/host/support/sets.h"
#include "standin/host/validation_control.h"

using namespace standin;

namespace {

std::mutex mutex;  // of the minimum revisions
std::string minimumFirmware;
std::string minimumDriver;
Recorded<EnclosureOperation> operations;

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

const char* NameOfWarning(PropertyId warning) {
    return warning == SSPROP_REVISION_WARNING_A_STRING ? "firmwareWarning" : "driverWarning";
}

void WarnIfOlder(SDOConfig& controller, PropertyId versionId, const std::string& minimum,
                 PropertyId warningId) {
    const std::optional<Property> version = controller.Find(versionId);
    if (!version || NumbersIn(std::string(version->bytes)) >= NumbersIn(minimum)) return;
    controller.Put({warningId, SDO_TYPE_STRING, {minimum.c_str(), minimum.size() + 1}});
}

std::string TextOf(const SDOConfig& set, PropertyId id) {
    const std::optional<Property> text = set.Find(id);
    return text ? std::string(text->bytes.substr(0, text->bytes.find('\0'))) : "";
}

// What the call log shows of a set: which object it is.
std::vector<CallValue> Identity(const SDOConfig& object) {
    std::vector<CallValue> identity;
    const auto add = [&](const char* name, PropertyId id) {
        if (const std::optional<u32> value = object.FindU32(id)) identity.push_back({name, *value});
    };
    add("type", SSPROP_OBJECT_TYPE_U32);
    add("controller", SSPROP_GLOBAL_CONTROLLERNUM_U32);
    add("channel", SSPROP_CHANNEL_U32);
    add("enclosure", SSPROP_ENCLOSUREID_U32);
    return identity;
}

void LogRevisionCheck(const SDOConfig& controller, u32 status) {
    LoggedCall call{.callee = "validation",
                    .entry = "ValCheckRevRequirements",
                    .arguments = Identity(controller)};
    call.arguments.push_back({"firmware", TextOf(controller, SSPROP_FIRMWARE_VERSION_STRING)});
    call.arguments.push_back({"driver", TextOf(controller, SSPROP_DRIVER_VERSION_STRING)});
    call.answer.push_back({"status", status});
    for (const PropertyId warning :
         {SSPROP_REVISION_WARNING_A_STRING, SSPROP_REVISION_WARNING_B_STRING}) {
        if (controller.Find(warning)) {
            call.answer.push_back({NameOfWarning(warning), TextOf(controller, warning)});
        }
    }
    LogCall(std::move(call));
}

void LogEnclosureOperation(const SDOConfig& object, u32 operation, u32 status) {
    LoggedCall call{.callee = "validation",
                    .entry = "ValEnclosureSimpleOperation",
                    .arguments = Identity(object)};
    call.arguments.push_back({"operation", operation});
    call.answer.push_back({"status", status});
    LogCall(std::move(call));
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

std::vector<EnclosureOperation> TakeEnclosureOperations() { return operations.Take(); }

}  // namespace standin

u32 ValCheckRevRequirements(SDOConfig* controller) {
    if (!controller) return HOST_STATUS_BAD_ARGUMENT;
    const std::lock_guard lock(mutex);
    WarnIfOlder(*controller, SSPROP_FIRMWARE_VERSION_STRING, minimumFirmware,
                SSPROP_REVISION_WARNING_A_STRING);
    WarnIfOlder(*controller, SSPROP_DRIVER_VERSION_STRING, minimumDriver,
                SSPROP_REVISION_WARNING_B_STRING);
    LogRevisionCheck(*controller, SS_STATUS_SUCCESS);
    return SS_STATUS_SUCCESS;
}

u32 ValEnclosureSimpleOperation(const SDOConfig* object, u32 operation, SDOConfig* /*command*/) {
    if (!object) return HOST_STATUS_BAD_ARGUMENT;
    if (Fails(HostCall::EnclosureOperation)) {
        LogEnclosureOperation(*object, operation, HOST_STATUS_FAILED);
        return HOST_STATUS_FAILED;
    }
    LogEnclosureOperation(*object, operation, SS_STATUS_SUCCESS);
    operations.Add({operation, CopyOf(object)});
    return SS_STATUS_SUCCESS;
}
