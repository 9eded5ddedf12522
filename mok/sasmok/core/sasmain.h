// The plug-in's one export.
#pragma once

#include "platform/host/mokdefs.h"

// The host calls it for every command, from any of its threads and several at once.
extern "C" [[gnu::visibility("default")]] u32 libqmb_sm_sasmok_entry(u32 command, _mokmulti* in,
                                                                     _mokmulti* out);
