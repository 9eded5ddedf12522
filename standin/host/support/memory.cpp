#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/host/support.h"
#include "standin/host/support/internal.h"

using namespace standin;

namespace {

// Whoever takes new memory for zeroed reads this instead.
constexpr int kUninitialised = 0xA5;

void* NewBlock(u32 size) {
    void* block = std::malloc(size);
    if (!block) return nullptr;
    CountCreated(Resource::MemoryBlock);
    return std::memset(block, kUninitialised, size);
}

}  // namespace

void* SMAllocMem(u32 size) { return Fails(HostCall::AllocMem) ? nullptr : NewBlock(size); }

// The block always moves, which shows up any pointer kept into the old one.
void* SMReAllocMem(void* memory, u32 size) {
    if (Fails(HostCall::ReAllocMem)) return nullptr;
    void* block = NewBlock(size);
    if (!block || !memory) return block;
    std::memcpy(block, memory, std::min<size_t>(size, malloc_usable_size(memory)));
    SMFreeMem(memory);
    return block;
}

void SMFreeMem(void* memory) {
    if (!memory) return;
    CountReleased(Resource::MemoryBlock);
    std::free(memory);
}
