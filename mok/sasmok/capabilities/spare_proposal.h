// The dedicated spares that are proposed along with a layout.
#pragma once

#include "sasmok/core/answers.h"

namespace sasmok {

// Fills `result->spares` with every stored disk of `controller` that could stand in for the disks
// of `result`. `params` is the request's parameter set, which says whether the layout is to be
// secured or to have protection information.
//
// A layout is worth having without a proposal, so any failure merely proposes nothing.
void getPredictiveHotspares(const SDOConfig* controller, const SDOConfig* params,
                            Result* result) noexcept;

}  // namespace sasmok
