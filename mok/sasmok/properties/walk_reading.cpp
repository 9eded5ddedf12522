/*
 * Reads parts of a controller's data on demand and keeps each answer, with its status, for later
 * callers. Most readers follow one pattern: an empty optional means not asked yet, and the first
 * call fills it whether the request succeeds or fails. Callers therefore call the Read method
 * first, check its status, and then use the matching accessor. The per-drive answers hang on the
 * drive list, whose indexes they share. There is no locking, so one thread must own the object.
 */
#include "sasmok/properties/walk_reading.h"

#include <algorithm>

#include "platform/host/codes.h"
#include "sasmok/core/common_requests.h"
#include "sasmok/core/log.h"
#include "sasmok/core/replies.h"
#include "sasmok/properties/config_queries.h"
#include "sasmok/properties/connectors.h"
#include "sasmok/properties/enclosures.h"

namespace sasmok {
namespace {

std::optional<MR_RECON> ReadReconstruction(u32 cid, u8 targetId) {
    MR_RECON recon{};
    // The target id also goes into the record itself, before the exchange passes its bytes along.
    recon.ldRef.targetId = targetId;
    const u32 status =
        Request(cid, SL_GET_RECONSTRUCTION_INFO).ForDrive(targetId).Exchange(BytesOf(recon));
    return status == SS_STATUS_SUCCESS ? std::optional(recon) : std::nullopt;
}

std::optional<SL_PD_IN_LD_T> ReadMembers(u32 cid, u8 targetId) {
    SL_PD_IN_LD_T members;
    if (GetPDsInLD(cid, targetId, &members) != SS_STATUS_SUCCESS) return std::nullopt;
    return members;
}

}  // namespace

u32 WalkReading::ReadDriveList() {
    if (!listStatus_) {
        DebugPrint("SASMOK:IsReconstruction: calling storlib for vd list...");
        listStatus_ = GetLDList(cid_, &list_);
        if (*listStatus_ != SS_STATUS_SUCCESS) list_ = {};
        // One slot for each listed drive, made only here. The list is cleared first on failure, so
        // no slots remain for a list that was not read.
        drives_.resize(Drives().size());
    }
    return *listStatus_;
}

std::span<const MR_LD_LIST_ENTRY> WalkReading::Drives() const { return sasmok::Drives(list_); }

const std::optional<MR_RECON>& WalkReading::ReconstructionOf(size_t index) {
    // ReadDriveList must have succeeded first; without slots, at() throws std::out_of_range. The
    // outer optional tells whether the firmware was asked, the inner one whether it described a
    // reconstruction, so a drive without one is not asked again. The returned reference points
    // into `drives_`.
    Drive& drive = drives_.at(index);
    if (!drive.reconstruction) {
        drive.reconstruction = ReadReconstruction(cid_, Drives()[index].ref.targetId);
    }
    return *drive.reconstruction;
}

bool WalkReading::HasMember(size_t index, u32 deviceId) {
    Drive& drive = drives_.at(index);
    if (!drive.members) drive.members = ReadMembers(cid_, Drives()[index].ref.targetId);
    // A failed member read counts as "not a member", and is not repeated for the next device.
    if (!*drive.members) return false;
    return std::ranges::any_of(Members(**drive.members), [&](u16 member) {
        // Unused entries hold MR_PD_INVALID. Testing for it keeps a `deviceId` of that same value
        // from matching an empty entry.
        return member != MR_PD_INVALID && member == deviceId;
    });
}

u32 WalkReading::ReadConfiguration() {
    if (!config_.status) {
        config_.status = ReadConfig(cid_, &config_.reply);
        // Whatever a failed request left in the reply is dropped, so Configuration never shows
        // partial data.
        if (*config_.status != SS_STATUS_SUCCESS) config_.reply = {};
    }
    return *config_.status;
}

u32 WalkReading::ReadControllerInfo() {
    if (!info_.status) info_.status = sasGetControllerInfo(cid_, info_.record);
    return *info_.status;
}

u32 WalkReading::ReadConnectors() {
    if (!connectors_.status) connectors_.status = GetSASConnectorDetails(cid_, &connectors_.record);
    return *connectors_.status;
}

// The cabling is read once, but each device that asks is answered, and told so in the log.
u32 WalkReading::ExpanderAttached() {
    if (!reachesExpander_) reachesExpander_ = ReachesExpander(cid_);
    return ExpanderAnswer(*reachesExpander_);
}

u32 WalkReading::ReadEnclosureList() {
    if (!enclosureList_.status) {
        enclosureList_.status = ReadExtendedEnclosureList(cid_, &enclosureList_.reply);
        if (*enclosureList_.status != SS_STATUS_SUCCESS) enclosureList_.reply = {};
    }
    return *enclosureList_.status;
}

u32 WalkReading::ReadEnclosureConfig(u16 deviceId) {
    // The entry's presence marks the enclosure as asked, which is why its status needs no
    // optional. Later insertions into a std::map do not move entries, so a reference from
    // EnclosureConfig stays valid while other enclosures are read.
    const auto [entry, isNew] = enclosureConfigs_.try_emplace(deviceId);
    EnclosureConfigRead& read = entry->second;
    if (isNew) {
        read.status = Request(cid_, SL_GET_ENCL_CONFIG).ForEnclosure(deviceId).Read(&read.record);
        if (read.status != SS_STATUS_SUCCESS) read.record = {};
    }
    return read.status;
}

const SL_ENCL_CONFIG_T& WalkReading::EnclosureConfig(u16 deviceId) const {
    // Throws std::out_of_range for an enclosure that ReadEnclosureConfig has not been called for;
    // after a failed read it gives the zeroed record.
    return enclosureConfigs_.at(deviceId).record;
}

u32 WalkReading::ReadControllerProperties() {
    if (!properties_.status) {
        properties_.status = Request(cid_, SL_GET_CTRL_PROPERTIES).Read(&properties_.record);
        if (*properties_.status != SS_STATUS_SUCCESS) properties_.record = {};
    }
    return *properties_.status;
}

}  // namespace sasmok
