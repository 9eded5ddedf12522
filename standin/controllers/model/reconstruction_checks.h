// Which reconstructions the firmware accepts.
#pragma once

#include <span>

#include "standin/controllers/model/controller.h"

namespace standin {

inline constexpr u32 WHOLE_PERCENT = 100;

// The disks that the request adds or removes.
std::span<const MR_PD_REF> DisksOf(const MR_RECON& request);

// The blocks that are free behind the drive on every one of its arrays.
u64 RoomBehind(const Configuration& configuration, const LogicalDrive& drive);

// The firmware's status.
u32 CheckReconstruction(const Controller& controller, const LogicalDrive& drive,
                        const MR_RECON& request);

}  // namespace standin
