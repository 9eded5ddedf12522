#include "sasmok/operations/slicing.h"

#include "platform/host/disk_masks.h"
#include "sasmok/core/answers.h"
#include "sasmok/core/store.h"

namespace sasmok {
namespace {

// A spare that has taken a member's place may keep its mark.
bool IsIdleSpare(const SDOConfig* disk) {
    const u32 attributes = U32OrZero(disk, SSPROP_ATTRIBUTES_MASK_U32);
    return (attributes & ATTRIB_DISK_DEDICATED_SPARE) && !(attributes & ATTRIB_DISK_MEMBER);
}

// All members are sliced alike. The store also lists the dedicated spares, which are not.
OwnedSet FirstMemberOf(const SDOConfig* virtualDisk) {
    if (!virtualDisk) return nullptr;
    for (const SDOConfig* disk : StoreList(virtualDisk, SS_OBJ_ARRAY_DISK)) {
        if (!IsIdleSpare(disk)) return Clone(disk);
    }
    return nullptr;
}

OwnedAnswer SlicingOf(const SDOConfig* member) {
    OwnedAnswer answer(NewSet().release());
    PutU32(answer.get(), SSPROP_DG_SLICE_COUNT_U32,
           U32OrZero(member, SSPROP_PARTITION_COUNT_U32) - 1);
    PutU64(answer.get(), SSPROP_DG_FREE_SPACE_U64,
           U64OrZero(member, SSPROP_LARGESTCONTIGUOUSFREESPACE_U64));
    return answer;
}

void SendBareCompletion() {
    SendNotification(NewSet({{SSPROP_NOTIFICATION_TYPE_U32, SS_EVENT_COMMAND_COMPLETE}}));
}

}  // namespace

u32 GetDGSlicingstatus(_mokmulti* inp) {
    const char* function = __func__;
    const u32 status = Answering(function, inp, [&] {
        const OwnedSet member = FirstMemberOf(SetIn(inp->param0));
        return member ? PostAnswer(function, SlicingOf(member.get()), inp)
                      : PostWithoutAnswer(function, SS_STATUS_FAILED, inp);
    });
    if (status == SS_STATUS_SUCCESS) Contained(function, SendBareCompletion);
    return status;
}

}  // namespace sasmok
