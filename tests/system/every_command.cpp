#include "tests/system/every_command.h"

#include <algorithm>
#include <stdexcept>

#include "platform/storelib/controller.h"
#include "standin/controllers/description.h"
#include "standin/controllers/firmware/requests.h"

namespace standin {
namespace {

using enum mokcmds;

// Device ids are the slots of the one enclosure.
constexpr u16 kDataMember = 3;
constexpr u16 kWorkFirst = 5;
constexpr u16 kWorkSecond = 6;
constexpr u16 kSpare = 7;
constexpr u16 kFree = 8;
constexpr u16 kReplacement = 9;
constexpr u16 kGrowth = 10;
constexpr u16 kFreeSsd = 11;
constexpr u16 kCacheSsd = 12;
constexpr u16 kCopybackDestination = 15;

// Of SSPROP_MEDIA_TYPE_U32.
constexpr u32 kHardDisk = 1;

// The number under which a foreign configuration's first drive is previewed.
constexpr u32 kFirstForeignDrive = 0xFF00;

constexpr char kMachine[] = R"({
  "platform": {"keyServer": {
    "profiles": [{"address": "192.0.2.10", "port": 5696, "timeOut": 30, "deviceGroup": "storage"}],
    "keys": {"vault-7": "00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF"}}},
  "controllers": [{
    "battery": {},
    "properties": {"copyBackDisabled": 0},
    "enclosures": [{"slots": 24, "drives": [
      {"count": 2, "interface": "sata", "media": "ssd", "size": "480 GB"},
      {"count": 3, "security": {"fdeCapable": true}},
      {"count": 6},
      {"count": 2, "interface": "sata", "media": "ssd", "size": "480 GB"},
      {"count": 3},
      {"interface": "nvme", "size": "1.6 TB"},
      {"count": 2, "foreign": true,
       "security": {"fdeCapable": true, "secured": true, "foreign": true, "locked": true,
                    "keyId": "moved-1", "passphrase": "Escrow#Phrase1"}}]}],
    "virtualDisks": [
      {"name": "system", "level": "RAID1", "slots": [0, 1], "os": {"bootPartitions": 1}},
      {"name": "data", "level": "RAID5", "slots": [2, 3, 4]},
      {"name": "work", "level": "RAID1", "slots": [5, 6]},
      {"name": "copy", "level": "RAID1", "slots": [13, 14], "copyback": {"from": 14, "to": 15},
       "isCachePinned": 1}],
    "foreign": [{"virtualDisks": [{"name": "moved", "level": "RAID1", "slots": [17, 18]}]}]
  }]})";

Set Named(const Rig& rig, const char* name) {
    return rig.Object(SS_OBJ_VIRTUAL_DISK, {{SSPROP_NAME_STRING, name}});
}

Set Disk(const Rig& rig, u32 deviceId) { return rig.Disk(0, deviceId); }

std::vector<Set> Disks(const Rig& rig, std::initializer_list<u32> deviceIds) {
    std::vector<Set> disks;
    for (const u32 deviceId : deviceIds) disks.push_back(Disk(rig, deviceId));
    return disks;
}

u32 CountOf(const std::vector<Set>& sets) { return static_cast<u32>(sets.size()); }

std::vector<Set> FreeHardDisks(const Rig& rig) {
    std::vector<Set> free;
    for (const Set& disk : rig.Objects(SS_OBJ_ARRAY_DISK)) {
        if (disk[SSPROP_STATE_U64] == SS_STATE_READY && disk[SSPROP_MEDIA_TYPE_U32] == kHardDisk) {
            free.push_back(disk);
        }
    }
    return free;
}

Set Command(s64 subCommand) { return CommandSet(subCommand); }
Set CommandOfKind(u64 kind) { return CommandSet().With({{SSPROP_COMMAND_U64, kind}}); }

