#include "sasmok/operations/create.h"

#include "sasmok/core/clock.h"
#include "sasmok/core/common_requests.h"
#include "sasmok/core/outcome.h"
#include "sasmok/operations/cache_disk_note.h"
#include "sasmok/operations/create_layout.h"
#include "sasmok/operations/create_settings.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

constexpr CreateRules kVirtualDisk{
    .function = "sasCreateVirtualDiskMP",
    .oneBusProtocol = false,
    .idOrderByModel = true,
    .unevenSpans = true,
    .takesWhatIsFree = false,
    .namePrefix = "Virtual Disk",
    .cachePolicy = NewVirtualDiskCachePolicy,
    .protectionInformation = true,
    .ssdCache = false,
    .surveysSpanBySpan = false,
    .freshSequenceNumbers = false,
    .sizesEachArrayByItself = false,
    .resultAfterAnyOutcome = true,
};

constexpr CreateRules kSsdCache{
    .function = "sasCreateEnhancedCache",
    .oneBusProtocol = true,
    .idOrderByModel = false,
    .unevenSpans = false,
    .takesWhatIsFree = true,
    .namePrefix = "CacheCade",
    .cachePolicy = NewSsdCachePolicy,
    .protectionInformation = false,
    .ssdCache = true,
    .surveysSpanBySpan = true,
    .freshSequenceNumbers = true,
    .sizesEachArrayByItself = true,
    .resultAfterAnyOutcome = false,
};

constexpr Refusal kAddRefusals[] = {
    {MFI_STAT_LD_MAX_CONFIGURED, SS_STATUS_MAX_VDS_CONFIGURED},
    {MFI_STAT_LD_RECON_IN_PROGRESS, SS_STATUS_CREATE_VD_RECON_IN_PROGRESS},
};

constexpr u32 kOsDeviceTries = 2;

// How a create ends. Only a drive that exists has a result.
struct Outcome {
    u32 status = SS_STATUS_CREATE_VD_FAILED;
    OwnedSet result;
};

// With dedicated spares it names the drive, so that the host can go on and assign them.
OwnedSet NewResult(const CreateRequest& request, u8 targetId) {
    const u32 number =
        FindU32(request.controller, SSPROP_GLOBAL_CONTROLLERNUM_U32).value_or(NO_CONTROLLER);
    OwnedSet result = NewSet({{SSPROP_GLOBAL_CONTROLLERNUM_U32, number}});
    if (Copy(request.settings, result.get(), SSPROP_DEDICATED_HOTSPARE_LIST)) {
        PutU32(result.get(), SSPROP_OBJECT_TYPE_U32, SS_OBJ_VIRTUAL_DISK);
        PutU32(result.get(), SSPROP_LOGICAL_DRIVE_NUMBER_U32, targetId);
        PutKeyList(result.get(), VIRTUAL_DISK_KEYS);
    }
    if (request.rules.resultAfterAnyOutcome) {
        PutU32(result.get(), SSPROP_LAST_ERROR_STATUS_U32, SS_STATUS_SUCCESS);
    }
    return result;
}

std::vector<u8> ConfigurationOf(const NewDrive& drive) {
    MR_CONFIG_DATA head{};
    head.arrayCount = static_cast<u16>(drive.arrays.size());
    head.arraySize = sizeof(MR_ARRAY);
    head.logDrvCount = 1;
    head.logDrvSize = sizeof(MR_LD_CONFIG);
    head.sparesSize = sizeof(MR_SPARE);
    head.size = sizeof head + head.arrayCount * sizeof(MR_ARRAY) + sizeof(MR_LD_CONFIG);

    std::vector<u8> bytes;
    const auto append = [&](std::span<const u8> record) {
        bytes.insert(bytes.end(), record.begin(), record.end());
    };
    append(BytesOf(head));
    for (const MR_ARRAY& array : drive.arrays) append(BytesOf(array));
    append(BytesOf(drive.record));
    return bytes;
}

