// What the host passes when it asks for the layout of a new virtual disk or cache.
#pragma once

#include <optional>

#include "sasmok/core/slots.h"

namespace sasmok {

struct LayoutQuestion {
    SetList disks;                          // param0, and their count in param1
    const SDOConfig* parameters = nullptr;  // param2
    const SDOConfig* controller = nullptr;  // param3
};

// None when a slot is missing. A question without an array of disks offers none.
inline std::optional<LayoutQuestion> LayoutQuestionIn(const _mokmulti* inp) {
    const std::optional<SetList> disks = inp->param0 ? SetsIn(inp->param0, inp->param1) : SetList{};
    if (!disks || !inp->param2 || !inp->param3) return std::nullopt;
    return LayoutQuestion{*disks, SetIn(inp->param2), SetIn(inp->param3)};
}

}  // namespace sasmok
