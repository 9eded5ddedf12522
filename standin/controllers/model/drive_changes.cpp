// Drives that come, go and fail, and what that does to the logical drives on them.
#include <algorithm>
#include <stdexcept>

#include "standin/controllers/model/controller.h"
#include "standin/controllers/model/copyback.h"
#include "standin/controllers/model/find.h"

namespace standin {
namespace {

// Whether a piece of data has lost both of its copies.
bool MirrorBroken(u8 primaryLevel, const std::vector<bool>& lost) {
    // An odd number of disks cannot pair off: each mirrors onto its neighbour.
    const std::size_t step = primaryLevel == MR_PRL_RAID1E && lost.size() % 2 != 0 ? 1 : 2;
    // A step of 2 compares 0 with 1 and 2 with 3, so four disks survive the loss of 1 and 2. A
    // RAID1E of three disks steps by 1 and compares 0-1, 1-2 and 2-0; the modulo closes that ring.
    for (std::size_t member = 0; member < lost.size(); member += step) {
        if (lost[member] && lost[(member + 1) % lost.size()]) return true;
    }
    return false;
}

// Mirrored levels depend on which members are lost, the parity levels on how many. RAID6 passes
// through one state more than RAID5: one loss leaves it partially degraded, two degraded and three
// offline. A level without a case of its own, RAID0 among them, is offline at the first loss.
u8 SpanState(u8 primaryLevel, const std::vector<bool>& lost) {
    const auto losses = std::count(lost.begin(), lost.end(), true);
    if (losses == 0) return MR_LD_STATE_OPTIMAL;
    switch (primaryLevel) {
        case MR_PRL_RAID1:
        case MR_PRL_RAID1E:
            return MirrorBroken(primaryLevel, lost) ? MR_LD_STATE_OFFLINE : MR_LD_STATE_DEGRADED;
        case MR_PRL_RAID5: return losses == 1 ? MR_LD_STATE_DEGRADED : MR_LD_STATE_OFFLINE;
        case MR_PRL_RAID6:
            if (losses == 1) return MR_LD_STATE_PARTIALLY_DEGRADED;
            return losses == 2 ? MR_LD_STATE_DEGRADED : MR_LD_STATE_OFFLINE;
        default: return MR_LD_STATE_OFFLINE;
    }
}

// The result keeps the order of the members, since MirrorBroken pairs them by position. A drive
// that is present but not online counts as lost too, so one that is rebuilding still degrades its
// span.
std::vector<bool> LostMembers(const Controller& controller, const Array& array) {
    std::vector<bool> lost;
    for (const u16 deviceId : array.members) {
        const Drive* drive = FindDrive(controller, deviceId);
        lost.push_back(!drive || drive->state != MR_PD_STATE_ONLINE);
    }
    return lost;
}

void DropSpare(Controller& controller, u16 deviceId) {
    std::erase_if(controller.configuration.spares,
                  [&](const Spare& spare) { return spare.deviceId == deviceId; });
}

// The reference points into the vector, so it must not be used after an element is added or
// erased. PullDrive and ReinsertDrive take a copy for that reason.
Drive& DriveIn(std::vector<Drive>& drives, u16 deviceId, const std::string& what) {
    Drive* drive = FindBy(drives, &Drive::deviceId, deviceId);
    if (!drive) throw std::invalid_argument("no " + what + " " + std::to_string(deviceId));
    return *drive;
}

void Erase(std::vector<Drive>& drives, u16 deviceId) {
    std::erase_if(drives, [&](const Drive& drive) { return drive.deviceId == deviceId; });
}

}  // namespace

// Works out one state for each span and returns the worst of them, storing nothing. A drive with
// one optimal and one degraded span is degraded.
u8 StateFromMembers(const Controller& controller, const LogicalDrive& drive) {
    // The states do not rank by their numbers.
    constexpr u8 kWorstFirst[] = {MR_LD_STATE_OFFLINE, MR_LD_STATE_DEGRADED,
                                  MR_LD_STATE_PARTIALLY_DEGRADED};
    std::vector<u8> states;
    for (const MR_SPAN& span : drive.Spans()) {
        const Array* array = FindArray(controller.configuration, span.arrayRef);
        // An imported span whose array did not come over refers to MR_ARRAY_MISSING and ends here.
        if (!array) return MR_LD_STATE_OFFLINE;
        states.push_back(SpanState(drive.config.params.PRL, LostMembers(controller, *array)));
    }
    for (const u8 state : kWorstFirst) {
        if (std::ranges::count(states, state) != 0) return state;
    }
    return MR_LD_STATE_OPTIMAL;
}

void UpdateLogicalDrivesOn(Controller& controller, u16 arrayRef) {
    for (LogicalDrive& drive : controller.configuration.logicalDrives) {
        if (!LiesOn(drive, arrayRef)) continue;
        drive.config.params.state = StateFromMembers(controller, drive);
        // The number rises even when the state comes out the same.
        ++drive.config.properties.ldRef.seqNum;
    }
}

// Returns the first obstacle as text, or an empty string if the drive can go there. Drives and
// enclosures share one range of device ids.
std::string PlacementFault(const Controller& controller, const Drive& drive) {
    if (FindDrive(controller, drive.deviceId) || FindEnclosure(controller, drive.deviceId)) {
        return "device id " + std::to_string(drive.deviceId) + " is taken";
    }
    const std::string slot = "slot " + std::to_string(drive.slot);
    if (drive.enclosure != MR_PD_INVALID) {
        const Enclosure* enclosure = FindEnclosure(controller, drive.enclosure);
        if (!enclosure) return "no enclosure " + std::to_string(drive.enclosure);
        // Slots count from 0, so an enclosure with 24 of them takes 0 to 23.
        if (drive.slot >= enclosure->slots) return "the enclosure has no " + slot;
    }
    // Outside an enclosure the same slot number may occur once per connector. Within one, the
    // connector makes no difference.
    const bool taken = std::ranges::any_of(controller.drives, [&](const Drive& other) {
        const bool sameCable =
            drive.enclosure != MR_PD_INVALID || other.wiring.connector == drive.wiring.connector;
        return other.enclosure == drive.enclosure && other.slot == drive.slot && sameCable;
    });
    return taken ? slot + " is taken" : "";
}

// The array keeps its row with a gap in it, so the other members stay in position and the row can
// be filled again.
void PullDrive(Controller& controller, u16 deviceId) {
    Drive drive = DriveIn(controller.drives, deviceId, "drive");
    AbandonCopyback(controller, drive);
    Erase(controller.drives, deviceId);
    DropSpare(controller, deviceId);
    for (Array& array : controller.configuration.arrays) {
        const auto member = std::ranges::find(array.members, deviceId);
        if (member == array.members.end()) continue;
        *member = MR_PD_INVALID;
        // Remembers by row who sat there, which lets ReturnFormerMembers put the drive back during
        // an import.
        array.pulledMembers[member - array.members.begin()] = {deviceId, drive.enclosure,
                                                               drive.slot};
        // Being pulled marks a former member as foreign; a drive that was in no array keeps the
        // mark it had.
        drive.foreign = true;
        UpdateLogicalDrivesOn(controller, array.ref);
    }
    Erase(controller.pulledDrives, deviceId);
    controller.pulledDrives.push_back(drive);
}

void InsertDrive(Controller& controller, Drive drive) {
    const std::string fault = PlacementFault(controller, drive);
    // Nothing has changed yet when this throws.
    if (!fault.empty()) throw std::invalid_argument(fault);
    // A reference to the former holder of this device id must not fit the newcomer.
    if (const Drive* former = FindBy(controller.pulledDrives, &Drive::deviceId, drive.deviceId)) {
        // If the former drive left with number 7, the newcomer starts at 8, and a request that
        // still names 7 is refused as out of date.
        drive.seqNum = former->seqNum + 1;
    }
    Erase(controller.pulledDrives, drive.deviceId);
    controller.drives.push_back(std::move(drive));
}

// The drive stays among the pulled ones until InsertDrive has accepted it, so a refused insertion
// loses nothing.
void ReinsertDrive(Controller& controller, u16 deviceId) {
    Drive drive = DriveIn(controller.pulledDrives, deviceId, "pulled drive");
    drive.progress = {};
    drive.disabledForRemoval = false;
    // A former member does not come back online by itself: online, offline and rebuilding all turn
    // into unconfigured good, while a failure is remembered as bad.
    if (drive.state == MR_PD_STATE_FAILED) {
        drive.state = MR_PD_STATE_UNCONFIGURED_BAD;
    } else if (drive.state != MR_PD_STATE_SYSTEM && drive.state != MR_PD_STATE_UNCONFIGURED_BAD) {
        drive.state = MR_PD_STATE_UNCONFIGURED_GOOD;
    }
    InsertDrive(controller, std::move(drive));
}

// Unlike a pulled drive, a failed member keeps its row in the array. Its new state has to be set
// before the logical drives are updated, because that is what LostMembers reads.
void FailDrive(Controller& controller, u16 deviceId) {
    Drive& drive = DriveIn(controller.drives, deviceId, "drive");
    AbandonCopyback(controller, drive);
    const Array* array = ArrayOf(controller.configuration, deviceId);
    drive.state = array ? MR_PD_STATE_FAILED : MR_PD_STATE_UNCONFIGURED_BAD;
    drive.progress = {};
    ++drive.seqNum;
    DropSpare(controller, deviceId);
    if (array) UpdateLogicalDrivesOn(controller, array->ref);
}

}  // namespace standin
