// What the firmware says of a drive, for the commands that must agree with it.
#pragma once

#include "standin/controllers/model/controller.h"

namespace standin {

MR_PD_ALLOWED_OPS AllowedOperationsOf(const Controller& controller, const Drive& drive);

}  // namespace standin
