// What the firmware does of itself once a disk was lost or came, and the events of a change.
#pragma once

#include <functional>

#include "standin/controllers/events/changes.h"

namespace standin {

// A lost member (missing or failed) of an array whose logical drives still hold their data is
// rebuilt onto a free disk that was inserted in its place, or else onto a hot spare: first one
// dedicated to the array, then a global one, the first that is large enough. A failed member
// that is replaced leaves the array as unconfigured bad.
void ReplaceLostMembers(Controller& controller);

// Makes the change, logs its events, and when it logged any, the replacements that follow with
// theirs.
void Journaled(Controller& controller, const Change& change, const std::function<void()>& act);

}  // namespace standin
