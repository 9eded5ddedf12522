// Publishes a controller's virtual disks and their span children. Each walk takes the discovery
// mutex.
#pragma once

#include "platform/host/property_set.h"
#include "sasmok/properties/walk_reading.h"

namespace sasmok {

// All of them, except those that cannot be read; then evaluates the protection policy. Fails when
// the controller or one of its lists cannot be read.
u32 vdDiscoverAll(u32 cid);

// The same as a step of a walk of the controller, whose readers share `reading`.
u32 vdDiscoverAll(u32 cid, WalkReading& reading);

// One, by its target id. It is published even when it cannot be read.
u32 vdDiscoverSingle(u32 cid, u32 vdId);

// The bad-block property is stored only while there are bad blocks: when the set says that there
// are none, it leaves both the set and the store.
void removeVDBadBlock(SDOConfig* virtualdisk);

// Deletes the span children that have no disk left.
void DestroyOrphanChildLogicalDrives(const SDOConfig* controller);

}  // namespace sasmok
