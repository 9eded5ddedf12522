// What the host passes when it asks for the layout of a new virtual disk or cache.
#pragma once

#include <algorithm>
#include <optional>

#include "sasmok/core/property_sets.h"
#include "sasmok/core/slots.h"
#include "sasmok/core/targets.h"

namespace sasmok {

struct LayoutQuestion {
    SetList disks;                          // param0, and their count in param1
    const SDOConfig* parameters = nullptr;  // param2
    const SDOConfig* controller = nullptr;  // param3
};

// A disk of another controller would be laid out by this one's rules, and an object of another
// kind is no disk at all.
inline bool IsDiskOn(u32 ctrlId, const SDOConfig* disk) {
    return IsOfKind(disk, SS_OBJ_ARRAY_DISK) &&
           FindU32(disk, SSPROP_CONTROLLERNUM_U32).value_or(ctrlId) == ctrlId;
}

// None when a slot is missing, when the controller's set is of another kind or for a controller
// that no library listed, or when a disk is not one of its disks. A question without an array of
// disks offers none.
inline std::optional<LayoutQuestion> LayoutQuestionIn(const _mokmulti* inp) {
    const std::optional<SetList> disks = inp->param0 ? SetsIn(inp->param0, inp->param1) : SetList{};
    if (!disks || !inp->param2 || !inp->param3) return std::nullopt;
    const SDOConfig* controller = SetIn(inp->param3);
    const std::optional<u32> ctrlId = ControllerIdOf(controller);
    const auto onIt = [&](const SDOConfig* disk) { return IsDiskOn(*ctrlId, disk); };
    if (!ctrlId || !std::ranges::all_of(*disks, onIt)) return std::nullopt;
    return LayoutQuestion{*disks, SetIn(inp->param2), controller};
}

}  // namespace sasmok
