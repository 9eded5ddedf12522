/*
 * Finds the configurations that foreign drives carry and works out what the controller would look
 * like with them. FindForeignConfigurations lists the candidates, and AfterImport adopts them one
 * after another into its own copy of the controller, so the caller's stays untouched. Adopt takes
 * the drives first, then the arrays, whose new references the logical drives and spares need.
 * IsReadable picks the drives that an import uses, and since adopting leaves their foreign mark in
 * place, its answer holds to the end.
 */
#include "standin/controllers/model/foreign.h"

#include <algorithm>
#include <span>

namespace standin {
namespace {

// From the other controller's array references to this one's.
using ArrayRefs = std::map<u16, u16>;

bool IsReadable(const Controller& controller, u16 deviceId) {
    const Drive* drive = FindDrive(controller, deviceId);
    return drive && drive->foreign && !drive->security.locked;
}

// Records the states the drives have now, so adopting them changes nothing until
// ReturnFormerMembers finds them a place. The result may be empty.
ForeignConfiguration LooseDrives(const Controller& controller) {
    ForeignConfiguration loose;
    for (const Drive& drive : controller.drives) {
        const bool claimed = std::ranges::any_of(
            controller.foreignConfigurations,
            [&](const auto& foreign) { return foreign.states.contains(drive.deviceId); });
        if (!claimed && IsReadable(controller, drive.deviceId)) {
            loose.states[drive.deviceId] = drive.state;
        }
    }
    return loose;
}

bool Supports(const Controller& controller, u8 primaryLevel) {
    const auto& levels = controller.info.raidLevels;
    switch (primaryLevel) {
        case MR_PRL_RAID0: return levels.raidLevel_0;
        case MR_PRL_RAID1: return levels.raidLevel_1;
        case MR_PRL_RAID5: return levels.raidLevel_5;
        case MR_PRL_RAID6: return levels.raidLevel_6;
        case MR_PRL_RAID1E: return levels.raidLevel_1E_RLQ0;
        default: return false;
    }
}

void AdoptDrive(Drive& drive, const ForeignConfiguration& foreign) {
    // Adopt has made sure that the drive is listed, or at() would throw.
    drive.state = foreign.states.at(drive.deviceId);
    if (std::ranges::count(foreign.stale, drive.deviceId) == 0) return;
    // A stale drive is offline whatever state was recorded for it, so StateFromMembers counts it
    // as lost.
    drive.state = MR_PD_STATE_OFFLINE;
    drive.seqNum = MR_PD_SEQUENCE_STALE;
}

// Returns the new reference of each array it took over. An array without a readable member gets no
// entry, which is how its logical drives and spares learn that it is missing.
ArrayRefs AdoptArrays(Controller& controller, const ForeignConfiguration& foreign) {
    ArrayRefs refs;
    for (Array array : foreign.configuration.arrays) {
        const auto missing = [&](u16 deviceId) { return !IsReadable(controller, deviceId); };
        if (std::ranges::all_of(array.members, missing)) continue;
        // Unreadable members become gaps instead of being removed, because mirrors pair by
        // position: 4, 5, 6 without 5 becomes 4, gap, 6.
        std::ranges::replace_if(array.members, missing, MR_PD_INVALID);
        // A new entry starts at 0 and climbs to the first free reference. With arrays 0 and 1
        // present the first newcomer becomes 2, and as it is added at once, the next becomes 3.
        u16& ref = refs[array.ref];
        while (ref == MR_ARRAY_MISSING || FindArray(controller.configuration, ref)) ++ref;
        array.ref = ref;
        controller.configuration.arrays.push_back(std::move(array));
    }
    return refs;
}

// A drive keeps its target id where that is free.
u8 TargetIdFor(const Controller& controller, const LogicalDrive& drive) {
    const MR_LD_PARAMETERS& params = drive.config.params;
    // Reads the state that AdoptLogicalDrive has just calculated, not the one that came with the
    // configuration.
    if (params.state == MR_LD_STATE_OFFLINE || !Supports(controller, params.PRL)) {
        return MR_LD_NOT_IMPORTABLE;
    }
    if (!FindLogicalDrive(controller.configuration, drive.TargetId())) return drive.TargetId();
    // Takes the lowest free id. When all below MR_LD_NOT_IMPORTABLE are taken, the search stops
    // there and returns that mark itself.
    u8 id = 0;
    while (id != MR_LD_NOT_IMPORTABLE && FindLogicalDrive(controller.configuration, id)) ++id;
    return id;
}

void AdoptLogicalDrive(Controller& controller, LogicalDrive drive, const ArrayRefs& refs) {
    bool seen = false;
    for (MR_SPAN& span : std::span(drive.config.span, drive.Spans().size())) {
        const auto ref = refs.find(span.arrayRef);
        seen |= ref != refs.end();
        // With one of two arrays missing the drive is still listed, but it comes out offline and
        // therefore not importable.
        span.arrayRef = ref == refs.end() ? MR_ARRAY_MISSING : ref->second;
    }
    if (!seen) return;  // no drive is left to tell of it
    drive.config.params.state = StateFromMembers(controller, drive);
    drive.config.properties.ldRef.targetId = TargetIdFor(controller, drive);
    controller.configuration.logicalDrives.push_back(std::move(drive));
}

// A spare for arrays 0 and 3, of which only 3 came over as 5, now serves 5. If none came over it
// is dropped, whereas a spare that named no arrays to begin with is kept.
void AdoptSpare(Controller& controller, const Spare& spare, const ArrayRefs& refs) {
    Spare adopted = spare;
    adopted.arrays.clear();
    for (const u16 ref : spare.arrays) {
        if (refs.contains(ref)) adopted.arrays.push_back(refs.at(ref));
    }
    const bool servesNothing = adopted.arrays.empty() && !spare.arrays.empty();
    if (servesNothing || !IsReadable(controller, spare.deviceId)) return;
    controller.configuration.spares.push_back(std::move(adopted));
}

// An array that stopped has not moved on without the drive; one that kept running has.
u16 StateOnReturn(const Configuration& configuration, const Array& array) {
    const bool stopped = std::ranges::any_of(configuration.logicalDrives, [&](const auto& drive) {
        return LiesOn(drive, array.ref) && drive.config.params.state == MR_LD_STATE_OFFLINE;
    });
    return stopped ? MR_PD_STATE_ONLINE : MR_PD_STATE_REBUILD;
}

// Looks for returning drives in the records PullDrive left, matching them by device id.
void ReturnFormerMembers(Controller& controller, const ForeignConfiguration& foreign) {
    std::vector<u16> changed;
    for (Array& array : controller.configuration.arrays) {
        for (const auto& [place, pulled] : array.pulledMembers) {
            const u16 deviceId = pulled.deviceId;
            // The row may have been filled since, or the array may have become shorter.
            const bool vacant =
                place < array.members.size() && array.members[place] == MR_PD_INVALID;
            if (!vacant || !foreign.states.contains(deviceId) || !IsReadable(controller, deviceId))
                continue;
            array.members[place] = deviceId;
            FindDrive(controller, deviceId)->state = StateOnReturn(controller.configuration, array);
            changed.push_back(array.ref);
        }
    }
    // The states are updated after all drives are back. Done earlier, the first drive to return
    // could bring a stopped array up, and a second one would then be told to rebuild instead of
    // coming online.
    for (LogicalDrive& drive : controller.configuration.logicalDrives) {
        if (std::ranges::any_of(changed, [&](u16 ref) { return LiesOn(drive, ref); })) {
            drive.config.params.state = StateFromMembers(controller, drive);
        }
    }
}

void Adopt(Controller& controller, const ForeignConfiguration& foreign) {
    for (Drive& drive : controller.drives) {
        if (foreign.states.contains(drive.deviceId) && IsReadable(controller, drive.deviceId)) {
            AdoptDrive(drive, foreign);
        }
    }
    // Loose drives come as a configuration without arrays; former members of this controller's own
    // arrays are looked for among them.
    if (foreign.configuration.arrays.empty()) ReturnFormerMembers(controller, foreign);
    const ArrayRefs refs = AdoptArrays(controller, foreign);
    for (const LogicalDrive& drive : foreign.configuration.logicalDrives) {
        AdoptLogicalDrive(controller, drive, refs);
    }
    for (const Spare& spare : foreign.configuration.spares) AdoptSpare(controller, spare, refs);
}

}  // namespace

FoundConfigurations FindForeignConfigurations(const Controller& controller) {
    FoundConfigurations found = controller.foreignConfigurations;
    // Goes in even when empty, as the next step drops whatever has no readable drive. Being last,
    // it is also the first to go when the list is cut to its limit.
    found.push_back(LooseDrives(controller));
    std::erase_if(found, [&](const ForeignConfiguration& foreign) {
        return std::ranges::none_of(
            foreign.states, [&](const auto& entry) { return IsReadable(controller, entry.first); });
    });
    if (found.size() > MR_MAX_FOREIGN_CONFIGS) found.resize(MR_MAX_FOREIGN_CONFIGS);
    return found;
}

// An import passes over locked drives as unreadable; this tells whether the configuration has any.
bool HasLockedDrives(const Controller& controller, const ForeignConfiguration& foreign) {
    return std::ranges::any_of(controller.drives, [&](const Drive& drive) {
        return foreign.states.contains(drive.deviceId) && drive.foreign && drive.security.locked;
    });
}

Controller AfterImport(Controller controller, const FoundConfigurations& configurations) {
    // Each one sees the references and target ids that the ones before it took.
    for (const ForeignConfiguration& foreign : configurations) Adopt(controller, foreign);
    return controller;
}

}  // namespace standin
