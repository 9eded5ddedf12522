// Owners of memory that comes from the host's allocator.
#pragma once

#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <utility>

#include "platform/host/support.h"

namespace sasmok {

// A deleter that calls one of the host's release functions.
template <auto release>
struct ReleaseWith {
    void operator()(auto* handle) const { release(handle); }
};

struct HostDelete {
    template <class T>
    void operator()(T* object) const {
        object->~T();
        SMFreeMem(object);
    }
};

template <class T>
using HostPtr = std::unique_ptr<T, HostDelete>;

// Empty when memory runs out.
template <class T, class... Fields>
HostPtr<T> HostNew(Fields&&... fields) {
    void* memory = SMAllocMem(sizeof(T));
    if (!memory) return nullptr;
    return HostPtr<T>(new (memory) T{std::forward<Fields>(fields)...});
}

// Call once a receiver has taken over what `owner` held.
void HandedOver(auto& owner) { static_cast<void>(owner.release()); }

// Bytes whose number is known only at run time.
class HostBuffer {
  public:
    HostBuffer() = default;

    // Zeroed; empty when memory runs out.
    static HostBuffer Allocate(size_t size) {
        if (size > std::numeric_limits<u32>::max()) return {};
        void* memory = SMAllocMem(static_cast<u32>(size));
        if (memory) std::memset(memory, 0, size);
        return Adopt(memory, size);
    }

    static HostBuffer Adopt(void* memory, size_t size) {
        HostBuffer buffer;
        buffer.data_.reset(static_cast<u8*>(memory));
        buffer.size_ = size;
        return buffer;
    }

    explicit operator bool() const { return data_ != nullptr; }
    std::span<u8> bytes() const { return {data_.get(), data_ ? size_ : 0}; }
    [[nodiscard]] void* release() { return data_.release(); }

  private:
    std::unique_ptr<u8, ReleaseWith<SMFreeMem>> data_;
    size_t size_ = 0;
};

}  // namespace sasmok
