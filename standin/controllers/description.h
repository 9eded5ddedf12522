// Reads a machine from JSON. docs/machines.md describes the format.
//
// Every function throws JsonError, naming the place, for an unknown key, a value of the wrong type
// or range, and a reference to something that is not there.
#pragma once

#include <string>

#include "standin/controllers/machine.h"
#include "standin/json/reader.h"

namespace standin {

Machine ParseMachine(const JsonValue& description);
Machine ParseMachine(const nlohmann::json& description, const std::string& where);
Machine ParseMachineText(const std::string& text, const std::string& where = "machine");

// One drive for InsertDrive. It may name its "enclosure" by device id, or be "direct"; otherwise it
// goes into the controller's first enclosure, if there is one.
Drive ParseDrive(const JsonValue& description, const Controller& controller);

MR_EVT_DETAIL ParseEvent(const JsonValue& description);

}  // namespace standin
