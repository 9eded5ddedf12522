// The settings that Initialize reads into the global state.
#pragma once

#include "sasmok/sasmok.h"

namespace sasmok {

// Writes the plug-in's own keys back with their defaults where they are missing. False when a
// value makes no sense at all.
bool ReadStartupSettings();

// 0 when the policy is complete. A policy counts as complete when it has a global-spare entry,
// which the policy command always writes.
u32 GetPolicyDetailsFromZaverini(ProtectionPolicy* policy);

}  // namespace sasmok
