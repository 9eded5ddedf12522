// The ways in which a handler receives the entry's two arguments. Each adaptor turns a handler into
// a row of the command table, and fails a command that lacks the block it must go through.
#pragma once

#include "platform/host/codes.h"
#include "platform/host/mokdefs.h"
#include "platform/host/property_set.h"

namespace sasmok {

using CommandHandler = u32 (*)(_mokmulti* in, _mokmulti* out);

inline SDOConfig* AsSet(_mokmulti* argument) { return reinterpret_cast<SDOConfig*>(argument); }

// The usual way: `in` is a parameter block.
template <u32 (*handler)(_mokmulti* in)>
u32 WithBlock(_mokmulti* in, _mokmulti*) {
    return in ? handler(in) : SS_STATUS_FAILED;
}

// `in` is the controller's set, which the handler may be given as NULL.
template <u32 (*handler)(SDOConfig* object)>
u32 WithSet(_mokmulti* in, _mokmulti*) {
    return handler(AsSet(in));
}

// `in` is the disk's or the controller's set, and `out` a parameter block.
template <u32 (*handler)(SDOConfig* object, _mokmulti* out)>
u32 WithSetAndBlock(_mokmulti* in, _mokmulti* out) {
    return out ? handler(AsSet(in), out) : SS_STATUS_FAILED;
}

// `in` is the controller's set, and `out` the virtual disk's; the handler answers a missing one.
template <u32 (*handler)(SDOConfig* controller, SDOConfig* virtualDisk)>
u32 WithTwoSets(_mokmulti* in, _mokmulti* out) {
    return handler(AsSet(in), AsSet(out));
}

// As WithSetAndBlock, for a handler that answers a missing block with its own status.
template <u32 (*handler)(SDOConfig* object, _mokmulti* out)>
u32 WithSetAndAnyBlock(_mokmulti* in, _mokmulti* out) {
    return handler(AsSet(in), out);
}

// `in` is the virtual disk's set, which the handler expects in the first slot of `out`.
template <u32 (*handler)(_mokmulti* block)>
u32 WithSetMovedIntoBlock(_mokmulti* in, _mokmulti* out) {
    if (!out) return SS_STATUS_FAILED;
    out->param0 = in;
    return handler(out);
}

// `in` is the controller's set, and the first slot of `out` points to where the answer goes. The
// handler answers a missing set or answer with its own status.
template <u32 (*handler)(SDOConfig* controller, _mokmulti* out, u32* answer)>
u32 WithSetAndAnswer(_mokmulti* in, _mokmulti* out) {
    return handler(AsSet(in), out, out ? static_cast<u32*>(out->param0) : nullptr);
}

}  // namespace sasmok
