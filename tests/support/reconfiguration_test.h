// The fixture for the tests that ask how a virtual disk can be changed, and those that change it.
#pragma once

#include "tests/support/plugin_test.h"

namespace standin {

class ReconfigurationTest : public PluginTest {
  protected:
    // The drives are in one enclosure, so that their device ids count from 0.
    void BootWith(const std::string& drives, const std::string& virtualDisks,
                  const std::string& controllerKeys = R"("model": "0x1F47")") {
        ASSERT_EQ(Boot(R"({"controllers": [{)" + controllerKeys +
                       R"(, "enclosures": [{"deviceId": 200, "slots": 64, "drives": [)" + drives +
                       R"(]}], "virtualDisks": [)" + virtualDisks + "]}]}"),
                  0u);
        rig.Forget();
    }

    // Eight drives of 600 GB, of which virtual disk 0 takes the first.
    void BootLevel(const std::string& level, u32 members, const std::string& moreKeys = "") {
        BootWith(R"({"count": 8})", R"({"level": ")" + level + R"(", "drives": )" +
                                        std::to_string(members) + moreKeys + "}");
    }

    std::vector<Set> Disks(const std::vector<u32>& deviceIds, u32 controller = 0) const {
        std::vector<Set> disks;
        for (const u32 deviceId : deviceIds) disks.push_back(rig.Disk(controller, deviceId));
        return disks;
    }

    std::vector<Set> FirstDisks(u32 count) const {
        std::vector<Set> disks;
        for (u32 deviceId = 0; deviceId < count; ++deviceId) disks.push_back(rig.Disk(0, deviceId));
        return disks;
    }

    // The slots that the query and the command share, for virtual disk 0 unless one is given.
    Block BlockFor(const std::vector<Set>& requested, const Set& parameters) const {
        return BlockFor(requested, parameters, rig.VirtualDisk(0, 0));
    }

    Block BlockFor(const std::vector<Set>& requested, const Set& parameters,
                   const Set& drive) const {
        const std::vector<Set> listed = rig.Objects(SS_OBJ_ARRAY_DISK, drive);
        return {drive, listed, u32(listed.size()), requested, u32(requested.size()), parameters};
    }

    static Block With(Block block, Argument Block::*slot, Argument value) {
        block.*slot = std::move(value);
        return block;
    }
};

}  // namespace standin
