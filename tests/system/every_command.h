// A use of every operation command, each after the commands that it needs, on a server that has
// something for each of them. The whole-plug-in fault tests play it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "standin/rig/rig.h"

namespace standin {

// The entry's two arguments.
struct CommandArguments {
    Argument in;
    Argument out = Block{.param8 = nullptr};
};

// A command, built from the store as it is when the step runs, or something done to the drives.
struct SequenceStep {
    std::string label;
    std::optional<mokcmds> command;
    std::function<CommandArguments(const Rig&)> arguments;
    std::function<void(const Rig&)> action;
    bool setup = false;  // it only prepares for the steps after it, and is not tried on its own
};

// Steps played in order on a freshly started plug-in. Each scene starts afresh.
using Scene = std::vector<SequenceStep>;

struct StepPlace {
    std::size_t scene;
    std::size_t step;
};

// A RAID controller with a battery, free hard disks and SSDs, self-encrypting disks, a mirror in
// copyback, an NVMe disk and a locked foreign mirror, and a key server on the management
// controller.
Machine EveryCommandMachine();

// Between them they use every operation command.
const std::vector<Scene>& EveryCommandScenes();

// Every command of the scenes that is not a setup.
std::vector<StepPlace> CommandPlaces();
const SequenceStep& StepAt(StepPlace place);

// Loads the machine, starts the plug-in and its monitoring, and plays the scene up to the place.
// Stop_Monitoring and Terminate are left to the caller.
void StartAndPlayUpTo(Rig& rig, StepPlace place);

// The status of a command, or 0 for an action.
u32 Play(Rig& rig, const SequenceStep& step);

// Whether a request changes what a controller holds, rather than reads it.
bool IsChangingRequest(const RecordedRequest& request);

// Whether the request's target field names a disk or a virtual disk, rather than meaning nothing.
bool NamesATarget(const RecordedRequest& request);

}  // namespace standin
