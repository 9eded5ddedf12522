// The rig's side of the validation library.
#pragma once

#include <string>
#include <vector>

#include "platform/host/validation.h"
#include "standin/host/set_inspection.h"

namespace standin {

// No minimum revisions and no recorded operations.
void ResetValidation();

// Versions compare number by number ("2.10" is later than "2.9"); "" asks for nothing. Older
// firmware leaves SSPROP_REVISION_WARNING_A_STRING, an older driver the B string, each holding the
// minimum.
void SetMinimumRevisions(const std::string& firmware, const std::string& driver);

struct EnclosureOperation {
    u32 operation;
    SetPtr object;  // a copy
};

// The calls of ValEnclosureSimpleOperation that nobody has taken yet, oldest first.
std::vector<EnclosureOperation> TakeEnclosureOperations();

}  // namespace standin
