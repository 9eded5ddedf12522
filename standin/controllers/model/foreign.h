// Foreign configurations, and what importing them would make of a controller.
//
// A configuration lives on its drives: only those that are present, foreign and unlocked count.
#pragma once

#include <vector>

#include "standin/controllers/model/controller.h"

namespace standin {

using FoundConfigurations = std::vector<ForeignConfiguration>;

// In the order of their indexes, and at most MR_MAX_FOREIGN_CONFIGS. The foreign drives that belong
// to none of the controller's `foreignConfigurations` make a last one, which has only `states`.
FoundConfigurations FindForeignConfigurations(const Controller& controller);

bool HasLockedDrives(const Controller& controller, const ForeignConfiguration& foreign);

// The controller with these configurations behind its own, renumbered where numbers are taken. What
// stands in the way of an import shows as MR_LD_NOT_IMPORTABLE, MR_ARRAY_MISSING, MR_PD_INVALID and
// MR_PD_SEQUENCE_STALE.
Controller AfterImport(Controller controller, const FoundConfigurations& configurations);

}  // namespace standin
