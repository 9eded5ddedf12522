/*
 * Loads two optional host libraries, fills a Globals record with function pointers into them, and
 * later unloads them. A failed load or lookup is logged and leaves a null pointer but is not
 * reported to the caller, so code that calls through Globals must test the pointer first.
 */
#include "sasmok/core/hardware_access.h"

#include "sasmok/core/log.h"

namespace sasmok {
namespace {

SMLibrary* Load(const char* name) {
    DebugPrint("SASMOK:loadKOBI:  attempting to load %s", name);
    return SMLibLoad(name);
}

// An exported symbol carries no type, so nothing checks that `entry` has the right signature; a
// mismatch shows only when it is called.
template <class Entry>
void Resolve(SMLibrary* library, const char* name, Entry* entry) {
    *entry = reinterpret_cast<Entry>(SMLibLinkToExportFN(library, name));
    DebugPrint("SASMOK:loadKOBI:  %s %s", *entry ? "retrieved" : "failed to retrieve", name);
}

void ResolveIpmiEntries(Globals* globals) {
    SMLibrary* ipmi = globals->kobiLib;
    Resolve(ipmi, "ZQHIPMOEMSepGetHostBpTopology", &globals->kobiProcGetHostBPTopology);
    Resolve(ipmi, "ZQHIPMOEMSepGetFwVersion", &globals->kobiProcGetFWVersion);
    Resolve(ipmi, "ZQHIPMOEMSepGetHostBpTopologyUtil", &globals->kobiProcGetHostBPTopologyUtil);
    Resolve(ipmi, "ZQHIPMOEMSepGetFwVersionUtil", &globals->kobiProcGetFWVersionUtil);
    Resolve(ipmi, "ZQHIPMOEMSepGetSplitModeConfig", &globals->kobiProcGetBPSplitMode);
    Resolve(ipmi, "ZQHIPMOEMSepGetSingleBpConfig", &globals->kobiProcGetSingleBPConfig);
    Resolve(ipmi, "ZQHIPMIFreeGeneric", &globals->kobiProcFreeGeneric);
    Resolve(ipmi, "ZQHIPMOEMGetSystemLockDown", &globals->kobiProcGetSystemLockdown);
    Resolve(ipmi, "ZQHIPMOEMGetPCIeSSDFRU", &globals->kobiProcGetPCIeSSDFRU);
}

}  // namespace

void loadKOBI(Globals* globals) {
    globals->kobiLib = Load(IPMI_LIBRARY);
    globals->kobibasLib = Load(HOST_INFO_LIBRARY);
    // kobibasLib may be open even so; it stays in Globals, and UnloadHardwareAccess closes it.
    if (!globals->kobiLib) {
        // The host's identity only ever chooses between IPMI calls, so it is of no use either.
        DebugPrint("SASMOK::loadKOBI: loadKOBI failed!!!");
        return;
    }
    if (globals->kobibasLib) {
        Resolve(globals->kobibasLib, "ZQHBASHostInfoEx", &globals->kobiGetHostInfoEx);
    }
    DebugPrint("SASMOK:loadKOBI:  loadKOBI successful");
    ResolveIpmiEntries(globals);
}

// Each handle is tested on its own, as one library can be loaded without the other. Resetting the
// record drops the entry pointers, which would lead into unloaded code, and makes a second call do
// nothing.
void UnloadHardwareAccess(Globals* globals) {
    if (globals->kobiLib) {
        SMLibUnLoad(globals->kobiLib);
        DebugPrint("SASMOK:sasExit  unloaded kobi lib ");
    }
    if (globals->kobibasLib) {
        SMLibUnLoad(globals->kobibasLib);
        DebugPrint("SASMOK:sasExit  unloaded kobibas lib ");
    }
    *globals = {};
}

}  // namespace sasmok
