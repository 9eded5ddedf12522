// What the management controller answers, for the entries of its two libraries.
#pragma once

#include "standin/controllers/machine.h"
#include "standin/hardware/control.h"
#include "standin/host/calls.h"

namespace standin {

using HardwareQuery = HardwareReply(const Machine& machine, const HardwareCall& call);

HardwareQuery SystemIdQuery;  // its bytes are a u16
HardwareQuery TopologyQuery;
HardwareQuery SplitModeQuery;
HardwareQuery LockdownQuery;
HardwareQuery DriveFruQuery;
HardwareQuery UnsupportedQuery;
HardwareQuery MalformedQuery;

// The key server and the remote access controller, which change the machine.
using HardwareChange = HardwareReply(Machine& machine, const HardwareCall& call);

HardwareChange ProfileReadChange;
HardwareChange ProfileWriteChange;
HardwareChange ConnectionTestChange;
HardwareChange KeyRequestChange;
HardwareChange KeyExchangeStatusChange;
HardwareChange TokenWriteChange;

// Two upper-case hexadecimal digits a byte, as keys and logged bytes are written.
std::string Hex(const std::vector<u8>& bytes);

// For the call log of standin/host/calls.h.
LoggedCall LoggedHardwareCall(const HardwareCall& call, const HardwareReply& reply);

// Records the call, runs the query or change, applies the alterations and fits the reply to
// what its caller reads (FitReply of entries.h), then logs it with its reply.
HardwareReply AskHardware(HardwareQuery* query, const HardwareCall& call);
HardwareReply ChangeHardware(HardwareChange* change, const HardwareCall& call);

}  // namespace standin
