// Requests that change the shape of arrays and logical drives.
#include "standin/controllers/model/reconstruction.h"

#include <algorithm>
#include <span>

#include "standin/controllers/firmware/requests.h"

namespace standin {
namespace {

bool HasMembersOf(const MR_ARRAY& record, const Array& array) {
    const std::span rows(record.pd, std::min<u32>(record.numDrives, MR_MAX_ROW_SIZE));
    return std::ranges::equal(rows, array.members, {},
                              [](const MR_ARRAY_MEMBER& row) { return row.ref.deviceId; });
}

// A member that has changed since the record was read makes the record stale.
bool IsCurrent(const Controller& controller, const MR_ARRAY& record) {
    const std::span rows(record.pd, std::min<u32>(record.numDrives, MR_MAX_ROW_SIZE));
    return std::ranges::all_of(rows, [&](const MR_ARRAY_MEMBER& row) {
        const Drive* member = FindDrive(controller, row.ref.deviceId);
        return !member || member->seqNum == row.ref.seqNum;
    });
}

// Only the size may differ from the array as it is.
u32 Resize(Exchange& x) {
    const auto record = Received<MR_ARRAY>(x.data);
    const Array* array = FindArray(x.controller.configuration, record.arrayRef);
    if (array && !HasMembersOf(record, *array)) return MFI_STAT_INVALID_PARAMETER;
    if (array && !IsCurrent(x.controller, record)) return MFI_STAT_INVALID_SEQUENCE_NUMBER;
    return ResizeArray(x.controller, record.arrayRef, record.size);
}

// The drive is named twice, in the request and in its data.
u32 Start(Exchange& x) {
    const auto record = Received<MR_RECON>(x.data);
    if (record.ldRef.targetId != x.request.ldRef.targetId) return MFI_STAT_INVALID_PARAMETER;
    if (record.ldRef.seqNum != x.request.ldRef.seqNum) return MFI_STAT_INVALID_SEQUENCE_NUMBER;
    return StartReconstruction(x.controller, record);
}

constexpr RequestRow kRows[] = {
    {SL_START_RECONSTRUCTION, EXACTLY<MR_RECON>, Start, SL_DIR_WRITE},
    {SL_RESIZE_ARRAY, EXACTLY<MR_ARRAY>, Resize, SL_DIR_WRITE},
};

}  // namespace

RequestRows ReconstructionRequests() { return kRows; }

}  // namespace standin
