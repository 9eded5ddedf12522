// A simulated server, as plain data.
#pragma once

#include <array>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "standin/controllers/model/controller.h"
#include "standin/hardware/platform.h"

namespace standin {

// What the rig tells the stand-in host.
struct Host {
    bool teb = false;
    bool esx = false;
    std::string minimumFirmware;  // "" asks for nothing
    std::string minimumDriver;
    std::map<std::string, std::string> settingsFiles;  // written to its settings folder, by name
};

struct Machine {
    Host host;
    Platform platform;
    std::vector<Controller> controllers;
    // By library: the ids that its event registrations get, in turn, before the usual ones.
    std::array<std::deque<u32>, SL_LIBRARIES.size()> registrationIds;
};

// Null when there is none.
Controller* FindController(Machine& machine, u32 id);

// The first number and name ("sda", "sdb" and so on) that no logical drive of the machine has.
OsDevice NextOsDevice(const Machine& machine);

}  // namespace standin
