// Whether a multipath pair is shown as one logical connector. The choice is kept in the settings,
// so that a pair which has lost a path is still known as a pair after a restart.

#include "platform/host/controller_masks.h"
#include "sasmok/core/bounds.h"
#include "sasmok/core/log.h"
#include "sasmok/core/settings.h"
#include "sasmok/core/state_word.h"
#include "sasmok/core/store.h"
#include "sasmok/core/text.h"
#include "sasmok/properties/connectors.h"
#include "sasmok/properties/controller_queries.h"

namespace sasmok {
namespace {

constexpr u32 kKeyCapacity = 64;
// Limits the length of the entry that Decide reads back.
constexpr u32 kEntryCapacity = 64;

// The values of an entry.
constexpr long kRememberedOff = 0;
// Must agree with the texts that Remember writes, which Decide parses as decimal numbers.
constexpr long kRememberedOn = 1;

// Adds the address to the set when it lacks it.
std::optional<u64> SasAddressOf(SDOConfig* controller) {
    // The first call asks the controller and keeps the answer in the set; later calls with the
    // same set send nothing.
    if (const auto address = FindU64(controller, SSPROP_CTRL_SAS_ADDRESS_U64)) return address;
    MR_MFC_DEFAULTS defaults;
    if (getMFCDefaults(controller, NO_CONTROLLER, &defaults) != 0) return std::nullopt;
    PutU64(controller, SSPROP_CTRL_SAS_ADDRESS_U64, defaults.sasAddr);
    return defaults.sasAddr;
}

bool Remember(const std::string& key, bool on) {
    return SSSetPrivateIniValue(SETTINGS_MULTIPATH, key.c_str(), on ? "1" : "0") == 0;
}

void Publish(SDOConfig* controller, bool on) {
    PutU32(controller, SSPROP_MULTIPATH_U32, on ? MULTIPATH_VIEW_ON : MULTIPATH_VIEW_OFF);
}

// Keeps the caller's flag and the controller's property in step. It hands the status through so
// that callers can settle and return in one statement.
u32 Settle(SDOConfig* controller, bool& viewOn, bool on, u32 status = SS_STATUS_SUCCESS) {
    viewOn = on;
    Publish(controller, on);
    return status;
}

// The view goes off even if the entry cannot be written. The error matters because a remembered 1
// would switch the view on again at the next decision.
u32 SwitchOff(SDOConfig* controller, const std::string& key, bool& viewOn) {
    Settle(controller, viewOn, false);
    return Remember(key, false) ? SS_STATUS_SUCCESS : SS_STATUS_ERROR;
}

// Two paths switch the view on. Only the administrator or new cabling switches it off again.
u32 Decide(SDOConfig* controller, const std::string& key, bool inMultipath, bool& viewOn) {
    std::string entry;
    const u32 status = ReadSetting({SETTINGS_MULTIPATH, key.c_str(), kEntryCapacity}, &entry);
    if (status == SS_STATUS_SUCCESS) {
        const long remembered = ParseDecimal(entry);
        // A remembered pair stays on whatever inMultipath says, which is how a pair that lost a
        // path is still shown as one.
        if (remembered == kRememberedOn) return Settle(controller, viewOn, true);
        if (remembered != kRememberedOff) {
            Publish(controller, true);
            return SS_STATUS_SUCCESS;
        }
        // With a remembered 0 and two paths, control falls through to the write below, which turns
        // the entry into 1.
        if (!inMultipath) return Settle(controller, viewOn, false);
    } else if (status != SS_STATUS_SETTING_NOT_FOUND) {
        return Settle(controller, viewOn, false, SS_STATUS_ERROR);
    }
    // Remember stands on the left so that the entry is written for a single path too; swapping the
    // operands would skip that write. The view goes on only once the 1 has been saved.
    const bool on = Remember(key, inMultipath) && inMultipath;
    return Settle(controller, viewOn, on, on ? SS_STATUS_SUCCESS : SS_STATUS_ERROR);
}

// Answers from the stored controller and changes neither the set nor the settings. A controller
// not yet in the store leaves viewOn as the caller had it; one stored without a view gives false
// and SS_STATUS_NOT_FOUND.
u32 KeepAsStored(const SDOConfig* controller, bool& viewOn) {
    const OwnedSet stored = Retrieve(controller);
    if (!stored) return SS_STATUS_SUCCESS;
    const std::optional<u32> view = FindU32(stored.get(), SSPROP_MULTIPATH_U32);
    viewOn = view == MULTIPATH_VIEW_ON;
    return view ? SS_STATUS_SUCCESS : SS_STATUS_NOT_FOUND;
}

}  // namespace

// The entry's name is the address in text form, so it follows the controller's address and not its
// number.
std::optional<std::string> MultipathSettingKey(u64 sasAddress) {
    char text[kKeyCapacity] = "";
    u32 size = sizeof text;
    if (SMXLTTypeValueToUTF8(&sasAddress, sizeof sasAddress, text, &size, SDO_TYPE_U64) != 0) {
        return std::nullopt;
    }
    return std::string(FixedText(text));
}

u32 setSasMultipathLogicalConnectorView(SDOConfig* controller, bool inMultipath, bool* viewOn,
                                        bool enable) {
    bool unwanted = false;
    // Callers may pass null for viewOn; the local then takes the answer, so the helpers can work
    // on a reference.
    bool& on = viewOn ? *viewOn : unwanted;
    const std::optional<u64> address = SasAddressOf(controller);
    if (!address) {
        on = false;
        return SS_STATUS_ERROR;
    }
    const std::optional<std::string> key = MultipathSettingKey(*address);
    if (!key) {
        DebugPrint("SASMOK:setSasMultipathLogicalConnectorView buffer size overrun");
        return SS_STATUS_ERROR;
    }
    // Switching off comes before the state test, so it takes effect at any time. Switching on is
    // decided only during global initialization or a multipath change; otherwise the stored view
    // stands.
    if (!enable) return SwitchOff(controller, *key, on);
    if (!StateHasAny(INIT_GLOBAL_INIT | INIT_MULTIPATH_CHANGE)) return KeepAsStored(controller, on);
    return Decide(controller, *key, inMultipath, on);
}

}  // namespace sasmok
