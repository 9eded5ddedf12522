// A controller command goes only to a controller that a library listed, and only by its set: given
// another object's set, or an id that no library listed, it sends nothing and fails as it does
// without an id.
#include "tests/controller/posted.h"
#include "tests/support/plugin_test.h"

namespace standin {
namespace {

using enum mokcmds;
using testing::Each;
using testing::IsEmpty;
using testing::Not;

// Ids that the top byte gives to a library that has not listed them, and the controller's own id
// under a top byte that names no library.
constexpr u32 kUnlisted[] = {0x100, 0xFFFFFFFF, 0x03000000};

constexpr char kMachine[] = R"({"controllers": [{
    "battery": {},
    "enclosures": [{"drives": [{"count": 4}, {"count": 2, "foreign": true}]}],
    "virtualDisks": [{"level": "RAID1", "slots": [0, 1]}],
    "foreign": [{"virtualDisks": [{"level": "RAID1", "slots": [4, 5]}]}]}]})";

// The object whose set a command takes.
enum class Takes { Controller, Battery, VirtualDisk };

struct Row {
    const char* label;
    Takes takes;
    u32 failure;
    std::function<u32(Rig&, const Set&)> send;
    bool needsId = true;  // else the set's id, when it has one, must agree with another's
};

u32 InBlock(Rig& rig, mokcmds command, const Set& object, const Argument& param1 = {},
            s64 subCommand = 0) {
    return rig.Send(command,
                    {.param0 = object, .param1 = param1, .param8 = CommandSet(subCommand)});
}

Row Simple(const char* label, s64 subCommand, u32 failure = 2050) {
    return {label, Takes::Controller, failure, [=](Rig& rig, const Set& controller) {
                return InBlock(rig, ControllerSimpleOperation, controller, {}, subCommand);
            }};
}

const Row kRows[] = {
    {"reset", Takes::Controller, 2050,
     [](Rig& rig, const Set& controller) { return InBlock(rig, Reset_Config, controller); }},
    Simple("alarm", SS_CMD_ENABLE_ALARM),
    Simple("patrol read", SS_CMD_START_PATROL_READ),
    Simple("patrol stop", SS_CMD_STOP_PATROL_READ),
    Simple("patrol mode", SS_CMD_SET_PATROL_READ_AUTO),
    Simple("personality", SS_CMD_SET_PERSONALITY_HBA),
    Simple("auto configuration", SS_CMD_SET_AUTO_CONFIG_RAID0),
    Simple("configure once", SS_CMD_AUTO_CONFIGURE_RAID0),
    Simple("log export", SS_CMD_EXPORT_CONTROLLER_LOG),
    Simple("import", SS_CMD_IMPORT_FOREIGN_CONFIG, 2239),
    Simple("foreign removal", SS_CMD_REMOVE_FOREIGN_CONFIG),
    {"rates", Takes::Controller, 2050,
     [](Rig& rig, const Set& controller) {
         return InBlock(rig, SetControllerRate, controller, Set{{SSPROP_REBUILD_RATE_U32, 40}});
     }},
    {"properties", Takes::Controller, 2050,
     [](Rig& rig, const Set& controller) {
         return InBlock(rig, SetChangeControllerProperties, controller,
                        Set{{SSPROP_BGI_RATE_U32, 11}});
     }},
    {"pinned cache", Takes::Controller, 256,
     [](Rig& rig, const Set& controller) {
         return InBlock(rig, DiscardPinnedCache, controller,
                        Set{{SSPROP_DISCARD_CACHE_FORCE_U32, 1}});
     }},
    {"security", Takes::Controller, 256,
     [](Rig& rig, const Set& controller) {
         return InBlock(rig, SetChangeControllerSecurityProperties, controller,
                        Set{{SSPROP_CONTROLLER_SECURITY_REKEY_FLAG_U32, 1},
                            {SSPROP_SECURITY_KEY_ID_STRING, "local-1"},
                            {SSPROP_CONTROLLER_SECURITY_PASSPHRASE_STRING, "Local#Phrase1"}});
     }},
    {"escrow unlock", Takes::Controller, 256,
     [](Rig& rig, const Set& controller) {
         return InBlock(rig, SetUnlockForeignDrives, controller,
                        Set{{SSPROP_SECURITY_KEY_ID_STRING, "moved-1"},
                            {SSPROP_CONTROLLER_SECURITY_PASSPHRASE_STRING, "Escrow#Phrase1"}});
     }},
    {"suggested passphrase", Takes::Controller, 256,
     [](Rig& rig, const Set& controller) {
         return InBlock(rig, GetControllerSecurityParameters, controller,
                        Set{{SSPROP_CONTROLLER_SECURITY_REKEY_FLAG_U32, 0}});
     }},
    {"foreign preview", Takes::Controller, 2050,
     [](Rig& rig, const Set& controller) {
         return InBlock(rig, Get_Foreign_Config, controller, {}, SS_CMD_GET_FOREIGN_CONFIGS);
     }},
    {"boot drive", Takes::Controller, 0xFFFFFFFF,
     [](Rig& rig, const Set& controller) {
         return rig.Send(GetControllerBootVdID, controller, Block{.param0 = u32{0}});
     }},
    {"new boot drive", Takes::VirtualDisk, 0xFFFFFFFF,
     [](Rig& rig, const Set& drive) {
         return rig.Send(SetControllerBootVdID, rig.Controller(0), drive);
     }},
    {"new boot drive beside", Takes::Controller, 0xFFFFFFFF,
     [](Rig& rig, const Set& controller) {
         return rig.Send(SetControllerBootVdID, controller, rig.VirtualDisk(0, 0));
     },
     false},
    {"link speed", Takes::Controller, 0xFFFFFFFF,
     [](Rig& rig, const Set& controller) {
         return rig.Send(SetPCIGENlinkSpeed, controller.With({{SSPROP_PCIE_LINK_SPEED_U32, 2}}),
                         nullptr);
     }},
    {"continue on error", Takes::Controller, 0xFFFFFFFF,
     [](Rig& rig, const Set& controller) {
         return rig.Send(SetMRBiosContinueOnError, controller, Block{.param0 = u32{0}});
     }},
    {"learn mode", Takes::Battery, 2050,
     [](Rig& rig, const Set& battery) {
         return rig.Send(BatterySimpleOperation,
                         {.param0 = battery, .param1 = u32{SS_CMD_SET_LEARN_MODE_WARN}});
     }},
    {"learn delay", Takes::Battery, 2050,
     [](Rig& rig, const Set& battery) {
         return InBlock(rig, Delay_Learn, battery, Set{{SSPROP_LEARN_DELAY_HOURS_U32, 24}});
     }},
};

