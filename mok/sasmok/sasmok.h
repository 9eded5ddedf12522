// The plug-in's global state.
//
// Host threads, the event thread and the scheduler thread all use it. Plain fields are written by
// Initialize before any of them can look; every other field is atomic or names its lock.
//
// Lock order: `discoveryMutex`, then `mutex`, then the queues' and the store's own locks. Commands
// and the libraries' callbacks wait for `mutex` on their way in, so no request is sent under it.
#pragma once

#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "platform/hardware/access.h"
#include "platform/storelib/events.h"
#include "platform/storelib/library.h"
#include "sasmok/core/shared_queue.h"
#include "sasmok/core/sync.h"
#include "sasmok/core/thread.h"

namespace sasmok {

// Bits of the state word `init`. See core/state_word.h.
inline constexpr u32 INIT_GLOBAL_INIT = 0x1;             // the next Discover is the first
inline constexpr u32 INIT_REPORT_ALERTS_ON_START = 0x4;  // and it reports the faults it finds
inline constexpr u32 INIT_DISCOVER_PROGRESS = 0x8;       // the readers also read progress
inline constexpr u32 INIT_CONFIG_CHANGE = 0x10;
inline constexpr u32 INIT_ENCLOSURE_CHANGE = 0x20;
inline constexpr u32 INIT_MULTIPATH_CHANGE = 0x100;

// Global controller numbers from here up have no suppression flag.
inline constexpr u32 MAX_SUPPRESSED_CONTROLLERS = 16;

inline constexpr u32 NO_CONTROLLER = 0xFFFFFFFF;

// The events from `regSeqNum` to `lastSeqNum` were logged before the controller was registered.
struct AEN_BOOT_TRACKING {
    u32 controllerId = NO_CONTROLLER;
    u32 lastSeqNum = 0xFFFFFFFF;
    u32 regSeqNum = 0;
};
ASSERT_SIZE(AEN_BOOT_TRACKING, 12);
using ReplayWindows = std::array<AEN_BOOT_TRACKING, 128>;

// One for each library that has registered the event callback.
using RegistrationIds = std::array<std::optional<u32>, SL_LIBRARIES.size()>;

// In bytes. One pair serves all controllers; the last one read decides.
struct VirtualDiskSizes {
    u64 mindisksize = 0;
    u64 maxdisksize = 0;
};

enum PolicySlot : u8 {
    POLICY_RAID1,
    POLICY_RAID5,
    POLICY_RAID6,
    POLICY_RAID10,
    POLICY_RAID50,
    POLICY_RAID60,
    POLICY_RAIDALL,
    POLICY_SLOTS,
};

// How many hot spares the administrator requires, and how loudly a shortfall is reported.
struct ProtectionPolicy {
    bool EnableDHSPolicy = false;
    std::array<u32, POLICY_SLOTS> ProtPolicyRAID{};
    std::array<u32, POLICY_SLOTS> WarnlevelRAID{};
    bool EnableGHSPolicy = false;
    u32 ghsinvdstate = 0;  // a shortfall of global spares also changes the virtual disks' status
    u32 ghscnt = 0;
    u32 ghswarnlevel = 0;
};

// Indexes of `autologmask`.
enum LogKind : u8 { TTY_LOG, ENCLOSURE_LOG };

using SASEMOKCALLBACK = void (*)(SL_EVENT_DETAIL_T* event);

// The hardware-access libraries. Whatever is missing is NULL.
struct Globals {
    SMLibrary* kobiLib = nullptr;
    SMLibrary* kobibasLib = nullptr;
    decltype(&ZQHIPMOEMSepGetHostBpTopology) kobiProcGetHostBPTopology = nullptr;
    decltype(&ZQHIPMOEMSepGetFwVersion) kobiProcGetFWVersion = nullptr;
    decltype(&ZQHIPMOEMSepGetHostBpTopologyUtil) kobiProcGetHostBPTopologyUtil = nullptr;
    decltype(&ZQHIPMOEMSepGetFwVersionUtil) kobiProcGetFWVersionUtil = nullptr;
    decltype(&ZQHBASHostInfoEx) kobiGetHostInfoEx = nullptr;
    decltype(&ZQHIPMOEMSepGetSplitModeConfig) kobiProcGetBPSplitMode = nullptr;
    decltype(&ZQHIPMOEMSepGetSingleBpConfig) kobiProcGetSingleBPConfig = nullptr;
    decltype(&ZQHIPMIFreeGeneric) kobiProcFreeGeneric = nullptr;
    decltype(&ZQHIPMOEMGetSystemLockDown) kobiProcGetSystemLockdown = nullptr;
    decltype(&ZQHIPMOEMGetPCIeSSDFRU) kobiProcGetPCIeSSDFRU = nullptr;
};

struct sascache {
    // Settings and platform, fixed by Initialize.
    u32 cct = 0;  // how long a stop waits for commands, in milliseconds
    u32 vdtoosTimeout = 0;
    u32 ThreadStartTimeout = 0;  // milliseconds
    u32 BtmDelayTime = 0;        // seconds
    bool BootToAen = false;      // replay the events logged since the last stop
    u32 MokDiscoverIntervalInMinutes = 0;
    u16 IRSmartPollInterval = 0;       // seconds
    s32 IRSmartReminderInterval = 0;   // seconds
    std::array<u32, 2> autologmask{};  // older copies kept, by LogKind
    u32 teb = 0;
    Globals globals;

