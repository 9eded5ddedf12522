#include "sasmok/operations/array_growth.h"

#include <algorithm>

#include "sasmok/core/log.h"
#include "sasmok/core/replies.h"

namespace sasmok {
namespace {

bool CoverEveryMember(const DiskSizes& sizes, const MR_ARRAY& array) {
    const auto wasRead = [&](const MR_ARRAY_MEMBER& member) {
        return std::ranges::count(sizes.read, member.ref.deviceId) != 0;
    };
    return sizes.complete && std::ranges::all_of(Members(array), wasRead);
}

}  // namespace

u32 GrowArray(const char* function, u32 ctrlId, const DiskSizes& sizes, MR_ARRAY* array) {
    if (!CoverEveryMember(sizes, *array)) {
        DebugPrint("SASMOK:%s: size of a member is unknown, not resizing array", function);
        return MFI_STAT_OK;
    }
    if (array->size >= sizes.smallest) {
        DebugPrint("SASMOK:%s: no need for resize", function);
        return MFI_STAT_OK;
    }
    DebugPrint("SASMOK:%s: attempting to resize array, current size is %llu", function,
               Wide(array->size));
    MR_ARRAY grown = *array;
    grown.size = sizes.smallest;
    const u32 status = Request(ctrlId, SL_RESIZE_ARRAY).Write(grown);
    if (status == MFI_STAT_OK) {
        *array = grown;
    } else {
        DebugPrint("SASMOK:%s: failed to resize array, rc=%u", function, status);
    }
    return status;
}

}  // namespace sasmok
