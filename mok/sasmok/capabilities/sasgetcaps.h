// The capability queries, with which the host asks what is possible before it changes anything.
//
// They run on the host's calling thread and take no lock unless they say so. For how they answer,
// see core/answers.h.
#pragma once

#include "platform/host/mokdefs.h"

namespace sasmok {

// Five host commands share this handler, and the sub-command alone chooses the query.
u32 sasGetcaps(_mokmulti* inp);

}  // namespace sasmok
