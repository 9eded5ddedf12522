// All of a new logical drive's record but its layout: number, name, policies and stripe.
#pragma once

#include <optional>

#include "platform/storelib/configuration.h"
#include "sasmok/core/requests.h"
#include "sasmok/operations/create_request.h"

namespace sasmok {

// None when all are in use.
std::optional<u8> FreeTargetId(const CreateRequest& request, const Reply<MR_CONFIG_DATA>& config);

MR_LD_CONFIG NewDriveRecord(const CreateRequest& request, u8 targetId);

// The MR_LD_CACHE bits for a template. They differ in what they make of a policy it leaves open.
u8 NewVirtualDiskCachePolicy(const SDOConfig* settings, u32 model);
u8 NewSsdCachePolicy(const SDOConfig* settings, u32 model);

}  // namespace sasmok
