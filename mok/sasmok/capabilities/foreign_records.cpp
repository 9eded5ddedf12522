/*
 * Builds the property sets that describe a foreign virtual disk, its spans and an orphan disk. All
 * three begin with the same object type and a number, and a span names its parent, which ties it
 * to the drive's record. The drive must have been visited in full beforehand, since its obstacles,
 * spare flag and children go straight into the records.
 */
#include "sasmok/capabilities/foreign_records.h"

#include "platform/host/codes.h"
#include "sasmok/core/text.h"

namespace sasmok {
namespace {

constexpr u32 kMostVirtualDisksInView = 256;
constexpr size_t kNumberListField = 64;
constexpr size_t kOrphanNameField = 21;

bool HasTooManyVirtualDisks(const ForeignViews& foreign) {
    // Exactly 256 is still allowed. Beyond that the obstacle applies to all virtual disks and
    // orphans of the controller, as the count is a common one.
    return foreign.countAfterImport > kMostVirtualDisksInView;
}

void PutPadded(SDOConfig* record, PropertyId id, std::string text, size_t fieldSize) {
    // Pads with zero bytes or cuts to one less than the field, which leaves room for the
    // terminator that c_str() adds. "Orphan Drive 0" has 14 characters and gets 6 zero bytes and
    // the terminator, 21 in all.
    text.resize(fieldSize - 1);
    PutTextField(record, id, {text.c_str(), fieldSize});
}

OwnedSet NewRecord(u32 number) {
    return NewSet(
        {{SSPROP_OBJECT_TYPE_U32, SS_OBJ_VIRTUAL_DISK}, {SSPROP_LOGICAL_DRIVE_NUMBER_U32, number}});
}

void PutCondition(SDOConfig* record, VirtualDiskHealth health, u32 reason) {
    PutU64(record, SSPROP_STATE_U64, health.state);
    PutU32(record, SSPROP_STATUS_U32, health.status);
    PutU32(record, SSPROP_FOREIGN_IMPORT_REASON_U32, reason);
}

// The drive's number comes first, then those of its spans in decimal: 0xFF00 with spans 0xFFF0 and
// 0xFFF1 gives "65280:65520:65521". Without children it is the number alone.
void PutNumberList(SDOConfig* record, u32 number, std::span<const ForeignSpan> children) {
    std::string list = std::to_string(number);
    for (const ForeignSpan& child : children) {
        list += ':';
        list += std::to_string(child.number);
    }
    PutPadded(record, SSPROP_LD_NUMBER_LIST_STRING, list, kNumberListField);
}

void PutCounts(SDOConfig* record, const ForeignViews& foreign) {
    const std::optional<u32> beyond = foreign.countBeyondLimit;
    PutU32(record, SSPROP_FOREIGN_CONFIG_COUNT_U32, foreign.foreignGUIDcount);
    PutU32(record, SSPROP_CTRL_MAX_VD_COUNT_U32, foreign.maxVirtualDisks);
    // An unknown number beyond the limit adds nothing to the total, and its own property is then
    // left out instead of being reported as 0.
    PutU32(record, SSPROP_VD_COUNT_U32, foreign.current->logDrvCount + beyond.value_or(0));
    if (beyond) PutU32(record, SSPROP_FOREIGN_VD_COUNT_U32, *beyond);
}

}  // namespace

OwnedSet VirtualDiskRecord(const ForeignViews& foreign, const ForeignVirtualDisk& drive) {
    const MR_LD_PARAMETERS& params = drive.config.params;
    ImportObstacles obstacles = drive.obstacles;
    // Set on a copy, since this obstacle comes from the controller and not from the visit to the
    // drive. It must be in place before the reason is worked out, and the reason in turn affects
    // the health.
    obstacles.tooManyVirtualDisks = HasTooManyVirtualDisks(foreign);
    const u32 reason = ImportReasonOf(obstacles);

    OwnedSet record = NewRecord(drive.number);
    SDOConfig* set = record.get();
    PutCondition(set, ForeignHealthOf(params.state, reason), reason);
    PutU32(set, SSPROP_CONTROLLERNUM_U32, foreign.ctrlId);
    PutString(set, SSPROP_NAME_STRING, ForeignNameOf(drive.config.properties));
    PutU32(set, SSPROP_SPAN_LENGTH_U32, params.spanDepth);
    PutU32(set, SSPROP_IS_DHS_U32, drive.hasDedicatedSpare ? 1 : 0);
    PutU32(set, SSPROP_SSD_CACHE_VD_U32, params.isSSCD ? 1 : 0);
    PutU32(set, SSPROP_RAIDLEVEL_U32, ForeignLevelOf(params));
    PutNumberList(set, drive.number, drive.children);
    PutCounts(set, foreign);
    return record;
}

std::vector<OwnedSet> SpanRecords(const ForeignVirtualDisk& drive) {
    std::vector<OwnedSet> records;
    for (const ForeignSpan& span : drive.children) {
        OwnedSet record = NewRecord(span.number);
        PutU32(record.get(), SSPROP_PARENT_LOGICAL_DRIVE_NUMBER_U32, drive.number);
        // The number of records so far is the index of this span, so the children must stay in
        // span order.
        PutU32(record.get(), SSPROP_SPAN_INDEX_U32, static_cast<u32>(records.size()));
        // A span whose array is missing has no index, and its record leaves the property out.
        if (span.arrayIndex) PutU32(record.get(), SSPROP_ARRAY_REF_U32, *span.arrayIndex);
        records.push_back(std::move(record));
    }
    return records;
}

// The number identifies the orphan, while `ordinal` only appears in its name and counts from 0. An
// orphan is reported as failed and critical whatever the disk's own condition.
OwnedSet OrphanRecord(const ForeignViews& foreign, u32 number, u32 ordinal) {
    OwnedSet record = NewRecord(number);
    SDOConfig* set = record.get();
    PutCondition(set, {SS_STATE_FAILED, SS_HEALTH_CRITICAL},
                 HasTooManyVirtualDisks(foreign) ? SS_FOREIGN_REASON_TOO_MANY_VIRTUAL_DISKS
                                                 : SS_FOREIGN_REASON_ORPHAN_DISK);
    PutPadded(set, SSPROP_NAME_STRING, Format("%s %d", "Orphan Drive", static_cast<int>(ordinal)),
              kOrphanNameField);
    PutU32(set, SSPROP_IS_DHS_U32, 0);
    PutU32(set, SSPROP_SPAN_LENGTH_U32, 1);
    // With no view there is no array count to take, so the property is left out.
    if (!foreign.views.empty()) {
        PutU32(set, SSPROP_VD_DISK_COUNT_U32, foreign.views.front()->arrayCount);
    }
    PutNumberList(set, number, {});
    PutCounts(set, foreign);
    return record;
}

}  // namespace sasmok
