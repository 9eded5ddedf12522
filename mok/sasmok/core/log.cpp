/*
 * Writes the debug log's exit lines and property set dumps. A dump works on a clone: the
 * properties in `kSecrets` are taken out of it first, at every level of nesting, and only then is
 * it printed. With the debug state off, nothing is cloned.
 */
#include "sasmok/core/log.h"

#include "platform/host/store.h"
#include "sasmok/core/property_sets.h"

namespace sasmok {
namespace {

constexpr PropertyId kSecrets[] = {
    SSPROP_SECURITY_KEY_ID_STRING,
    SSPROP_CONTROLLER_SECURITY_PASSPHRASE_STRING,
    SSPROP_CONTROLLER_SECURITY_OLD_PASSPHRASE_STRING,
    SSPROP_CERTIFICATE_STRING,  // a client certificate comes with its private key
    SSPROP_ENCRYPTION_PASSWORD,
};

constexpr PropertyId kAllProperties[] = {
#define PROPERTY(name, id) name,
#include "platform/host/properties.def"
#undef PROPERTY
};

void RemoveSecrets(SDOConfig* set) {
    for (const PropertyId id : kSecrets) Remove(set, id);
    // Sets can be nested under various ids, so all are tried; FindSets gives an empty list for a
    // property that holds no sets.
    for (const PropertyId id : kAllProperties) {
        for (SDOConfig* nested : FindSets(set, id)) RemoveSecrets(nested);
    }
}

}  // namespace

u32 LogExit(const char* function, u32 status) {
    DebugPrint("SASMOK:%s: exit, rc=%u", function, status);
    return status;
}

void DumpSet(const SDOConfig* set, u32 level) {
    if (!GetDebugState()) return;
    // A dump is not worth failing a command for.
    Contained(__func__, [&] {
        const OwnedSet copy = Clone(set);
        if (!copy) return;
        RemoveSecrets(copy.get());
        PrintPropertySet(DEBUG_FACILITY_STORAGE, level, copy.get());
    });
}

}  // namespace sasmok
