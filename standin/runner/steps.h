// The kinds of step that a scenario is made of.
#pragma once

#include <functional>

#include "standin/json/reader.h"
#include "standin/rig/rig.h"
#include "standin/runner/report.h"

namespace standin {

// Throws JsonError for an unexpected status, and for an object that is not in the store.
using Step = std::function<void(Rig&, const Report&)>;

// What a step does to the drives is tried on `rehearsal`, so that one that cannot be done is
// refused now. The step's document must outlive the result.
Step ReadStep(const JsonValue& step, Machine& rehearsal);

}  // namespace standin