u32 AddToController(const CreateRequest& request, const NewDrive& drive) {
    std::vector<u8> configuration = ConfigurationOf(drive);
    const u32 status = SendNotingCacheDisk(drive.record.params.isSSCD != 0, [&] {
        return Request(request.ctrlId, SL_ADD_CONFIG).Exchange(configuration);
    });
    DebugPrint("SASMOK:%s: CallStorelib returns %u", request.rules.function, status);
    return HostStatusOf(status, kAddRefusals, SS_STATUS_CREATE_VD_FAILED);
}

bool AwaitOsDevice(const CreateRequest& request) {
    for (u32 tries = 0; tries < kOsDeviceTries; ++tries) {
        SL_DRIVE_DISTRIBUTION_T map;
        const u32 status = GetVdidOsnameMap(request.ctrlId, &map);
        if (status == MFI_STAT_OK) return true;
        if (status != SL_ERR_OS_DEVICE_NOT_READY) {
            DebugPrint("SASMOK:%s: what is this return code???", request.rules.function);
            return false;
        }
        Sleep(std::chrono::milliseconds(cache->vdtoosTimeout / kOsDeviceTries));
    }
    return false;
}

// The drive exists, so this must not throw.
Outcome WithoutOsDevice(const CreateRules& rules, const NewDrive& drive, OwnedSet result) {
    const u32 status = drive.bHasSpunDowndrives ? SS_STATUS_VD_CREATED_DISKS_SPUN_DOWN
                                                : SS_STATUS_VD_CREATED_NO_OS_DEVICE;
    if (!rules.resultAfterAnyOutcome) return {status};
    if (!TryPutU32(result.get(), SSPROP_LAST_ERROR_STATUS_U32, status)) {
        Remove(result.get(), SSPROP_LAST_ERROR_STATUS_U32);
    }
    return {status, std::move(result)};
}

Outcome Create(const CreateRequest& request) {
    if (const u32 status = CheckDisks(request)) return {status};
    Reply<MR_CONFIG_DATA> config;
    if (const u32 status = ReadConfig(request.ctrlId, &config)) {
        DebugPrint("SASMOK:%s: exit, CallStorelib returns %u", request.rules.function, status);
        return {SS_STATUS_CREATE_VD_FAILED};
    }
    const std::optional<u8> newVDdevid = FreeTargetId(request, config);
    if (!newVDdevid) return {SS_STATUS_MAX_VDS_CONFIGURED};

    // Made beforehand: once the controller has changed, a lack of memory must not fail the command.
    OwnedSet result = NewResult(request, *newVDdevid);
    const std::optional<NewDrive> drive =
        LayOutDrive(request, config, NewDriveRecord(request, *newVDdevid));
    if (!drive) return {SS_STATUS_CREATE_VD_FAILED};
    if (const u32 status = AddToController(request, *drive)) return {status};

    if (!AwaitOsDevice(request)) return WithoutOsDevice(request.rules, *drive, std::move(result));
    return {SS_STATUS_SUCCESS, std::move(result)};
}

u32 AlertOf(const Outcome& outcome) {
    if (outcome.status == SS_STATUS_SUCCESS) return SS_ALERT_VIRTUAL_DISK_CREATED;
    const bool spunDown = outcome.result && outcome.status == SS_STATUS_VD_CREATED_DISKS_SPUN_DOWN;
    return spunDown ? SS_ALERT_VIRTUAL_DISK_CREATED_DISKS_SPUN_DOWN : SS_EVENT_COMMAND_FAILED;
}

u32 CreateAndComplete(const CreateRules& rules, _mokmulti* inp) {
    if (inp->param1) *static_cast<u32*>(inp->param1) = 1;
    Outcome outcome;
    const u32 thrown = Contained(rules.function, [&] {
        if (const auto request = ReadCreateRequest(rules, inp)) outcome = Create(*request);
    });
    if (thrown) DebugPrint("SASMOK:%s: exit, failed to allocate memory", rules.function);

    const u32 alert = AlertOf(outcome);
    return LogExit(rules.function, PostCompletion(rules.function, alert, outcome.status,
                                                  std::move(outcome.result), CommandSetOf(inp)));
}

}  // namespace

u32 sasCreateVirtualDiskMP(_mokmulti* inp) { return CreateAndComplete(kVirtualDisk, inp); }
u32 sasCreateEnhancedCache(_mokmulti* inp) { return CreateAndComplete(kSsdCache, inp); }

}  // namespace sasmok
