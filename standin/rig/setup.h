// Puts every stand-in into its starting state. Only the rig itself uses it.
#pragma once

#include <string>
#include <vector>

#include "standin/rig/rig.h"

namespace standin {

void SetUpPlatform(const Machine& machine, const RigOptions& options, const std::string& folder);

// What the host knows of the machine, which it forgets together with the store.
void DescribeMachineToHost(const Machine& machine);

// Those of the libraries that the plug-in opens with dlopen which are in the process now.
std::vector<std::string> OpenLibraries();

}  // namespace standin
