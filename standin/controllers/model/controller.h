// One simulated controller. What its firmware merely reports is kept in the firmware's own records.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/storelib/battery.h"
#include "platform/storelib/controller.h"
#include "platform/storelib/events.h"
#include "standin/controllers/model/configuration.h"
#include "standin/controllers/model/devices.h"

namespace standin {

enum class ControllerKind { Raid, IntegratedRaid, Adapter };

struct PciLocation {
    u32 bus = 2;
    u8 device = 0;
    u8 function = 0;
    // The host's knowledge, which the rig hands to it. Without a slot the host cannot resolve it.
    std::optional<u32> slot = 1;
    std::string slotName = "PCIe Slot 1";
};

struct Battery {
    MR_BBU_STATUS status{.isSOHGood = 1, .autoLearnModeSupport = 1};
    MR_BBU_PROPERTIES properties{};
};

struct PatrolRead {
    u8 mode = MR_PR_OPMODE_AUTO;
    MR_PR_STATUS status{};
};

// A new key that waits for a later request: the key server's key for an apply, a replacement for
// the confirmation with the key that it replaces.
struct PendingLockKey {
    bool keyServer = false;
    bool rekey = false;
    bool confirmed = false;  // of a rekey
    std::string passphrase;  // of a new local key
    std::string keyId;
};

// Whether there is a key, and its binding, are in the controller's `info`. The key that secures
// the drives is the passphrase of a local key, or the key server's key.
struct LockKey {
    std::string keyId;
    std::string passphrase;
    std::string key;
    std::string suggestedPassphrase = "Suggested#Passphrase1";
    std::optional<PendingLockKey> pending;

    const std::string& Secret(u8 binding) const {
        return binding == MR_CTRL_LOCK_KEY_BINDING_EKMS ? key : passphrase;
    }
};

struct EventLog {
    MR_EVT_LOG_INFO info{};
    std::vector<MR_EVT_DETAIL> events;  // since the last clear, oldest first
    // As in firmware, a full log drops its oldest event for each new one. Without it, all stay.
    std::optional<u32> capacity;
};

// What the firmware does in the background, a step at a time as the clock goes on.
enum class TaskKind : u8 {
    Rebuild,
    Copyback,
    Clear,
    Check,
    Initialization,
    FastInitialization,
    Reconstruction
};

struct BackgroundTask {
    TaskKind kind;
    u16 target;                       // a device id (of the destination of a copyback) or target id
    std::chrono::milliseconds start;  // of the host's uptime
    u32 stepsDone = 0;
};

struct Controller {
    // A healthy controller without devices: the `index`-th of its library, of the kind that the
    // library usually drives unless one is given.
    Controller() : Controller(Library::Storelib) {}
    explicit Controller(Library library, u32 index = 0, std::optional<ControllerKind> asKind = {});

    u32 id;  // names its library too
    ControllerKind kind;
    MR_CTRL_INFO info{};  // holds the current properties; `ldPresentCount` is filled in when read
    MR_MFC_DEFAULTS defaults{};
    MR_BIOS_DATA bios{};
    u8 nextLinkSpeed = MR_PCI_LINK_SPEED_DEFAULT;  // the PCIe generation from the next start on
    std::optional<MR_CTRL_PERSONALITY_INFO> personality;  // without one, its command is unknown
    std::optional<u8> nextPersonality;                    // set, and taken at the next boot
    std::optional<MR_AUTO_CFG_PARAMETER> autoConfig;      // likewise
    // The settings of `autoConfig` that a change of option may keep, and those that an option's
    // default record holds.
    MR_AUTO_CFG_PARAMETER keptAutoConfigSettings{.autoSecureSED = 1, .disableSESManagement = 1};
    MR_AUTO_CFG_PARAMETER autoConfigDefaults{};
    MR_CONFIG_ALLOWED_OPS configAllowedOps{};
    std::string driverVersion = "07.710.50.00";
    PciLocation pci;
    bool alarmEnabled = false;
    s32 clockOffset = 0;  // seconds ahead of the host
    std::optional<Battery> battery;
    PatrolRead patrolRead;
    LockKey lockKey;
    EventLog log;
    std::string ttyLog = "controller started\n";  // the firmware's console log
    std::vector<BackgroundTask> tasks;  // only those that were started by a request or a change
    std::chrono::seconds backgroundTime{600};  // that each task but a fast initialisation takes

    std::vector<std::string> connectors{"0", "1"};  // names, by connector index
    bool reversedPorts = false;                     // connector 0 has the upper phys
    std::vector<Enclosure> enclosures;
    std::vector<Drive> drives;
    std::vector<Drive> pulledDrives;
    Configuration configuration;
    std::vector<ForeignConfiguration> foreignConfigurations;
    // The firmware's table of them, which a scan renews. An import or a clear names them by its
    // indexes; one that was imported or cleared keeps its place until the table is renewed.
    std::vector<ForeignConfiguration> scannedForeign;
};

// Each gives null when there is none.
Drive* FindDrive(Controller& controller, u32 deviceId);
const Drive* FindDrive(const Controller& controller, u32 deviceId);
const Enclosure* FindEnclosure(const Controller& controller, u32 deviceId);

inline constexpr u32 PHYS_PER_CONNECTOR = 4;
u32 FirstPhyOf(const Controller& controller, u8 connector);

// What the capability bits say of the controller's phys: more than 8, more than 16, or neither.
// Its topology has at least `least`; its connectors lead to at most `most`.
struct PhyClaim {
    u32 least;
    u32 most;
};
PhyClaim PhysClaimed(const MR_CTRL_INFO& info);

// The connectors and addresses of a device, as the firmware reports them.
struct Paths {
    u8 count = 1;
    std::array<u8, 2> connectors{MR_CONNECTOR_NONE, MR_CONNECTOR_NONE};
    std::array<u64, 2> sasAddresses{};
    u8 portBitmap = 0;
};
Paths PathsOf(const Controller& controller, const Enclosure& enclosure);
Paths PathsOf(const Controller& controller, const Drive& drive);

// Seconds since the start of the year 2000, when the host's clock reads `hostTime`.
u32 ControllerTime(const Controller& controller, s64 hostTime);

// Gives the event the next sequence number and the controller's time, and returns the number. The
// simulator delivers whatever was logged once the request or the change is complete.
u32 LogEvent(Controller& controller, MR_EVT_DETAIL event);
MR_EVT_DETAIL MakeEvent(u32 code, u16 locale, s8 eventClass, const std::string& description);
bool PassesFilter(const MR_EVT_DETAIL& event, MR_EVT_CLASS_LOCALE filter);

// The state that a logical drive's members leave it in.
u8 StateFromMembers(const Controller& controller, const LogicalDrive& drive);

// Gives the logical drives on an array that state, after a member has changed.
void UpdateLogicalDrivesOn(Controller& controller, u16 arrayRef);

// Why the drive cannot be where it says it is, or "".
std::string PlacementFault(const Controller& controller, const Drive& drive);

// What happens to a drive. Each keeps arrays, logical drives, spares and sequence numbers in step,
// and throws std::invalid_argument for a drive that is not there or a place that is taken.
void PullDrive(Controller& controller, u16 deviceId);
void InsertDrive(Controller& controller, Drive drive);
void ReinsertDrive(Controller& controller, u16 deviceId);  // a former member comes back foreign
void FailDrive(Controller& controller, u16 deviceId);

}  // namespace standin
