// How a capability query answers: one SS_EVENT_COMMAND_RESULT, whose payload lists the results.
#pragma once

#include <vector>

#include "sasmok/core/listed_disks.h"
#include "sasmok/core/log.h"
#include "sasmok/core/slots.h"

namespace sasmok {

// One thing that is possible. An empty list is left out of the answer.
struct Result {
    OwnedSet set = NewSet();
    std::vector<OwnedSet> disks;   // SSPROP_DISK_LIST
    std::vector<OwnedSet> spares;  // SSPROP_DEDICATED_HOTSPARE_LIST
};

std::vector<OwnedSet> Clones(SetList sets);

OwnedAnswer NewAnswer(std::vector<Result> results);

// Each of these ends the query and returns the status that it posted. A query changes nothing, so
// one whose answer could not be queued has failed: that is SS_STATUS_NO_MEMORY. When not even that
// can be posted, no completion will come and the command set stays the host's: SS_STATUS_ERROR.
u32 PostAnswer(const char* function, OwnedAnswer answer, _mokmulti* inp);
u32 PostWithoutAnswer(const char* function, u32 status, _mokmulti* inp);

// Posts one part of a long answer ahead of the last, with a clone of the command set. Throws
// std::bad_alloc when it cannot, so that an answer with a hole does not end as a success.
void PostChunk(const char* function, OwnedAnswer chunk, _mokmulti* inp);

// No layout is possible. The command set is replaced by one that only identifies the command.
u32 PostNoLayout(const char* function, _mokmulti* inp);

// Runs a query whose last act is to post its answer, and answers for it when memory runs out.
u32 Answering(const char* function, _mokmulti* inp, auto&& query) {
    u32 status = SS_STATUS_SUCCESS;
    const u32 thrown = Contained(function, [&] { status = query(); });
    return thrown == SS_STATUS_SUCCESS ? status : PostWithoutAnswer(function, thrown, inp);
}

}  // namespace sasmok
