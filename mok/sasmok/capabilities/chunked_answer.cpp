#include "sasmok/capabilities/chunked_answer.h"

#include <utility>

namespace sasmok {
namespace {

constexpr u32 kMaxChunks = 8;
constexpr u32 kChunkSize = 3056;  // serialised bytes

}  // namespace

bool ChunkedAnswer::Add(OwnedSet result, Opening opening) {
    if (cutOff_) return true;
    if (IsChunkFull()) return false;
    Count(Append(std::move(result), opening));
    return true;
}

bool ChunkedAnswer::Add(OwnedSet parent, std::vector<OwnedSet> children) {
    if (cutOff_) return true;
    if (IsChunkFull()) return false;
    const u32 size = Append(std::move(parent), Opening::Once);
    for (OwnedSet& child : children) {
        if (!Add(std::move(child), Opening::Twice)) return false;
    }
    if (!cutOff_) Count(size);
    return true;
}

u32 ChunkedAnswer::Finish() { return PostAnswer(function_, NewAnswer(std::move(results_)), inp_); }

u32 ChunkedAnswer::Append(OwnedSet result, Opening opening) {
    const u32 size = SMSDOConfigGetBinarySize(result.get());
    openingSize_ = u64{size} * static_cast<u32>(opening);
    results_.push_back({.set = std::move(result)});
    return size;
}

// When the size is too much, it is the newest result that has to leave the chunk.
void ChunkedAnswer::Count(u32 size) {
    size_ += size;
    if (size_ <= kChunkSize || results_.size() == 1) return;
    if (chunks_ < kMaxChunks) {
        StartChunkWithNewest();
    } else if (overflow_ == Overflow::Dropped) {
        DebugPrint("SASMOK:%s: the answer has reached its greatest length", function_);
        results_.pop_back();
        cutOff_ = true;
    }
}

void ChunkedAnswer::StartChunkWithNewest() {
    std::vector<Result> complete = std::exchange(results_, {});
    results_.push_back(std::move(complete.back()));
    complete.pop_back();
    PostChunk(function_, NewAnswer(std::move(complete)), inp_);
    ++chunks_;
    size_ = openingSize_;
}

}  // namespace sasmok
