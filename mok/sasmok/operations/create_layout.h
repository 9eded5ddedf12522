// Where a new logical drive is to lie. One routine serves virtual disks and SSD caches.
#pragma once

#include <optional>
#include <vector>

#include "platform/storelib/configuration.h"
#include "sasmok/core/requests.h"
#include "sasmok/operations/create_request.h"

namespace sasmok {

// What is to be added to a configuration.
struct NewDrive {
    MR_LD_CONFIG record;
    std::vector<MR_ARRAY> arrays;  // of its spans, in order
    bool bHasSpunDowndrives;
};

// Gives `record` its level and its spans, each inside its array and clear of every drive of
// `config`. None, with the reason logged, when the request cannot be laid out so.
//
// An existing array that is smaller than its disks is grown on the way, but only for a drive that
// will then fit.
std::optional<NewDrive> LayOutDrive(const CreateRequest& request,
                                    const Reply<MR_CONFIG_DATA>& config, MR_LD_CONFIG record);

}  // namespace sasmok
