#include "sasmok/core/replies.h"

#include <algorithm>

namespace sasmok {
namespace {

constexpr u32 kTargetIds = 256;

// The buffer is much larger than most answers, and the zeros behind one would read as device 0.
// So an answer that states its size ends there.
template <class Head>
std::span<const u8> Answer(const Reply<Head>& reply) {
    return reply->size < sizeof(Head) ? reply.bytes() : Slice(reply.bytes(), 0, reply->size);
}

// The `count` records that begin `skipped` bytes after the head, as far as they lie whole inside
// the answer. No record can begin at a misaligned place.
template <class Record, class Head>
std::span<const Record> Records(const Reply<Head>& reply, size_t count, size_t skipped = 0) {
    const size_t offset = sizeof(Head) + skipped;
    if (offset % alignof(Record) != 0) return {};
    const std::span<const u8> rest = Slice(Answer(reply), offset);
    return {reinterpret_cast<const Record*>(rest.data()),
            std::min(count, rest.size() / sizeof(Record))};
}

}  // namespace

std::span<const u32> ControllerIds(const SL_CTRL_LIST_T& list) {
    return Bounded(list.ctrlId, list.count);
}

std::span<const MR_PD_ADDRESS> Devices(const Reply<MR_PD_LIST>& list) {
    if (!list) return {};
    return Records<MR_PD_ADDRESS>(list, list->count);
}

std::span<const MR_LD_LIST_ENTRY> Drives(const Reply<MR_LD_LIST>& list) {
    if (!list) return {};
    return list.Entries<MR_LD_LIST_ENTRY>(std::min(list->ldCount, kTargetIds));
}

std::span<const MR_LD_LIST_ENTRY> ManagedDrives(const Reply<MR_LD_LIST>& list) {
    const std::span<const MR_LD_LIST_ENTRY> drives = Drives(list);
    return drives.first(std::min<size_t>(drives.size(), MR_MAX_LOGICAL_DRIVES));
}

std::span<const MR_ARRAY> Arrays(const Reply<MR_CONFIG_DATA>& config) {
    if (!config) return {};
    return Records<MR_ARRAY>(config, config->arrayCount);
}

std::span<const MR_LD_CONFIG> LogicalDrives(const Reply<MR_CONFIG_DATA>& config) {
    if (!config) return {};
    return Records<MR_LD_CONFIG>(config, config->logDrvCount,
                                 config->arrayCount * sizeof(MR_ARRAY));
}

std::span<const MR_SPARE> Spares(const Reply<MR_CONFIG_DATA>& config) {
    if (!config) return {};
    const size_t arrays = size_t{config->arrayCount} * config->arraySize;
    const size_t drives = size_t{config->logDrvCount} * config->logDrvSize;
    return Records<MR_SPARE>(config, config->sparesCount, arrays + drives);
}

std::span<const MR_SPAN> Spans(const MR_LD_CONFIG& drive) {
    return Bounded(drive.span, drive.params.spanDepth);
}

std::span<const u16> ArrayRefs(const MR_SPARE& spare) {
    return Bounded(spare.arrayRef, spare.arrayCount);
}

std::span<const MR_ARRAY_MEMBER> Members(const MR_ARRAY& array) {
    return Bounded(array.pd, array.numDrives);
}

std::span<const u16> Members(const SL_PD_IN_LD_T& drive) {
    return Bounded(drive.deviceId, drive.count);
}

std::span<const SL_OS_DEVICE_T> MappedDevices(const SL_DRIVE_DISTRIBUTION_T& layout) {
    return Bounded(layout.mappedDevices, layout.mappedDevicesCount);
}

std::span<const SL_LD_ALLOWED_OPER_T> AllowedOps(const SL_ALL_LDS_ALLOWED_OPER_T& all) {
    return Bounded(all.ldAllowedOps, all.count);
}

std::span<const MR_LD_ALLOWED_OPS_EXT> AllowedOps(const Reply<MR_LD_ALLOWED_OPS_LIST_EXT>& list) {
    if (!list) return {};
    return Records<MR_LD_ALLOWED_OPS_EXT>(list, list->count);
}

}  // namespace sasmok
