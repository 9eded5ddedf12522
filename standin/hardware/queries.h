// What the management controller answers, for the entries of its two libraries.
#pragma once

#include "standin/controllers/machine.h"
#include "standin/hardware/control.h"

namespace standin {

using HardwareQuery = HardwareReply(const Machine& machine, const HardwareCall& call);

HardwareQuery SystemIdQuery;  // its bytes are a u16
HardwareQuery TopologyQuery;
HardwareQuery SplitModeQuery;
HardwareQuery LockdownQuery;
HardwareQuery DriveFruQuery;
HardwareQuery UnsupportedQuery;
HardwareQuery MalformedQuery;

// Records the call, runs the query and applies the alterations.
HardwareReply AskHardware(HardwareQuery* query, const HardwareCall& call);

}  // namespace standin