// The slots that a reconfiguration and its query share.
Block Reconfiguration(const Rig& rig) {
    const Set drive = Named(rig, "work");
    const std::vector<Set> members = rig.Objects(SS_OBJ_ARRAY_DISK, drive);
    const std::vector<Set> requested = Disks(rig, {kWorkFirst, kWorkSecond, kGrowth});
    return {drive,
            members,
            CountOf(members),
            requested,
            CountOf(requested),
            Set{{SSPROP_RAIDLEVEL_U32, SS_RAID5}}};
}

Block Creation(const Rig& rig, const Set& settings, const std::vector<Set>& disks) {
    const Set onController{{SSPROP_CONTROLLERNUM_U32, rig.controller(0).id()}};
    return {.param0 = PointerTo(onController.With(settings)),
            .param1 = 0,
            .param2 = disks,
            .param3 = CountOf(disks),
            .param4 = rig.Controller(0)};
}

CommandArguments WithBlock(const Block& in) { return {in}; }

SequenceStep Use(mokcmds command, std::function<CommandArguments(const Rig&)> arguments,
                 std::string label = "") {
    return {label, command, std::move(arguments), {}};
}

SequenceStep Action(std::string label, std::function<void(const Rig&)> action) {
    return {std::move(label), std::nullopt, {}, std::move(action)};
}

using Scenes = std::vector<Scene>;

Scene Alone(SequenceStep step) { return {std::move(step)}; }

SequenceStep Setup(SequenceStep step) {
    step.setup = true;
    return step;
}

Set Work(const Rig& rig) { return Named(rig, "work"); }

SequenceStep Discard() {
    return Use(DiscardPinnedCache, [](const Rig& rig) {
        return WithBlock({.param0 = rig.Controller(0),
                          .param1 = Set{{SSPROP_DISCARD_CACHE_FORCE_U32, 1}},
                          .param8 = CommandSet()});
    });
}

Scenes ControllerScenes() {
    return {
        {Use(StartDebug,
             [](const Rig&) {
                 return CommandArguments{nullptr, nullptr};
             }),
         Use(StopDebug,
             [](const Rig&) {
                 return CommandArguments{nullptr, nullptr};
             })},
        Alone(Use(
            ControllerSimpleOperation,
            [](const Rig& rig) {
                return WithBlock(
                    {.param0 = rig.Controller(0), .param8 = Command(SS_CMD_START_PATROL_READ)});
            },
            "patrol read")),
        Alone(Use(SetControllerRate,
                  [](const Rig& rig) {
                      return WithBlock({.param0 = rig.Controller(0),
                                        .param1 = Set{{SSPROP_REBUILD_RATE_U32, 40}}});
                  })),
        Alone(Use(SetChangeControllerProperties,
                  [](const Rig& rig) {
                      return WithBlock(
                          {.param0 = rig.Controller(0), .param1 = Set{{SSPROP_BGI_RATE_U32, 11}}});
                  })),
        Alone(Use(
            SetProtectionPolicies,
            [](const Rig&) {
                return WithBlock({.param0 = Set{{SSPROP_R1DHSCNT, 1}, {SSPROP_R1WARNLEVEL, 1}}});
            })),
        Alone(Use(SetNonZarnCertifiedMode,
                  [](const Rig&) {
                      return WithBlock({.param0 = Set{{SSPROP_NONCERTIFIED_FLAG_STRING, "no"}}});
                  })),
        Alone(Use(BatterySimpleOperation,
                  [](const Rig& rig) {
                      return WithBlock(
                          {.param0 = rig.Battery(0), .param1 = u32{SS_CMD_SET_LEARN_MODE_WARN}});
                  })),
        Alone(Use(Delay_Learn,
                  [](const Rig& rig) {
                      return WithBlock({.param0 = rig.Battery(0),
                                        .param1 = Set{{SSPROP_LEARN_DELAY_HOURS_U32, 24}}});
                  })),
        Alone(Use(GetControllerBootVdID,
                  [](const Rig& rig) {
                      return CommandArguments{rig.Controller(0), Block{.param0 = u32{0}}};
                  })),
        Alone(Use(SetControllerBootVdID,
                  [](const Rig& rig) {
                      return CommandArguments{rig.Controller(0), Named(rig, "system")};
                  })),
        Alone(Use(SetPCIGENlinkSpeed,
                  [](const Rig& rig) {
                      return CommandArguments{
                          rig.Controller(0).With({{SSPROP_PCIE_LINK_SPEED_U32, 2}}), nullptr};
                  })),
        Alone(Use(SetMRBiosContinueOnError,
                  [](const Rig& rig) {
                      return CommandArguments{rig.Controller(0),
                                              Block{.param0 = u32{HEADLESS_SAFE_MODE}}};
                  })),
        Alone(Discard()),
        Alone(Use(GetHDDFWReport,
                  [](const Rig& rig) { return WithBlock({.param0 = rig.Controller(0)}); })),
        Alone(Use(SetRRWEThreshold,
                  [](const Rig&) {
                      return WithBlock({.param0 = Set{{SSPROP_RRWE_THRESHOLD_SASSATA_U32, 5}},
                                        .param1 = 7,
                                        .param8 = nullptr});
                  })),
        Alone(Use(SetAvailSpareThreshold,
                  [](const Rig&) {
                      return WithBlock(
                          {.param0 = Set{{SSPROP_AVAILSPARE_WARNING_THRESHOLD_U32, 10}},
                           .param1 = 7,
                           .param8 = nullptr});
                  })),
        Alone(Use(PlovaCacheConfig,
                  [](const Rig& rig) {
                      return WithBlock(
                          {.param0 = Set{{SSPROP_CONTROLLERNUM_U32, rig.controller(0).id()},
                                         {SSPROP_DEVICEID_U32, kFreeSsd}},
                           .param2 = u64{1},
                           .param5 = Set{{SSPROP_NAME_STRING, "sdx"}}});
                  })),
    };
}

