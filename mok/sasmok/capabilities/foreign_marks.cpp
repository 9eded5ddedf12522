/*
 * Writes the results of a foreign preview onto the stored disks and answers questions from them
 * later. MarkedDisks indexes the disks of one controller by device id. Each mark changes the set
 * in memory first and then stores the marks from it, so later marks build on earlier ones. The
 * reading functions tell members from orphans by the count, which stays 0 for an orphan although
 * its list holds a number.
 */
#include "sasmok/capabilities/foreign_marks.h"

#include <algorithm>

#include "platform/host/codes.h"
#include "sasmok/core/targets.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

// Besides these there is SSPROP_ASSOCIATED_LD_COUNT_U32, which every disk has. A walk resets it.
constexpr PropertyId kMarks[] = {SSPROP_ASSOCIATED_LD_LIST_U32, SSPROP_STATE_AFTER_IMPORT_U64,
                                 SSPROP_IS_DHS_U32, SSPROP_IS_FOREIGN_GHS_U32};

// Other statuses pass without notice, so a mark that fails to be stored for another reason does
// not stop the preview.
void RequireMemory(u32 storeStatus) {
    if (storeStatus == SS_STATUS_NO_MEMORY) throw std::bad_alloc();
}

// Only the marks: progress is stored without our lock, so the rest of `disk` may be out of date.
void StoreMarks(const SDOConfig* disk) {
    const OwnedSet update = NewSet({{SSPROP_OBJECT_TYPE_U32, SS_OBJ_ARRAY_DISK},
                                    {SSPROP_OWNER_PLUGIN_U32, SS_OWNER_SAS_PLUGIN}});
    // The keys tell the store which disk the update belongs to.
    CopyKeys(disk, update.get());
    Copy(disk, update.get(), SSPROP_ASSOCIATED_LD_COUNT_U32);
    for (const PropertyId id : kMarks) Copy(disk, update.get(), id);
    RequireMemory(RalInsertObject(update.get(), nullptr));
}

// An orphan lists its own number, but does not count it.
std::vector<u32> NumbersOf(const SDOConfig* disk) {
    std::vector<u32> numbers = FindU32List(disk, SSPROP_ASSOCIATED_LD_LIST_U32);
    // Cuts the list to the count. An orphan with the list {0xFF03} and count 0 yields nothing, and
    // a count above the list's length adds no zeros.
    numbers.resize(
        std::min<size_t>(numbers.size(), U32OrZero(disk, SSPROP_ASSOCIATED_LD_COUNT_U32)));
    return numbers;
}

bool BelongsTo(const SDOConfig* disk, u32 number) {
    return std::ranges::count(NumbersOf(disk), number) != 0;
}

bool IsDedicatedSpare(const SDOConfig* disk) { return FindU32(disk, SSPROP_IS_DHS_U32) == 1U; }

}  // namespace

// The lock is the first member, so it is taken before the disks are read and released after they
// are let go. Disks of other owners or controllers are not indexed, so Find returns null for them.
MarkedDisks::MarkedDisks(u32 ctrlId)
    : lock_(cache->discoveryMutex), stored_(nullptr, SS_OBJ_ARRAY_DISK) {
    RequireMemory(stored_.status());
    for (SDOConfig* disk : stored_) {
        const std::optional<DiskTarget> target = DiskTargetOf(disk);
        if (IsOurs(disk) && target && target->ctrlId == ctrlId)
            disks_.emplace(target->deviceId, disk);
    }
}

SDOConfig* MarkedDisks::Entry(u16 deviceId) const {
    const auto found = disks_.find(deviceId);
    return found == disks_.end() ? nullptr : found->second;
}

void MarkedDisks::ClearMarks() {
    for (const auto& entry : disks_) {
        SDOConfig* disk = entry.second;
        // A disk without marks is skipped, which saves a write to the store.
        if (std::ranges::none_of(kMarks, [disk](PropertyId id) { return Has(disk, id); })) continue;
        // Both copies are cleared: the store is what a later query reads, and the set in memory is
        // what the next marks start from.
        RequireMemory(RemoveStoredProperties(disk, kMarks));
        for (const PropertyId id : kMarks) Remove(disk, id);
        PutU32(disk, SSPROP_ASSOCIATED_LD_COUNT_U32, 0);
        StoreMarks(disk);
    }
}

void MarkedDisks::MarkMember(u16 deviceId, u32 number, u64 stateAfterImport) {
    SDOConfig* disk = Entry(deviceId);
    if (!disk) return;
    std::vector<u32> numbers = NumbersOf(disk);
    // A disk can serve several virtual disks: {0xFF00} becomes {0xFF00, 0xFF01} with count 2. A
    // number already listed is not added again, but the state is replaced on each call.
    if (std::ranges::count(numbers, number) == 0) numbers.push_back(number);
    PutU32List(disk, SSPROP_ASSOCIATED_LD_LIST_U32, numbers);
    PutU32(disk, SSPROP_ASSOCIATED_LD_COUNT_U32, static_cast<u32>(numbers.size()));
    PutU64(disk, SSPROP_STATE_AFTER_IMPORT_U64, stateAfterImport);
    StoreMarks(disk);
}

void MarkedDisks::MarkDedicatedSpare(u16 deviceId, u32 number, u64 stateAfterImport) {
    SDOConfig* disk = Entry(deviceId);
    if (!disk) return;
    // MarkMember works on the same set and stores this flag along with the number.
    PutU32(disk, SSPROP_IS_DHS_U32, 1);
    MarkMember(deviceId, number, stateAfterImport);
}

void MarkedDisks::MarkGlobalSpare(u16 deviceId) {
    SDOConfig* disk = Entry(deviceId);
    if (!disk) return;
    PutU32(disk, SSPROP_IS_FOREIGN_GHS_U32, 1);
    StoreMarks(disk);
}

void MarkedDisks::MarkOrphan(u16 deviceId, u32 number) {
    SDOConfig* disk = Entry(deviceId);
    if (!disk) return;
    // The count is left alone, so that the disk does not pass for part of a virtual disk.
    PutU32List(disk, SSPROP_ASSOCIATED_LD_LIST_U32, {&number, 1});
    PutU64(disk, SSPROP_STATE_AFTER_IMPORT_U64, SS_STATE_FOREIGN);
    StoreMarks(disk);
}

bool IsInForeignVirtualDisk(const SDOConfig* disk) {
    return U32OrZero(disk, SSPROP_ASSOCIATED_LD_COUNT_U32) != 0;
}

// The spare flag belongs to the disk and not to a number, so a dedicated spare is a member of none
// of the virtual disks on its list.
bool IsForeignMemberOf(const SDOConfig* disk, u32 number) {
    return BelongsTo(disk, number) && !IsDedicatedSpare(disk);
}

bool IsForeignDedicatedSpareOf(const SDOConfig* disk, u32 number) {
    return BelongsTo(disk, number) && IsDedicatedSpare(disk);
}

bool IsForeignGlobalSpare(const SDOConfig* disk) {
    return FindU32(disk, SSPROP_IS_FOREIGN_GHS_U32) == 1U;
}

bool IsOrphanWithNumber(const SDOConfig* disk, u32 number) {
    // Reads the raw list, because NumbersOf returns nothing for an orphan.
    const std::vector<u32> numbers = FindU32List(disk, SSPROP_ASSOCIATED_LD_LIST_U32);
    return !IsInForeignVirtualDisk(disk) && !numbers.empty() && numbers.front() == number;
}

}  // namespace sasmok
