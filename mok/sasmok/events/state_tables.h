// The state tables behind sasAdiskStateTranslate and sasVdiskStateTranslate, as functions of plain
// values.
#pragma once

#include "sasmok/events/sasaen.h"

namespace sasmok {

// Which kind of spare a disk was, by its attribute mask; dedicated wins.
enum class SpareKind : u8 { None, Dedicated, Global };
SpareKind SpareKindOf(u32 attributes);

// What a disk's change of state means besides its alerts.
struct DiskTransition {
    StateAlerts alerts;
    bool configChange = false;    // the spares have changed
    bool removeMirrorId = false;  // the disk has left its mirror set
    bool refreshMirrors = false;  // a rebuilt disk has rejoined one
};

// By MR_PD_STATE values. A pair without a row gives no alert.
DiskTransition DiskStateTransition(u32 prevState, u32 newState, SpareKind spare);

// By MR_LD_STATE values.
StateAlerts DriveStateAlerts(u32 prevState, u32 newState);

}  // namespace sasmok