class ControllerTargets : public PluginTest {
  protected:
    ControllerTargets() {
        Boot(kMachine);
        EXPECT_EQ(rig.StartMonitoring(), 0u);
    }

    Set Taken(Takes takes) {
        switch (takes) {
            case Takes::Controller: return rig.Controller(0);
            case Takes::Battery: return rig.Battery(0);
            case Takes::VirtualDisk: return rig.VirtualDisk(0, 0);
        }
        return {};
    }

    // The stored objects of every kind but the one taken, each with the controller's id.
    std::vector<Set> OthersThan(Takes takes) {
        const Set controller = rig.Controller(0);
        std::vector<Set> others = {rig.Disk(0, 0), rig.Objects(SS_OBJ_ENCLOSURE, controller).at(0),
                                   rig.Objects(SS_OBJ_CHANNEL, controller).at(0)};
        if (takes != Takes::Controller) others.push_back(controller);
        if (takes != Takes::Battery) others.push_back(rig.Battery(0));
        if (takes != Takes::VirtualDisk) others.push_back(rig.VirtualDisk(0, 0));
        return others;
    }

    void ExpectRefused(const Row& row, const Set& object) {
        rig.Forget();
        EXPECT_EQ(row.send(rig, object), row.failure);
        EXPECT_THAT(rig.Requests(), IsEmpty());
        EXPECT_THAT(rig.Alerts(), IsEmpty());
        EXPECT_THAT(Completions(rig), Each(Not(Completion(0))));
    }
};

TEST_F(ControllerTargets, AnIdThatNoLibraryListedReachesNoLibrary) {
    for (const Row& row : kRows) {
        for (const u32 ctrlId : kUnlisted) {
            SCOPED_TRACE(std::string(row.label) + " on " + std::to_string(ctrlId));
            ExpectRefused(row, Taken(row.takes).With({{SSPROP_CONTROLLERNUM_U32, ctrlId}}));
        }
    }
}

TEST_F(ControllerTargets, TheSetOfAnotherObjectIsNoControllersSet) {
    for (const Row& row : kRows) {
        for (const Set& other : OthersThan(row.takes)) {
            SCOPED_TRACE(std::string(row.label) + " on a set of type " +
                         testing::PrintToString(other[SSPROP_OBJECT_TYPE_U32]));
            ExpectRefused(row, other);
        }
    }
}

// The statuses above are those of a set that names no controller at all.
TEST_F(ControllerTargets, ASetWithoutItsIdFailsInTheSameWay) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.label);
        if (!row.needsId) continue;
        ExpectRefused(row, Taken(row.takes).Without({SSPROP_CONTROLLERNUM_U32}));
    }
}

}  // namespace
}  // namespace standin
