// Tells the events that a controller replays after registration from those that happen now.
#pragma once

#include "platform/types.h"

namespace sasmok {

inline constexpr u32 PLAYBACK_INACTIVE = 0;
inline constexpr u32 PLAYBACK_ACTIVE = 1;
inline constexpr u32 PLAYBACK_NO_WINDOW = 0xFFFFFFFF;

// One of the three above. Some events outside the controller's window close it for good.
u32 CheckForPlayBackMode(u32 controllerId, u32 sequenceNumber);

}  // namespace sasmok
