// What a command is given, as plain values. The rig turns them into the host's pointers.
//
//   Block{.param0 = std::vector{disk}, .param2 = 1, .param8 = CommandSet(SS_CMD_BLINK)}
#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "standin/rig/set.h"

namespace standin {

struct Block;

// One untyped pointer: a slot of a parameter block, or the entry's `in` or `out`.
struct Argument {
    using Bytes = std::vector<u8>;

    Argument() = default;
    Argument(std::nullptr_t) {}
    // The set's handle.
    Argument(Set set) : content(std::move(set)) {}
    // The same, and what the plug-in writes into it comes back: pass std::ref(set).
    Argument(std::reference_wrapper<Set> set) : content(set) {}
    // An array of handles.
    Argument(std::vector<Set> sets) : content(std::move(sets)) {}
    // A pointer to the number: a u64 when its type is that wide, else a u32.
    template <std::integral Number>
    Argument(Number number)
        : content(Encode(static_cast<u64>(number), sizeof(Number) == sizeof(u64))) {}
    // A terminated text.
    Argument(const char* text) : Argument(std::string(text)) {}
    Argument(const std::string& text);
    // The caller's own memory, for a number that the plug-in writes.
    Argument(void* pointer) : content(pointer) {}
    Argument(const Block& block);

    std::variant<void*, Set, std::reference_wrapper<Set>, std::vector<Set>, Bytes,
                 std::shared_ptr<const Block>>
        content;

  private:
    static Bytes Encode(u64 number, bool wide);
};

// A pointer to the set's handle.
inline Argument PointerTo(Set set) { return std::vector<Set>{std::move(set)}; }

// The host's own record of a command, which comes back in the completion.
inline constexpr u32 COMMAND_TAG = 0x7A6;
Set CommandSet();
Set CommandSet(s64 subCommand);

// A set in `param8` is the command set, which the plug-in may keep. The sets of the slots that
// TakesOver names become the plug-in's.
struct Block {
    Argument param0;
    Argument param1;
    Argument param2;
    Argument param3;
    Argument param4;
    Argument param5;
    Argument param6;
    Argument param7;
    Argument param8 = CommandSet();
};

using Slot = Argument Block::*;

// Whether the handler of `command` frees the set that `block` holds in `slot`, so that the host
// must not.
bool TakesOver(u32 command, const Block& block, Slot slot);

}  // namespace standin
