#include "sasmok/properties/drive_identity.h"

#include <atomic>

#include "sasmok/core/log.h"
#include "sasmok/core/property_sets.h"

namespace sasmok {

u32 sasGetAdiskFRUInfo(SDOConfig* pArrayDisk) {
    static std::atomic<u32> calls = 0;
    DebugPrint("SASMOK:sasGetAdiskFRUInfo: entry, call %u", ++calls);
    if (!pArrayDisk) {
        DebugPrint(
            "SASMOK:sasGetAdiskFRUInfo: Exiting with failed. argument SDO pArrayDisk is NULL");
        return SS_STATUS_FAILED;
    }
    const std::optional<u32> protocol = FindU32(pArrayDisk, SSPROP_BUS_PROTOCOL_U32);
    if (!protocol) {
        DebugPrint("SASMOK:sasGetAdiskFRUInfo: Get Bus Protocol failed");
        return SS_STATUS_NOT_FOUND;
    }
    switch (*protocol) {
        case SS_BUS_SAS: return Get_SASdisk_FRUInfo(pArrayDisk);
        case SS_BUS_SATA: return Get_SATAdisk_FRUInfo(pArrayDisk);
        case SS_BUS_PCIE: return Get_NVMEdisk_FRUInfo(pArrayDisk);
        default:
            DebugPrint("SASMOK:sasGetAdiskFRUInfo: Bus Protocol is undefine.");
            return SS_STATUS_SUCCESS;
    }
}

}  // namespace sasmok
