/*
 * Stores disk property sets in a result as an array of raw handles, and later frees them from
 * there. The bytes are pointers although the type says U32 array, so reading steps by
 * sizeof(SDOConfig*): three disks on a 64-bit host take 24 bytes, read at 0, 8 and 16.
 */
#include "sasmok/core/listed_disks.h"

#include "platform/host/store.h"
#include "sasmok/core/bounds.h"

namespace sasmok {
namespace {

// Allocates nothing, because answers are dropped when memory has run out.
void ForEachHandle(const SDOConfig* set, PropertyId id, auto&& visit) {
    const void* value = nullptr;
    u8 type = 0;
    u32 size = 0;
    if (!set || GetProperty2(set, id, &value, &type, &size) != 0) return;
    const std::span bytes(static_cast<const u8*>(value), size);
    for (size_t at = 0; auto handle = RecordAt<SDOConfig*>(bytes, at); at += sizeof(SDOConfig*)) {
        visit(*handle);
    }
}

}  // namespace

// `disks` still owns the sets afterwards. Whoever leaves them to FreeListedDisks must release them
// from the vector, or they are freed twice.
void PutDiskList(SDOConfig* result, PropertyId id, const std::vector<OwnedSet>& disks) {
    std::vector<const SDOConfig*> handles;
    handles.reserve(disks.size());
    for (const OwnedSet& disk : disks) handles.push_back(disk.get());
    PutRaw(result, id, SDO_TYPE_U32_ARRAY,
           {reinterpret_cast<const u8*>(handles.data()), handles.size() * sizeof(SDOConfig*)});
}

// Must run before the answer is freed, since the handles are read out of it. The results and the
// answer itself are not freed here.
void FreeListedDisks(const SDOConfig* answer) noexcept {
    ForEachHandle(answer, SSPROP_RESULT_LIST_SDO, [](const SDOConfig* result) {
        ForEachHandle(result, SSPROP_DISK_LIST, SMSDOConfigFree);
        ForEachHandle(result, SSPROP_DEDICATED_HOTSPARE_LIST, SMSDOConfigFree);
    });
}

}  // namespace sasmok
