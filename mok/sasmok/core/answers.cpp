#include "sasmok/core/answers.h"

#include "sasmok/core/event_queue.h"

namespace sasmok {
namespace {

constexpr PropertyId kCommandIdentity[] = {SSPROP_COMMAND_U64, SSPROP_SUB_COMMAND_U64,
                                           SSPROP_COMMAND_TAG};

OwnedSet WithItsLists(Result& result) {
    SDOConfig* set = result.set.get();
    if (!result.disks.empty()) PutDiskList(set, SSPROP_DISK_LIST, result.disks);
    if (!result.spares.empty()) PutDiskList(set, SSPROP_DEDICATED_HOTSPARE_LIST, result.spares);
    return std::move(result.set);
}

bool Submit(const char* function, u32 status, SDOConfig* answer, SDOConfig* command,
            u32 method = SS_EVENT_COMMAND_RESULT) {
    if (AenMethodSubmit(method, status, answer, command) == 0) return true;
    DebugPrint("SASMOK:%s: AEN Method submit failure", function);
    return false;
}

}  // namespace

std::vector<OwnedSet> Clones(SetList sets) {
    std::vector<OwnedSet> clones;
    clones.reserve(sets.size());
    for (const SDOConfig* set : sets) clones.push_back(Clone(set));
    return clones;
}

OwnedAnswer NewAnswer(std::vector<Result> results) {
    std::vector<OwnedSet> sets;
    sets.reserve(results.size());
    for (Result& result : results) sets.push_back(WithItsLists(result));

    OwnedAnswer answer(NewSet().release());
    PutSets(answer.get(), SSPROP_RESULT_LIST_SDO, std::move(sets));
    for (Result& result : results) {
        for (OwnedSet& disk : result.disks) HandedOver(disk);
        for (OwnedSet& spare : result.spares) HandedOver(spare);
    }
    return answer;
}

u32 PostAnswer(const char* function, OwnedAnswer answer, _mokmulti* inp) {
    if (!Submit(function, SS_STATUS_SUCCESS, answer.get(), CommandSetOf(inp))) {
        answer.reset();  // which may leave room for the completion
        return PostWithoutAnswer(function, SS_STATUS_NO_MEMORY, inp);
    }
    HandedOver(answer);
    return SS_STATUS_SUCCESS;
}

u32 PostWithoutAnswer(const char* function, u32 status, _mokmulti* inp) {
    return Submit(function, status, nullptr, CommandSetOf(inp)) ? status : SS_STATUS_ERROR;
}

void PostChunk(const char* function, OwnedAnswer chunk, _mokmulti* inp) {
    OwnedSet command = Clone(CommandSetOf(inp));
    if (!Submit(function, SS_STATUS_SUCCESS, chunk.get(), command.get(),
                SS_EVENT_COMMAND_BUFFER_RECEIVED)) {
        throw std::bad_alloc();
    }
    HandedOver(chunk);
    HandedOver(command);
}

u32 PostNoLayout(const char* function, _mokmulti* inp) {
    SDOConfig* command = CommandSetOf(inp);
    if (!command) return PostWithoutAnswer(function, SS_STATUS_SUCCESS, inp);

    OwnedSet identity = NewSet();
    for (const PropertyId id : kCommandIdentity) Copy(command, identity.get(), id);

    // Until the answer is queued, the command set is the host's and must stay as it is.
    if (!Submit(function, SS_STATUS_SUCCESS, nullptr, identity.get())) {
        return PostWithoutAnswer(function, SS_STATUS_NO_MEMORY, inp);
    }
    inp->param8 = identity.release();
    SMSDOConfigFree(command);
    return SS_STATUS_SUCCESS;
}

}  // namespace sasmok
