#include "sasmok/core/command_table.h"

#include <algorithm>

#include "sasmok/capabilities/cache_query.h"
#include "sasmok/capabilities/sasgetcaps.h"
#include "sasmok/controller/bios_settings.h"
#include "sasmok/controller/certificates.h"
#include "sasmok/controller/controller_properties.h"
#include "sasmok/controller/key_server_profiles.h"
#include "sasmok/controller/locked_drives.h"
#include "sasmok/controller/protection_policies.h"
#include "sasmok/controller/sasbattery.h"
#include "sasmok/controller/sascontroller.h"
#include "sasmok/controller/security.h"
#include "sasmok/core/command_arguments.h"
#include "sasmok/core/log.h"
#include "sasmok/core/plovaCache.h"
#include "sasmok/operations/create.h"
#include "sasmok/operations/firmware_report.h"
#include "sasmok/operations/hot_spares.h"
#include "sasmok/operations/missing_member.h"
#include "sasmok/operations/reconfigure.h"
#include "sasmok/operations/sasadisk.h"
#include "sasmok/operations/sasvdisk.h"
#include "sasmok/operations/thresholds.h"

namespace sasmok {
namespace {

using enum mokcmds;

struct Operation {
    mokcmds command;
    CommandHandler handler;
};

constexpr Operation kOperations[] = {
    {MPCreate_VD, WithBlock<sasCreateVirtualDiskMP>},
    {ReConfig_VD, WithBlock<sasReConfigVirtualDisk>},
    {Cancel_ADrebuild, WithSetAndBlock<sasCancelAdiskRebuild>},
    {Get_VDReconfig_Configs, WithBlock<sasGetcaps>},
    {Delete_VD, WithBlock<sasDeleteVirtualDisk>},
    {Set_HotSpare, WithBlock<sasSetHotSpare>},
    {UnSet_HotSpare, WithBlock<sasUnSetHotSpare>},
    {Init_VirtualDisk, WithBlock<sasInitVirtualDisk>},
    {Get_VD_Configs, WithBlock<sasGetcaps>},
    {Cancel_Consistency_Check, WithSetMovedIntoBlock<sasCancelVirtualDiskOp>},
    {CheckConsistency, WithSetMovedIntoBlock<sasCheckConsistencyVirtualDisk>},
    {DiskSimpleOperation, WithBlock<sasDiskSimpleOperation>},
    {VirtDiskSimpleOperation, WithBlock<sasVirtualDiskSimpleOperation>},
    {SetVirtualDiskPolicies, WithBlock<sasSetVirtualDiskPolicies>},
    {RebuildDisk, WithSetAndBlock<sasAdiskRebuild>},
    {Rename_VD, WithBlock<sasRenameVD>},
    {Get_HS_Configs, WithBlock<sasGetcaps>},
    {Cancel_BGI, WithSetMovedIntoBlock<sasCancelVirtualDiskOp>},
    {Cancel_Initialize, WithSetMovedIntoBlock<sasCancelVirtualDiskOp>},
    {SetReplacementDrive, WithBlock<sasSetReplacementDrive>},
    {SetMemberReplace, WithBlock<sasSetMemberReplace>},
    {Cancel_ADcopyback, WithSetAndBlock<sasCancelAdiskCopyback>},
    {Get_Foreign_Config, WithBlock<sasGetcaps>},
    {Get_Foreign_PDs_In_VD, WithBlock<sasGetcaps>},
    {ClearVdBadBlocks, WithSetMovedIntoBlock<sasClearVdBadBlocks>},
    {Secure_VD, WithBlock<sasSecureVirtualDisk>},
    {MPCreate_EC, WithBlock<sasCreateEnhancedCache>},
    {Get_EC_Configs, WithBlock<sasGetcapsCreateEC>},
    {GetKMSConfiguration, WithBlock<sasGetKMSConfig>},
    {SetKMSConfiguration, WithBlock<sasSetKMSConfig>},
    {TestKMSConfiguration, WithBlock<sasTestKMSConfig>},
    {UploadCertificate, WithBlock<uploadcertificate>},
    {CreateSelfSignedCert, WithBlock<createselfsignedcert>},
    {GetHDDFWReport, WithBlock<sasGetHDDFWUpgradeReport>},
    {PlovaCacheConfig, WithBlock<plovaCacheConfig>},
    {SetRRWEThreshold, WithBlock<sasSetRRWEThreshold>},
    {SetAvailSpareThreshold, WithBlock<setAvailSpareThreshold>},
    {BatterySimpleOperation, WithBlock<sasBatterySimpleOperation>},
    {Delay_Learn, WithBlock<sasDelayBatteryLearn>},
    {SetControllerRate, WithBlock<sasSetControllerRates>},
    {SetChangeControllerProperties, WithBlock<sasSetChangeControllerProperties>},
    {SetProtectionPolicies, WithBlock<sassetProtectionPolicies>},
    {GetControllerBootVdID, WithSetAndAnswer<getcontrollerbootVdID>},
    {SetControllerBootVdID, WithTwoSets<setcontrollerbootVdID>},
    {SetPCIGENlinkSpeed, WithSet<setPCIGENlinkspeed>},
    {SetMRBiosContinueOnError, WithSetAndAnyBlock<setMRBiosContinueOnError>},
    {Reset_Config, WithBlock<sasResetConfig>},
    {ControllerSimpleOperation, WithBlock<sasControllerSimpleOps>},
    {DiscardPinnedCache, WithBlock<sasDiscardPinnedCache>},
    {SetNonZarnCertifiedMode, WithBlock<setNonZarnCertifiedMode>},
    {SetChangeControllerSecurityProperties, WithBlock<sasSetChangeControllerSecurityProperties>},
    {SetUnlockForeignDrives, WithBlock<sasSetUnlockForeignDrives>},
    {GetControllerSecurityParameters, WithBlock<sasGetControllerSecurityParameters>},
    {GetForeignLockedDrives, WithBlock<sasGetForeignLockedDrives>},
};

// These commands are logged before and after their handler.
struct LogBracket {
    mokcmds command;
    const char* received;
    const char* returned = received;
};

constexpr LogBracket kLogBrackets[] = {
    {Cancel_ADrebuild, "CancelAdiskRebuild"},
    {ControllerSimpleOperation, "ControllerSimpleOperation"},
    {CheckConsistency, "CheckConsistency"},
    {DiskSimpleOperation, "DiskSimpleOperation"},
    {BatterySimpleOperation, "BatterySimpleOperation"},
    {RebuildDisk, "AdiskRebuild"},
    {Delay_Learn, "Delay_Learn"},
    {SetControllerRate, "SetControllerRate"},
    {SetChangeControllerProperties, "ChangeControllerProperties"},
    {Cancel_ADcopyback, "sasCancelAdiskCopyback"},
    {DiscardPinnedCache, "DiscardPinnedCache"},
    {SetProtectionPolicies, "SetProtection Policies", "SetProtectionPolicies"},
    {SetChangeControllerSecurityProperties, "ChangeControllerSecurityProperties"},
    {ClearVdBadBlocks, "ClearVdBadBlocks"},
    {SetUnlockForeignDrives, "SetUnlockForeignDrives"},
    {GetControllerSecurityParameters, "GetControllerSecurityParameters"},
    {GetForeignLockedDrives, "GetForeignLockedDrives"},
    {GetKMSConfiguration, "GetKMSConfig"},
    {SetKMSConfiguration, "SetKMSConfig"},
    {TestKMSConfiguration, "TestKMSConfig"},
    {UploadCertificate, "UploadCertificate", "uploadcertificate"},
    {CreateSelfSignedCert, "CreateSelfSignedCert", "createselfsignedcert"},
    {GetHDDFWReport, "GetHDDFWReport"},
    {GetControllerBootVdID, "GetControllerBootVdID"},
    {SetControllerBootVdID, "SetControllerBootVdID"},
    {PlovaCacheConfig, "PlovaCacheConfig"},
    {SetPCIGENlinkSpeed, "setPCIGENlinkspeed"},
    {SetMRBiosContinueOnError, "SetMRBiosContinueOnError"},
    {SetRRWEThreshold, "SetRRWEThreshold ", "SetRRWEThreshold"},
    {SetNonZarnCertifiedMode, "SetNonZarnCertifiedMode"},
    {SetAvailSpareThreshold, "SetAvailSpareThreshold"},
};

template <class Row, size_t N>
const Row* RowFor(const Row (&table)[N], mokcmds command) {
    const Row* row = std::ranges::find(table, command, &Row::command);
    return row == std::end(table) ? nullptr : row;
}

}  // namespace

u32 RunOperation(mokcmds command, _mokmulti* in, _mokmulti* out) {
    const Operation* operation = RowFor(kOperations, command);
    const LogBracket* bracket = RowFor(kLogBrackets, command);
    if (bracket) DebugPrint("SASMOK:%s: Command received", bracket->received);
    const u32 status = operation ? operation->handler(in, out) : SS_STATUS_UNSUPPORTED;
    if (bracket) DebugPrint("SASMOK:%s: Command return code %u", bracket->returned, status);
    return status;
}

}  // namespace sasmok
