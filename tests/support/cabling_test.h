// The fixture for tests of connectors and enclosures, which need any model with any attributes.
#pragma once

#include <vector>

#include "tests/support/internals_test.h"

namespace standin {

// One simulated controller with id 0.
class CablingTest : public InternalsTest {
  protected:
    // Initialises the plug-in; the store stays empty until Discover.
    void Load(u32 model) {
        hardware.info.pci.subDevId = model;
        Initialize(Machine{.platform = platform, .controllers = {hardware}});
    }

    void Discover() {
        EXPECT_EQ(rig.Discover().status, 0U);
        controller = rig.Controller(0);
    }

    // In place of those two, for a test of one query: the store holds only this controller object.
    void Start(u32 model, u32 attributes, const Set& more = {}) {
        Initialize(Machine{.platform = platform, .controllers = {hardware}});
        const Set facts{{SSPROP_GLOBAL_CONTROLLERNUM_U32, 0},
                        {SSPROP_CONTROLLERNUM_U32, 0},
                        {SSPROP_CONTROLLER_MODEL_U32, model},
                        {SSPROP_ATTRIBUTES_MASK_U32, attributes}};
        controller = rig.Plant(SS_OBJ_CONTROLLER, facts.With(more));
    }

    void PlantEnclosure(u32 connector, u32 id, const Set& more) {
        const Set keys{{SSPROP_GLOBAL_CONTROLLERNUM_U32, 0},
                       {SSPROP_CHANNEL_U32, connector},
                       {SSPROP_ENCLOSUREID_U32, id}};
        rig.Plant(SS_OBJ_ENCLOSURE, keys.With(more), controller);
    }

    // External enclosures with the device ids 32, 33 and so on and the indexes 1, 2 and so on.
    void Cable(const std::vector<Wiring>& wirings) {
        hardware.enclosures.clear();
        for (const Wiring& wiring : wirings) {
            const u8 count = hardware.enclosures.size();
            hardware.enclosures.push_back({.deviceId = static_cast<u16>(32 + count),
                                           .index = static_cast<u8>(1 + count),
                                           .productId = "SHELF-A12",
                                           .wiring = wiring});
        }
    }

    // What the next Load or Start loads.
    Controller hardware;
    Platform platform;

    Set controller;
};

}  // namespace standin
