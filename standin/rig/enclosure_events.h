// A function of the host's enclosure provider that the rig can hand to the plug-in, as the
// address in SSPROP_AEN_CALLBACK_ADDRESS_U64 of ControllerSimpleOperation's
// SS_CMD_SET_ENCLOSURE_EVENT_CALLBACK. Each event that it hears goes into the call log of
// standin/host/calls.h, from "host" as "EnclosureEvent".
#pragma once

#include "platform/types.h"

namespace standin {

u64 EnclosureEventRecorder();

}  // namespace standin