Scenes KeyServerScenes() {
    return {
        Alone(Use(GetKMSConfiguration, [](const Rig&) { return WithBlock({}); })),
        Alone(Use(SetKMSConfiguration,
                  [](const Rig&) {
                      return WithBlock(
                          {.param1 = Set{{SSPROP_KEY_SERVER_PROFILE_INDEX_U32, 2},
                                         {SSPROP_KEY_SERVER_ADDRESS_STRING, "192.0.2.11"},
                                         {SSPROP_KEY_SERVER_PORT_U32, 5696},
                                         {SSPROP_KEY_SERVER_TIMEOUT_U32, 30},
                                         {SSPROP_KEY_SERVER_DEVICE_GROUP_STRING, "storage"}}});
                  })),
        Alone(Use(TestKMSConfiguration,
                  [](const Rig&) {
                      return WithBlock({.param1 = Set{{SSPROP_KEY_SERVER_PROFILE_INDEX_U32, 1}}});
                  })),
        Alone(Use(CreateSelfSignedCert,
                  [](const Rig&) {
                      return WithBlock({.param1 = Set{{SSPROP_SS_CERT_COMM_NAME, "storage-node-4"},
                                                      {SSPROP_SS_CERT_ORG_NAME, "Example Org"},
                                                      {SSPROP_SS_CERT_COUNTRY, "XY"}}});
                  })),
        Alone(Use(UploadCertificate,
                  [](const Rig&) {
                      return WithBlock(
                          {.param1 = Set{{SSPROP_CERTIFICATE_STRING, "TUlJQnN6Q0NBVm1n"},
                                         {SSPROP_CERTIFICATE_STRLEN, 16},
                                         {SSPROP_CERT_FILE_FORMAT, "Base64"},
                                         {SSPROP_CERITIFICATE_TYPE, "Server"}}});
                  })),
    };
}

SequenceStep LocalKey() {
    return Use(SetChangeControllerSecurityProperties, [](const Rig& rig) {
        return WithBlock(
            {.param0 = rig.Controller(0),
             .param1 = Set{{SSPROP_CONTROLLER_SECURITY_REKEY_FLAG_U32, 1},
                           {SSPROP_SECURITY_KEY_ID_STRING, "local-1"},
                           {SSPROP_CONTROLLER_SECURITY_PASSPHRASE_STRING, "Local#Phrase1"}}});
    });
}