    // Threads and their queues.
    SharedQueue aen_q;
    SharedQueue wki_q;
    StartedThread eventThread;
    HostEvent stopEvent;  // outlives the event thread, which sets it as it ends
    HostMutex mutex;
    HostMutex cmdmutex;

    // Changed under `mutex`, read anywhere.
    std::atomic<u32> init = 0;
    std::atomic<u32> outstandingCommandCount = 0;
    std::atomic<u32> LogClearedCount = 0;  // log-cleared events that a stop still expects
    std::array<std::atomic<bool>, MAX_SUPPRESSED_CONTROLLERS> bSuppressDiscoveryForThisController{};

    // Changed and read under `mutex`: the power-saving settings that the last request changed.
    char pDSWstrDSWPropertiesChanges[400] = "";

    // Discovery. The mutex covers every walk, the policy evaluation and the fields below it.
    std::recursive_mutex discoveryMutex;
    bool isEPDFlag = false;              // the running disk walk met a pass-through disk
    bool isLokedForeignPresent = false;  // the last walk met a locked foreign drive
    u32 vdlayoutr10 = 1;                 // 0: a mirrored span was read and awaits its numbering
    u32 flexiZoneLeftBackplane = 0;      // the left zone went to the controller read last
    std::map<u32, std::set<u32>> mKestrinListOfCntrl;  // published sleds, by controller id

    // What one thread leaves for another.
    Guarded<RegistrationIds> aenid;
    Guarded<ReplayWindows> abt;
    Guarded<VirtualDiskSizes> defaultSizes;
    Guarded<ProtectionPolicy> policy;
    std::atomic<u64> LastDiscoveryTimeInMinutes = 0;
    std::atomic<SASEMOKCALLBACK> seAenCallback = nullptr;
    std::atomic<u32> aen_new = 0;  // the alert of a pending controller-property change
    std::atomic<u32> cntrlPropsAenMask = 0;
    std::atomic<u32> securityAlert = 0;  // the alert of the security transition in progress
    std::atomic<u32> isSSC = 0;          // the virtual disk just created or deleted was a cache
    std::atomic<u32> balancedpowersaving = 0;
    std::atomic<bool> patrolAbortFlag = false;  // the host stopped the patrol read
    std::atomic<u8> configLockdown = 0;

    // The key-getter, which its first request starts. The flags change under `mutex`; the thread
    // reads `qkmstopped` without it, to drop what is still queued once a stop has begun.
    SharedQueue qkmqueue;
    HostThread qkmthread;
    bool qkmthreadflag = false;  // the thread was started
    // A stop has begun; the thread starts again only after the next Initialize.
    std::atomic<bool> qkmstopped = false;

    // Scheduler thread only: the monitors that a Start_Monitoring has started, so that a second one
    // starts none twice. Bits of events/registration.h.
    u32 startedMonitors = 0;

    // Event thread only. An enclosure or a storage sled was plugged in, and the next disk insertion
    // takes the note.
    bool ENCL_IS_HOTPLUGGED = false;
    // A deleted drive was an SSD cache: the cache-size event that follows is not news.
    bool deleteSSCEvent = false;
};

// Non-NULL from Initialize to Terminate. The entry admits a command only while it is, and
// Terminate frees it only after the last command and the last thread have left.
extern sascache* cache;

}  // namespace sasmok
