// A buffer for a passphrase, key or key id, wiped when it goes out of scope.
#pragma once

#include <string.h>

#include <cstddef>

namespace sasmok {

template <size_t N>
struct Secret {
    Secret() = default;
    ~Secret() { explicit_bzero(text, N); }
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;

    char text[N] = {};
};

}  // namespace sasmok