Scenes SecurityScenes() {
    return {
        Alone(Use(GetControllerSecurityParameters,
                  [](const Rig& rig) {
                      return WithBlock(
                          {.param0 = rig.Controller(0),
                           .param1 = Set{{SSPROP_CONTROLLER_SECURITY_REKEY_FLAG_U32, 0}}});
                  })),
        {LocalKey(),
         Use(Secure_VD,
             [](const Rig& rig) { return WithBlock({.param0 = PointerTo(Named(rig, "data"))}); })},
        Alone(Use(GetForeignLockedDrives,
                  [](const Rig& rig) {
                      const std::vector<Set> disks = rig.Objects(SS_OBJ_ARRAY_DISK);
                      return WithBlock({.param0 = disks,
                                        .param1 = CountOf(disks),
                                        .param2 = Set{},
                                        .param3 = rig.Controller(0)});
                  })),
        {Setup(LocalKey()),
         Use(SetUnlockForeignDrives,
             [](const Rig& rig) {
                 return WithBlock({.param0 = rig.Controller(0),
                                   .param1 = Set{{SSPROP_SECURITY_KEY_ID_STRING, "moved-1"},
                                                 {SSPROP_CONTROLLER_SECURITY_PASSPHRASE_STRING,
                                                  "Escrow#Phrase1"}}});
             }),
         Use(Get_Foreign_Config,
             [](const Rig& rig) {
                 return WithBlock(
                     {.param0 = rig.Controller(0), .param8 = Command(SS_CMD_GET_FOREIGN_CONFIGS)});
             }),
         Use(Get_Foreign_PDs_In_VD,
             [](const Rig& rig) {
                 return WithBlock({.param0 = rig.Controller(0),
                                   .param1 = kFirstForeignDrive,
                                   .param8 = Command(SS_CMD_GET_FOREIGN_VD_DISKS)});
             }),
         Use(
             ControllerSimpleOperation,
             [](const Rig& rig) {
                 return WithBlock({.param0 = rig.Controller(0),
                                   .param8 = Command(SS_CMD_IMPORT_FOREIGN_CONFIG)});
             },
             "import")},
    };
}

Scenes CreationScenes() {
    return {
        Alone(Use(Get_VD_Configs,
                  [](const Rig& rig) {
                      const std::vector<Set> free = FreeHardDisks(rig);
                      return WithBlock(
                          {.param0 = free,
                           .param1 = CountOf(free),
                           .param2 = Set{{SSPROP_RULES_U32, 1}, {SSPROP_MEDIA_TYPE_U32, kHardDisk}},
                           .param3 = rig.Controller(0),
                           .param8 = Command(SS_CMD_CREATE_VIRTUAL_DISK)});
                  })),
        Alone(Use(MPCreate_VD,
                  [](const Rig& rig) {
                      return WithBlock(Creation(rig,
                                                {{SSPROP_RAIDLEVEL_U32, SS_RAID1},
                                                 {SSPROP_SIZE_U64, u64{1} << 30},
                                                 {SSPROP_NAME_STRING, "scratch"}},
                                                Disks(rig, {kFree, kSpare})));
                  })),
        Alone(Use(Get_EC_Configs,
                  [](const Rig& rig) {
                      const std::vector<Set> ssds = Disks(rig, {kFreeSsd, kCacheSsd});
                      return WithBlock({ssds, CountOf(ssds), Set{}, rig.Controller(0)});
                  })),
        Alone(Use(MPCreate_EC,
                  [](const Rig& rig) {
                      return WithBlock(Creation(rig,
                                                {{SSPROP_RAIDLEVEL_U32, SS_RAID0},
                                                 {SSPROP_SIZE_U64, u64{1} << 30},
                                                 {SSPROP_SSD_CACHE_VD_U32, 1}},
                                                Disks(rig, {kCacheSsd})));
                  })),
        Alone(Use(Get_HS_Configs,
                  [](const Rig& rig) {
                      const std::vector<Set> disks = rig.Objects(SS_OBJ_ARRAY_DISK);
                      return WithBlock({.param0 = disks,
                                        .param1 = CountOf(disks),
                                        .param2 = Work(rig),
                                        .param8 = Command(SS_CMD_ASSIGN_DEDICATED_HOT_SPARE)});
                  })),
        {Use(Set_HotSpare,
             [](const Rig& rig) {
                 const std::vector<Set> disks = Disks(rig, {kSpare});
                 return WithBlock({.param0 = disks,
                                   .param1 = Work(rig),
                                   .param2 = CountOf(disks),
                                   .param8 = CommandOfKind(SS_CMD_ASSIGN_DEDICATED_HOT_SPARE)});
             }),
         Use(UnSet_HotSpare,
             [](const Rig& rig) {
                 const std::vector<Set> disks = Disks(rig, {kSpare});
                 return WithBlock({.param0 = disks, .param2 = CountOf(disks)});
             })},
    };
}

