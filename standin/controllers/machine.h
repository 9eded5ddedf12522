// A simulated server, as plain data.
#pragma once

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
};

struct Machine {
    Host host;
    Platform platform;
    std::vector<Controller> controllers;
};

// Null when there is none.
Controller* FindController(Machine& machine, u32 id);

// The first number and name ("sda", "sdb" and so on) that no logical drive of the machine has.
OsDevice NextOsDevice(const Machine& machine);

}  // namespace standin
