// The kinds of step that a scenario is made of.
#pragma once

#include <functional>

#include "standin/json/reader.h"
#include "standin/rig/rig.h"
#include "standin/runner/report.h"

namespace standin {

// What the steps are played on.
struct Stage {
    Rig& rig;
    std::vector<Set> offered;      // the results of the last command, from all its chunks
    bool requestContents = false;  // every request is shown with its records
};

// Throws JsonError for an unexpected status, and for an object that is not stored or not offered.
using Step = std::function<void(Stage&, const Report&)>;

// What a step does to the drives is tried on `rehearsal`, so that one that cannot be done is
// refused now. The step's document must outlive the result.
Step ReadStep(const JsonValue& step, Machine& rehearsal);

}  // namespace standin