CommandArguments OnWork(const Rig& rig, s64 subCommand) {
    return {Work(rig), Block{.param8 = Command(subCommand)}};
}

SequenceStep Initialization() {
    return Use(Init_VirtualDisk, [](const Rig& rig) { return WithBlock({.param0 = Work(rig)}); });
}

Scenes VirtualDiskScenes() {
    return {
        {Initialization(),
         Use(Cancel_Initialize,
             [](const Rig& rig) { return OnWork(rig, SS_CMD_CANCEL_INITIALIZE); })},
        {Use(CheckConsistency, [](const Rig& rig) { return OnWork(rig, 0); }),
         Use(Cancel_Consistency_Check,
             [](const Rig& rig) { return OnWork(rig, SS_CMD_CANCEL_CHECK_CONSISTENCY); })},
        {Setup(Initialization()),
         Use(Cancel_BGI, [](const Rig& rig) { return OnWork(rig, SS_CMD_CANCEL_INITIALIZE); })},
        Alone(Use(VirtDiskSimpleOperation,
                  [](const Rig& rig) {
                      return WithBlock({.param0 = Work(rig), .param1 = SS_CMD_BLINK});
                  })),
        Alone(Use(
            SetVirtualDiskPolicies,
            [](const Rig& rig) {
                return WithBlock({.param0 = Work(rig), .param1 = Set{{SSPROP_READ_POLICY_U32, 4}}});
            })),
        Alone(Use(Rename_VD,
                  [](const Rig& rig) {
                      return WithBlock({.param0 = PointerTo(Work(rig)), .param2 = "work"});
                  })),
        Alone(Use(ClearVdBadBlocks, [](const Rig& rig) { return OnWork(rig, 0); })),
        Alone(Use(Get_VDReconfig_Configs,
                  [](const Rig& rig) {
                      Block block = Reconfiguration(rig);
                      block.param8 = Command(SS_CMD_RECONFIGURE_VIRTUAL_DISK);
                      return WithBlock(block);
                  })),
        Alone(Use(ReConfig_VD, [](const Rig& rig) { return WithBlock(Reconfiguration(rig)); })),
        Alone(Use(Delete_VD, [](const Rig& rig) { return WithBlock({.param0 = Work(rig)}); })),
        Alone(Use(SetMemberReplace,
                  [](const Rig& rig) {
                      return WithBlock({.param0 = Named(rig, "system"),
                                        .param1 = Disk(rig, 1),
                                        .param2 = Disk(rig, kFreeSsd)});
                  })),
    };
}

