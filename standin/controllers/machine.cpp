#include "standin/controllers/machine.h"

#include <bitset>

#include "standin/controllers/model/find.h"

namespace standin {
namespace {

constexpr u32 kOsDeviceNumbers = 256;
constexpr u32 kLetters = 26;

std::string OsDeviceName(u32 number) {
    std::string name = "sd";
    if (number >= kLetters) name += static_cast<char>('a' + number / kLetters - 1);
    return name + static_cast<char>('a' + number % kLetters);
}

}  // namespace

Controller* FindController(Machine& machine, u32 id) {
    return FindBy(machine.controllers, &Controller::id, id);
}

OsDevice NextOsDevice(const Machine& machine) {
    std::bitset<kOsDeviceNumbers> taken;
    for (const Controller& controller : machine.controllers) {
        for (const LogicalDrive& drive : controller.configuration.logicalDrives) {
            if (drive.osDevice) taken.set(drive.osDevice->number);
        }
    }
    u8 number = 0;
    while (number + 1U < kOsDeviceNumbers && taken[number]) ++number;
    return {.number = number, .name = OsDeviceName(number)};
}

}  // namespace standin
