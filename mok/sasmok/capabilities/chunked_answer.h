// A result list that is posted in chunks, so that each notification stays small.
#pragma once

#include <vector>

#include "sasmok/core/answers.h"

namespace sasmok {

// A chunk is posted as soon as it is complete. One that cannot be throws std::bad_alloc, so use
// this inside Answering.
class ChunkedAnswer {
  public:
    // What becomes of the results that do not fit into the last chunk there can be.
    enum class Overflow { Dropped, Kept };

    // How many times its size a result counts when it is the first of a later chunk.
    enum class Opening : u32 { Once = 1, Twice = 2 };

    static constexpr size_t MAX_ENTRIES = 256;

    ChunkedAnswer(const char* function, _mokmulti* inp, Overflow overflow)
        : function_(function), inp_(inp), overflow_(overflow) {}

    // False, and nothing is added, when the chunk has MAX_ENTRIES results already.
    [[nodiscard]] bool Add(OwnedSet result, Opening opening = Opening::Once);

    // The same for a result with its children, which follow it and are counted before it.
    [[nodiscard]] bool Add(OwnedSet parent, std::vector<OwnedSet> children);

    bool IsChunkFull() const { return results_.size() >= MAX_ENTRIES; }

    // A result has been dropped, and so will all further ones be.
    bool IsCutOff() const { return cutOff_; }

    // Posts the last chunk, be it empty, as PostAnswer does.
    u32 Finish();

  private:
    u32 Append(OwnedSet result, Opening opening);
    void Count(u32 size);
    void StartChunkWithNewest();

    const char* function_;
    _mokmulti* inp_;
    Overflow overflow_;
    std::vector<Result> results_;
    u32 chunks_ = 1;
    u64 size_ = 0;
    u64 openingSize_ = 0;  // of the newest result
    bool cutOff_ = false;
};

}  // namespace sasmok