Scenes DiskScenes() {
    return {
        Alone(Use(DiskSimpleOperation,
                  [](const Rig& rig) {
                      return WithBlock(
                          {.param0 = PointerTo(Disk(rig, kSpare)), .param2 = SS_CMD_BLINK});
                  })),
        Alone(Use(Cancel_ADcopyback,
                  [](const Rig& rig) {
                      return CommandArguments{Disk(rig, kCopybackDestination), Block{}};
                  })),
        {Setup(Action("pull a disk of the RAID5",
                      [](const Rig& rig) { rig.controller(0).Pull(kDataMember); })),
         Use(SetReplacementDrive,
             [](const Rig& rig) {
                 return WithBlock({.param0 = Named(rig, "data"),
                                   .param1 = Disk(rig, kReplacement),
                                   .param2 = "0:1:3"});
             }),
         Use(RebuildDisk,
             [](const Rig& rig) {
                 return CommandArguments{Disk(rig, kReplacement), Block{}};
             }),
         Use(Cancel_ADrebuild,
             [](const Rig& rig) {
                 return CommandArguments{Disk(rig, kReplacement), Block{}};
             })},
        // A pinned cache keeps the configuration.
        {Setup(Discard()), Use(Reset_Config,
                               [](const Rig& rig) {
                                   return WithBlock(
                                       {.param0 = rig.Controller(0), .param8 = CommandSet()});
                               })},
    };
}

Scenes AllScenes() {
    Scenes scenes;
    for (auto part : {ControllerScenes, KeyServerScenes, SecurityScenes, CreationScenes,
                      VirtualDiskScenes, DiskScenes}) {
        std::ranges::move(part(), std::back_inserter(scenes));
    }
    return scenes;
}

// Requests that only read, and those of the library itself, which change no controller.
bool IsReading(const std::string& name) {
    constexpr const char* kReadingParts[] = {
        "_GET",         "GET_",    "READ_",    "SCAN_",        "_READ",
        "PASSTHRU",     "SUGGEST", "INIT_LIB", "REGISTER_AEN", "SET_LIB_PARAMETERS",
        "DISTRIBUTION", "EXIT_LIB"};
    return std::ranges::any_of(
        kReadingParts, [&](const char* part) { return name.find(part) != std::string::npos; });
}

}  // namespace

Machine EveryCommandMachine() { return ParseMachineText(kMachine); }

const std::vector<Scene>& EveryCommandScenes() {
    static const std::vector<Scene> scenes = AllScenes();
    return scenes;
}

std::vector<StepPlace> CommandPlaces() {
    std::vector<StepPlace> places;
    const std::vector<Scene>& scenes = EveryCommandScenes();
    for (std::size_t scene = 0; scene < scenes.size(); ++scene) {
        for (std::size_t step = 0; step < scenes[scene].size(); ++step) {
            if (scenes[scene][step].command && !scenes[scene][step].setup) {
                places.push_back({scene, step});
            }
        }
    }
    return places;
}

const SequenceStep& StepAt(StepPlace place) {
    return EveryCommandScenes().at(place.scene).at(place.step);
}

void StartAndPlayUpTo(Rig& rig, StepPlace place) {
    rig.Load(EveryCommandMachine(), {.log = DebugLog::Off});
    if (rig.Start() != SS_STATUS_SUCCESS || rig.StartMonitoring() != SS_STATUS_SUCCESS) {
        throw std::runtime_error("the plug-in did not start");
    }
    const Scene& scene = EveryCommandScenes().at(place.scene);
    for (std::size_t step = 0; step < place.step; ++step) Play(rig, scene[step]);
}

u32 Play(Rig& rig, const SequenceStep& step) {
    if (!step.command) {
        step.action(rig);
        rig.WaitUntilIdle();
        return 0;
    }
    const CommandArguments arguments = step.arguments(rig);
    return rig.Send(*step.command, arguments.in, arguments.out);
}

bool IsChangingRequest(const RecordedRequest& request) {
    // Such a request reads unless it sends data.
    const RequestRow* row = FindRequestRow(request.kind);
    if (row && row->direction == EITHER_DIRECTION) return !request.sent.empty();
    return !IsReading(RequestName(request.kind));
}

bool NamesATarget(const RecordedRequest& request) {
    if (request.kind.command != SL_DCMD_PASSTHRU) {
        return request.record.cmdType == SL_PD_CMD_TYPE || request.record.cmdType == SL_LD_CMD_TYPE;
    }
    const std::string name = RequestName(request.kind);
    return name.starts_with("MR_DCMD_PD_") || name.starts_with("MR_DCMD_LD_");
}

}  // namespace standin
