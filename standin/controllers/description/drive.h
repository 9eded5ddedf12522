#pragma once

#include "standin/controllers/description/parts.h"

namespace standin {

// All but the drive's place: its device id must be set already.
void ReadDriveFacts(JsonObject& object, Drive& drive);

}  // namespace standin
