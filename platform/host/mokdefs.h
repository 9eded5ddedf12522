// How the host calls a plug-in: one entry, a command code and two parameter blocks.
#pragma once

#include "platform/types.h"

enum class mokcmds : u32 {
#define COMMAND(name, code) name = (code),
#include "platform/host/commands.def"
#undef COMMAND
};

// Each command gives the slots its own meaning. As a rule `param0` is the object acted on and
// `param8` the command's own property set, which comes back in the completion.
struct _mokmulti {
    void* param0;
    void* param1;
    void* param2;
    void* param3;
    void* param4;
    void* param5;
    void* param6;
    void* param7;
    void* param8;
};
ASSERT_SIZE(_mokmulti, 72);

// Despite their type, `in` and `out` are property sets or plain numbers for some commands.
using MokEntry = u32 (*)(u32 command, _mokmulti* in, _mokmulti* out);
