// The arrays of a new logical drive: those that its disks already form, or new ones.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <vector>

#include "platform/storelib/configuration.h"
#include "sasmok/core/requests.h"
#include "sasmok/operations/create_request.h"

namespace sasmok {

// What the firmware says of the request's disks. Only some models are asked, and a failed request
// leaves what was gathered before it.
struct DiskSurvey {
    std::optional<u64> minsize;  // blocks of the smallest
    u32 PdSectorSize = 0;
    std::map<u16, u16> mDeviceIdSequenceNum;
    bool bHasSpunDowndrives = false;
};

DiskSurvey SurveyDisks(const CreateRequest& request, std::span<const u32> spanLengths);

// The first of the smallest. There must be one.
const SDOConfig* SmallestDisk(SetList disks);

// Whether the drive is to lie on existing arrays, which the first disk decides.
bool arrayReUse(SetList disks);

// In the order in which the disks name them. None unless every disk is a member of the array that
// it names: the host's sets may be older than the configuration, and references are used again.
std::optional<std::vector<MR_ARRAY>> ExistingArrays(const CreateRequest& request,
                                                    const Reply<MR_CONFIG_DATA>& config);

// One for each of the spans of a LevelPlan. None when a sequence number that is needed is not read.
std::optional<std::vector<MR_ARRAY>> NewArrays(const CreateRequest& request,
                                               const Reply<MR_CONFIG_DATA>& config,
                                               std::span<const u32> spanLengths,
                                               const DiskSurvey& survey);

}  // namespace sasmok
