// The marks that a preview leaves on a controller's stored disks: the foreign virtual disks that
// each belongs to, its role there, and its state after an import.
#pragma once

#include <map>
#include <mutex>

#include "sasmok/core/store.h"

namespace sasmok {

// Holds `discoveryMutex` for as long as it lives. A walk would otherwise wipe marks halfway through
// a preview, or remove a disk that the next mark then stores again.
//
// Whatever the store lacks the memory for throws std::bad_alloc.
class MarkedDisks {
  public:
    explicit MarkedDisks(u32 ctrlId);

    // Null for a disk that is not stored. Marking such a disk does nothing.
    const SDOConfig* Find(u16 deviceId) const { return Entry(deviceId); }

    // Each preview numbers afresh, so the marks of the last would now name other virtual disks.
    void ClearMarks();

    void MarkMember(u16 deviceId, u32 number, u64 stateAfterImport);
    void MarkDedicatedSpare(u16 deviceId, u32 number, u64 stateAfterImport);
    void MarkGlobalSpare(u16 deviceId);
    void MarkOrphan(u16 deviceId, u32 number);

  private:
    SDOConfig* Entry(u16 deviceId) const;

    std::lock_guard<std::recursive_mutex> lock_;
    StoreList stored_;
    std::map<u16, SDOConfig*> disks_;  // into `stored_`
};

// Reading the marks.
bool IsInForeignVirtualDisk(const SDOConfig* disk);
bool IsForeignMemberOf(const SDOConfig* disk, u32 number);
bool IsForeignDedicatedSpareOf(const SDOConfig* disk, u32 number);
bool IsForeignGlobalSpare(const SDOConfig* disk);
bool IsOrphanWithNumber(const SDOConfig* disk, u32 number);

}  // namespace sasmok
