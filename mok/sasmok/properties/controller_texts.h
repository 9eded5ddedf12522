// The texts that come from a controller's firmware and driver, made fit to publish.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/host/property_set.h"
#include "platform/storelib/controller.h"

namespace sasmok {

// Pads the numbers of a dotted version to two digits, as the host's revision check expects them:
// "7.0.0" becomes "7.00.00". The first number stays unpadded, and so does all of "4.2".
std::string sasFormatDriverVersion(std::string_view version);

// True for any byte that is not printable ASCII.
bool IsNonASCIIcharPresent(std::string_view text);

// Cleans a key id in place, making no copy of it. One that is not printable becomes "UNKNOWNKEYID".
void ReplaceJunkcharPresent(std::span<char, MR_CTRL_LOCK_KEY_ID_SIZE> keyId);

// Publishes the name and the place of a controller in the front chassis.
void UpdateVrothControllerInfo(SDOConfig* controller, u32 slot, std::string_view productName);

// Logs a value bit by bit, highest first.
void printbitset(u32 value);

}  // namespace sasmok
