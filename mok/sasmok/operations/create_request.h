// What the host asks of a create, whether of a virtual disk or of an SSD cache.
#pragma once

#include <optional>
#include <vector>

#include "sasmok/core/slots.h"

namespace sasmok {

// Everything in which the two creates differ.
struct CreateRules {
    const char* function;  // in whose name it logs

    bool oneBusProtocol;     // the disks must all have the same
    bool idOrderByModel;     // some models number from the top down in any personality
    bool unevenSpans;        // a RAID10 may come with the firmware's span layout
    bool takesWhatIsFree;    // the template's size is not read
    const char* namePrefix;  // of a drive that the host gives no name
    u8 (*cachePolicy)(const SDOConfig* settings, u32 model);
    bool protectionInformation;   // the template may ask for it
    bool ssdCache;                // the template may ask for it
    bool surveysSpanBySpan;       // a disk that could not be read is tried again for the next span
    bool freshSequenceNumbers;    // read for each new member on every model, and indispensable
    bool sizesEachArrayByItself;  // by its own smallest disk, not by that of the whole request
    bool resultAfterAnyOutcome;   // the result is posted, with its status, even without a device
};

// The sets stay the host's.
struct CreateRequest {
    const CreateRules& rules;
    const SDOConfig* settings;  // the template of the new drive
    const SDOConfig* controller;
    u32 ctrlId;
    u32 model;
    SetList disks;               // in span order; at least one
    std::vector<u16> deviceIds;  // of those disks
};

// None when a slot is empty, or does not name a controller and disks of that controller.
std::optional<CreateRequest> ReadCreateRequest(const CreateRules& rules, const _mokmulti* inp);

// 0, or the status with which this choice of disks fails.
u32 CheckDisks(const CreateRequest& request);

}  // namespace sasmok
