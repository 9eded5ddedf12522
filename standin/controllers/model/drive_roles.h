// What the firmware does to a drive once it has accepted a command for it. Each raises the sequence
// number of whatever it changes.
#pragma once

#include "standin/controllers/model/controller.h"

namespace standin {

// Ends what was running on the drive, and starts a rebuild if that is the new state. The logical
// drives of a member follow.
void SetDriveState(Controller& controller, Drive& drive, u16 state);

// The newcomer is offline until it is rebuilt.
void FillVacancy(Controller& controller, Array& array, u32 row, Drive& drive);

// Gives the drive an array and a logical drive of its own.
void MakePassThrough(Controller& controller, Drive& drive, u8 targetId, const OsDevice& osDevice);

// Whatever was written on the drive is gone, its key included.
void EraseDrive(Drive& drive);

}  // namespace standin
