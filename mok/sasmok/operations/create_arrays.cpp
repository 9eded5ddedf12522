/*
 * Gathers what is known of the disks of a new logical drive and turns them into arrays.
 * SurveyDisks asks the firmware for sizes, the sector size and sequence numbers, and NewArrays
 * draws on that survey when it sizes and fills one array per span. ExistingArrays instead copies
 * the arrays that the disks already name out of the configuration. Both match request.disks with
 * request.deviceIds by index, so the two lists must keep the same order.
 */
#include "sasmok/operations/create_arrays.h"

#include <algorithm>

#include "platform/host/disk_masks.h"
#include "sasmok/core/common_requests.h"
#include "sasmok/core/log.h"
#include "sasmok/core/property_sets.h"
#include "sasmok/core/replies.h"
#include "sasmok/models/operations.h"
#include "sasmok/properties/device_values.h"

namespace sasmok {
namespace {

u64 SizeOf(const SDOConfig* disk) { return U64OrZero(disk, SSPROP_SIZE_U64); }

u32 ArrayRefOf(const SDOConfig* disk) {
    return FindU32(disk, SSPROP_ARRAY_REF_U32).value_or(NO_ARRAY);
}

// Any value but LARGE_SECTOR_SIZE, a missing one included, counts as the small size, so there is
// always something to divide by.
u32 PublishedSectorSize(const SDOConfig* disk) {
    const bool large = FindU32(disk, SSPROP_SECTOR_SIZE_U32) == LARGE_SECTOR_SIZE;
    return large ? LARGE_SECTOR_SIZE : SMALL_SECTOR_SIZE;
}

// Returns how many were read before one failed.
size_t ReadInto(DiskSurvey& survey, const CreateRequest& request, std::span<const u16> deviceIds) {
    size_t read = 0;
    for (const u16 deviceId : deviceIds) {
        MR_PD_INFO info;
        if (const u32 status = GetPDInfo(deviceId, request.ctrlId, &info)) {
            DebugPrint("SASMOK:%s: disk %u not read, CallStorelib returns %u",
                       request.rules.function, u32{deviceId}, status);
            break;
        }
        // Must come before minsize is set: an empty minsize marks the first disk read, and that
        // disk alone gives the sector size.
        if (!survey.minsize) survey.PdSectorSize = SectorSizeOf(info);
        survey.minsize = std::min(survey.minsize.value_or(info.coercedSize), info.coercedSize);
        survey.mDeviceIdSequenceNum.emplace(deviceId, info.ref.seqNum);
        if (info.powerState != 0) survey.bHasSpunDowndrives = true;
        ++read;
    }
    return read;
}

const MR_ARRAY* FindArray(std::span<const MR_ARRAY> arrays, u32 arrayRef) {
    const auto array = std::ranges::find(arrays, arrayRef, &MR_ARRAY::arrayRef);
    return array == arrays.end() ? nullptr : &*array;
}

bool HasMember(const MR_ARRAY& array, u16 deviceId) {
    return std::ranges::any_of(Members(array), [&](const MR_ARRAY_MEMBER& member) {
        return member.ref.deviceId == deviceId;
    });
}

// Looks only at the disks before drvindex. With references 4, 4, 7, 7 it is false at 0 and 2, so
// ExistingArrays copies each array once.
bool arrayRefProcessed(SetList disks, u32 arrayref, size_t drvindex) {
    return std::ranges::count(disks.first(drvindex), arrayref, ArrayRefOf) != 0;
}

// The lowest number that neither list uses. With 0, 1 and 3 in the configuration the first new
// array gets 2 and, as that is then in `added`, the second gets 4.
u16 FreeArrayRef(std::span<const MR_ARRAY> existing, std::span<const MR_ARRAY> added) {
    u16 arrayRef = 0;
    while (FindArray(existing, arrayRef) || FindArray(added, arrayRef)) ++arrayRef;
    return arrayRef;
}

// minsize is in blocks already, while the published sizes are in bytes and have to be divided:
// 1,000,000,000 bytes at 512 a sector make 1,953,125 blocks.
u64 NewArrayBlocks(const CreateRequest& request, SetList members, const DiskSurvey& survey) {
    if (survey.minsize && U32OrZero(request.controller, SSPROP_FULL_DISK_RAIDLEVEL_MASK_U32) != 0) {
        return *survey.minsize;
    }
    const SetList disks = request.rules.sizesEachArrayByItself ? members : request.disks;
    return SizeOf(SmallestDisk(disks)) / survey.PdSectorSize;
}

std::optional<u16> SequenceNumber(const CreateRequest& request, u16 deviceId,
                                  const DiskSurvey& survey) {
    // The survey's number serves here, and a disk that the survey did not reach gets 0. With fresh
    // numbers a failed read ends NewArrays instead.
    if (!request.rules.freshSequenceNumbers) {
        const auto known = survey.mDeviceIdSequenceNum.find(deviceId);
        return known == survey.mDeviceIdSequenceNum.end() ? 0 : known->second;
    }
    u32 seqNum = 0;
    if (const u32 status = GetPDSequenceNumber(deviceId, request.ctrlId, &seqNum)) {
        DebugPrint("SASMOK:%s: exit, CallStorelib returns %u", request.rules.function, status);
        return std::nullopt;
    }
    return static_cast<u16>(seqNum);
}

}  // namespace

DiskSurvey SurveyDisks(const CreateRequest& request, std::span<const u32> spanLengths) {
    // Until the firmware has said it, the sector size is the one that the disks were published
    // with.
    DiskSurvey survey{.PdSectorSize = PublishedSectorSize(request.disks.front())};
    if (!MODELS_CREATE_SIZE_FROM_DISK_INFO.Contains(request.model)) return survey;

    std::span<const u16> unread = request.deviceIds;
    if (!request.rules.surveysSpanBySpan) {
        ReadInto(survey, request, unread);
        return survey;
    }
    for (const u32 length : spanLengths) {
        // Advances by the disks read, not by the span's length. With spans of 2 and 2 and a
        // failure at the second disk, the next turn starts at that disk again. As no turn reads
        // more than its length, enough disks remain for first().
        unread = unread.subspan(ReadInto(survey, request, unread.first(length)));
    }
    return survey;
}

const SDOConfig* SmallestDisk(SetList disks) { return std::ranges::min(disks, {}, SizeOf); }

bool arrayReUse(SetList disks) { return ArrayRefOf(disks.front()) != NO_ARRAY; }

std::optional<std::vector<MR_ARRAY>> ExistingArrays(const CreateRequest& request,
                                                    const Reply<MR_CONFIG_DATA>& config) {
    std::vector<MR_ARRAY> arrays;
    for (size_t i = 0; i < request.disks.size(); ++i) {
        const MR_ARRAY* array = FindArray(Arrays(config), ArrayRefOf(request.disks[i]));
        if (!array || !HasMember(*array, request.deviceIds[i])) {
            DebugPrint("SASMOK:%s: exit, disk %u is not in the array that it names",
                       request.rules.function, u32{request.deviceIds[i]});
            return std::nullopt;
        }
        if (!arrayRefProcessed(request.disks, array->arrayRef, i)) arrays.push_back(*array);
    }
    return arrays;
}

std::optional<std::vector<MR_ARRAY>> NewArrays(const CreateRequest& request,
                                               const Reply<MR_CONFIG_DATA>& config,
                                               std::span<const u32> spanLengths,
                                               const DiskSurvey& survey) {
    std::vector<MR_ARRAY> arrays;
    size_t first = 0;
    for (const u32 length : spanLengths) {
        // Zeroed for each span, so numDrives starts at 0 and serves as the index of the next
        // member.
        MR_ARRAY array{};
        array.size = NewArrayBlocks(request, request.disks.subspan(first, length), survey);
        array.arrayRef = FreeArrayRef(Arrays(config), arrays);
        for (const u16 deviceId : std::span(request.deviceIds).subspan(first, length)) {
            const std::optional<u16> seqNum = SequenceNumber(request, deviceId, survey);
            if (!seqNum) return std::nullopt;
            array.pd[array.numDrives++] = {{deviceId, *seqNum}, MR_PD_STATE_ONLINE, {}};
        }
        arrays.push_back(array);
        first += length;
    }
    return arrays;
}

}  // namespace sasmok
