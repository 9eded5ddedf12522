// Changing the disks of an SSD cache, which has no level to migrate to and no capabilities to ask.
#include "sasmok/core/outcome.h"
#include "sasmok/operations/reconfigure.h"
#include "sasmok/operations/reconstruction.h"

namespace sasmok {
namespace {

struct CacheRequests {
    MR_RECON insertion{.operation = MR_RECON_OP_INSERT, .newRaidLevel = MR_PRL_RAID0};
    MR_RECON removal{.operation = MR_RECON_OP_DELETE, .newRaidLevel = MR_PRL_RAID0};
};

bool IsOfItsKind(const SDOConfig* cacheDisk, const NamedDisk& disk) {
    const auto same = [&](PropertyId id) {
        return U32OrZero(disk.set, id) == U32OrZero(cacheDisk, id);
    };
    return same(SSPROP_MEDIA_TYPE_U32) && same(SSPROP_BUS_PROTOCOL_U32);
}

// Cuts the requested disks off at the first that is of another kind; true when there is one.
bool CutAtMismatch(Reconfiguration* change) {
    std::vector<NamedDisk>& disks = change->requested;
    const auto mismatch = std::ranges::find_if_not(
        disks, [&](const NamedDisk& disk) { return IsOfItsKind(change->virtualDisk, disk); });
    const bool found = mismatch != disks.end();
    disks.erase(mismatch, disks.end());
    return found;
}

u32 Prepare(Reconfiguration change, CacheRequests* requests) {
    const std::vector<u16> removed = change.Removed();
    const bool mismatch = CutAtMismatch(&change);
    const std::vector<u16> added = change.Added();
    if (removed.size() == change.members.size()) {
        DebugPrint("SASMOK:sasReConfigVirtualDisk: all ld pds missing from specified list");
        return SS_STATUS_CACHE_DISK_INVALID;
    }
    if (!ListDisks(change.drive.ctrlId, added, &requests->insertion) ||
        !ListDisks(change.drive.ctrlId, removed, &requests->removal)) {
        return SS_STATUS_CACHE_DISK_INVALID;
    }
    if (mismatch) {
        DebugPrint(
            "SASMOK:sasReConfigVirtualDisk: Either the media or busprotocol is different for newly "
            "added disks");
        return SS_STATUS_CACHE_DISK_MISMATCH;
    }
    return added.empty() && removed.empty() ? SS_STATUS_CACHE_NO_CHANGE : SS_STATUS_SUCCESS;
}

u32 ReconfigureCache(const _mokmulti* inp) {
    const std::optional<Reconfiguration> change = ReconfigurationOf(inp);
    if (!change) return SS_STATUS_RECONSTRUCTION_FAILED;
    CacheRequests requests;
    if (const u32 status = Prepare(*change, &requests)) return status;
    if (!ControllerIn(StoreList(change->virtualDisk, SS_OBJ_CONTROLLER))) {
        return SS_STATUS_RECONSTRUCTION_FAILED;
    }
    // The insertion raises the cache's sequence number, which is why each request reads its own.
    for (const MR_RECON& request : {requests.insertion, requests.removal}) {
        if (request.newPdCount == 0) continue;
        if (const u32 status = StartReconstruction(change->drive, request)) return status;
    }
    return SS_STATUS_SUCCESS;
}

}  // namespace

u32 sasReConfigEnhancedCache(_mokmulti* inp) {
    return RunAndComplete("sasReConfigEnhancedCache", SS_ALERT_CACHE_VIRTUAL_DISK_RECONFIGURED,
                          SetIn(inp->param0), inp, [&] { return ReconfigureCache(inp); });
}

}  // namespace sasmok
