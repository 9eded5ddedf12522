// How the rig interferes with the stand-in management controller and sees what it was asked. Every
// function may be called from any thread.
//
// The answers come from the simulator's machine as it is at the time of the call. Libraries and
// entries are taken away through the host's loader.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace standin {

inline constexpr s32 HARDWARE_STATUS_UNSUPPORTED = 0xC1;
inline constexpr s32 HARDWARE_STATUS_NOT_PRESENT = 0xCB;
inline constexpr s32 HARDWARE_STATUS_BAD_REQUEST = 0xCC;

// What an entry does not take is 0.
struct HardwareCall {
    std::string entry;
    u8 channel = 0;
    u8 bay = 0;
    u8 slot = 0;
    u16 offset = 0;
    u16 wanted = 0;
    s32 timeout = 0;
    // Of the key server and the remote access controller.
    u8 profile = 0;
    u8 item = 0;
    u8 exchange = 0;
    std::vector<u8> data;  // as sent
    u32 enterprise = 0;
    u8 token = 0;
    u8 index = 0;
};

struct HardwareReply {
    std::optional<std::vector<u8>> bytes;  // without them, the entry returns NULL
    s32 status = 0;
    std::optional<u16> offset;  // where the next piece starts; without one, it stays
    u8 exchange = 0;            // of a new key request
};

// No calls and no alterations.
void ResetHardware();

// Oldest first. Taking them empties the list.
std::vector<HardwareCall> HardwareCalls();
std::vector<HardwareCall> TakeHardwareCalls();

// Both hold for every later call of the entry; an alteration of EVERY_ENTRY, for every call, after
// those of the entry itself. The function runs outside any lock. A reply that the caller reads
// without its length is then fitted to what it reads.
inline constexpr char EVERY_ENTRY[] = "";
using HardwareAlteration = std::function<void(const HardwareCall&, HardwareReply&)>;
void AlterHardwareReply(const std::string& entry, HardwareAlteration alter);
void FailHardwareEntry(const std::string& entry, s32 status = HARDWARE_STATUS_NOT_PRESENT);

}  // namespace standin
