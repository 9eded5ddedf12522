// The fixture for tests of the device walks.
#pragma once

#include <string>
#include <vector>

#include "tests/discovery/outline.h"
#include "tests/support/internals_test.h"

namespace standin {

class WalkTest : public InternalsTest {
  protected:
    // A machine of one controller with these JSON members.
    static std::string One(const std::string& members) {
        return R"({"controllers": [{)" + members + "}]}";
    }

    // The same for a model with two connectors that reports plain port bitmaps, and whose
    // enclosures are counted from 0 on each connector.
    static std::string Plain(const std::string& members) {
        return One(R"("model": "0x1F0B", "flags": {"supportMoreThan8Phys": false,
                      "supportEnclEnumeration": false, "supportMultipath": false}, )" +
                   members);
    }

    std::vector<std::string> Enclosures() { return Places(rig, SS_OBJ_ENCLOSURE); }
    std::vector<std::string> Disks() { return Places(rig, SS_OBJ_ARRAY_DISK); }
    std::vector<std::string> Tapes() { return Places(rig, SS_OBJ_TAPE); }

    u32 ControllerBits(PropertyId mask, u32 bits) { return *rig.Controller(0).U32(mask) & bits; }
};

}  // namespace standin
