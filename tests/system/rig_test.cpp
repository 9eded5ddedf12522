#include <functional>
#include <stdexcept>

#include "sasmok/core/common_requests.h"
#include "tests/support/internals_test.h"

namespace standin {
namespace {

using testing::ElementsAre;
using testing::Not;

// Stands where the plug-in would, so that a test decides what is done with the arguments.
std::function<void(_mokmulti& in)> handler;

u32 FakeEntry(u32, _mokmulti* in, _mokmulti*) {
    if (in) handler(*in);
    return SS_STATUS_SUCCESS;
}

class RigTest : public PluginTest {
  protected:
    RigTest() : PluginTest(FakeEntry) {}
};

SDOConfig* AsSet(void* slot) { return static_cast<SDOConfig*>(slot); }

void Nest(SDOConfig* parent, PropertyId id, SDOConfig* child) {
    SMSDOConfigAddData(parent, id, SDO_TYPE_SDO, &child, sizeof child, 1);
}

TEST_F(RigTest, SetsTakeTheirTypesFromTheNamesAndSurviveTheHost) {
    const Set set{{SSPROP_SLOT_U32, -1},
                  {SSPROP_SIZE_U64, 5},
                  {SSPROP_BOOT_VD_U16, 7},
                  {SSPROP_NAME_STRING, "abc"},
                  {SSPROP_NEXUS_LIST_U32, CHANNEL_KEYS},
                  {SSPROP_PARTITION_LIST_SDO, std::vector{Set{{SSPROP_OFFSET_U64, 9}}}}};
    const Set read = HostSet(set).Read();
    EXPECT_EQ(read, set);
    EXPECT_EQ(read.U32(SSPROP_SLOT_U32), 0xFFFFFFFF);
    EXPECT_EQ(read[SSPROP_SLOT_U32], -1);
    EXPECT_EQ(read.Size(SSPROP_SIZE_U64), 8u);
    EXPECT_EQ(read.Type(SSPROP_BOOT_VD_U16), 0x7);
    EXPECT_EQ(read.Size(SSPROP_NAME_STRING), 4u);
    EXPECT_THAT(read.Numbers(SSPROP_NEXUS_LIST_U32), ElementsAre(0x6018, 0x6009));
    EXPECT_THROW((Set{{SSPROP_BOOT_VD_U16, 0x10000}}), std::out_of_range);
}

TEST_F(RigTest, MatchersTellAbsentFromZeroAndNoObjectFromABareOne) {
    const Set set{{SSPROP_SLOT_U32, 0}};
    EXPECT_THAT(set, HasProperties({{SSPROP_SLOT_U32, 0}}));
    EXPECT_THAT(set, Not(HasProperties({{SSPROP_SLOT_U32, 1}})));
    EXPECT_THAT(set, Not(HasProperties({{SSPROP_CHANNEL_U32, 0}})));
    EXPECT_THAT(set, Lacks({SSPROP_CHANNEL_U32}));
    EXPECT_THAT(set, Not(Lacks({SSPROP_CHANNEL_U32, SSPROP_SLOT_U32})));
    EXPECT_THAT(rig.Disk(0, 0), Not(Lacks({SSPROP_CHANNEL_U32})));
}

TEST_F(RigTest, ABlockBecomesTheHostsPointers) {
    const Set first{{SSPROP_SLOT_U32, 1}};
    const Set second{{SSPROP_SLOT_U32, 2}};
    Set written;
    handler = [&](_mokmulti& in) {
        EXPECT_EQ(Set::Of(AsSet(in.param0)), first);
        EXPECT_EQ(Set::Of(static_cast<SDOConfig**>(in.param1)[1]), second);
        EXPECT_EQ(*static_cast<u32*>(in.param2), 2u);
        EXPECT_STREQ(static_cast<char*>(in.param3), "name");
        CopyProperty(AsSet(in.param0), AsSet(in.param4), SSPROP_SLOT_U32);
        EXPECT_EQ(in.param5, nullptr);
        EXPECT_EQ(Set::Of(AsSet(in.param8)), CommandSet());
    };
    rig.Send(mokcmds::Rename_VD, {.param0 = first,
                                  .param1 = std::vector{first, second},
                                  .param2 = 2,
                                  .param3 = "name",
                                  .param4 = std::ref(written)});
    EXPECT_EQ(written, first);
    EXPECT_EQ(rig.UnreturnedCommandSets(), 1u);
}

TEST_F(RigTest, AnAnswerIsReadAndFreedWithItsCommandSetAndItsDiskLists) {
    const Set disk{{SSPROP_SLOT_U32, 4}};
    handler = [&](_mokmulti& in) {
        SDOConfig* listed = HostSet(disk).release();
        HostSet result;
        SMSDOConfigAddData(result, SSPROP_DISK_LIST, SDO_TYPE_U32_ARRAY, &listed, sizeof listed, 1);
        HostSet payload;
        Nest(payload, SSPROP_RESULT_LIST_SDO, result.release());
        HostSet completion({{SSPROP_NOTIFICATION_TYPE_U32, 3071}, {SSPROP_COMMAND_STATUS_U32, 0}});
        Nest(completion, SSPROP_PAYLOAD_SDO, payload.release());
        Nest(completion, SSPROP_COMMAND_SDO, AsSet(in.param8));
        RalSendNotification(completion.release());
    };
    rig.Send(mokcmds::Get_VD_Configs, {.param8 = CommandSet(1)});
    EXPECT_EQ(rig.UnreturnedCommandSets(), 0u);
    ASSERT_THAT(rig.Notifications(), ElementsAre(Completion(0)));
    const Notification answer = rig.TakeNotifications().at(0);
    EXPECT_EQ(answer.command[SSPROP_SUB_COMMAND_U64], 1);
    EXPECT_THAT(answer.Results().at(0).Sets(SSPROP_DISK_LIST), ElementsAre(disk));
}

TEST_F(RigTest, LeftoversAreWhatThePluginKeptAndNotWhatTheStoreHolds) {
    rig.Plant(SS_OBJ_CONTROLLER, {{SSPROP_GLOBAL_CONTROLLERNUM_U32, 2}});
    EXPECT_TRUE(rig.Controller(2));
    EXPECT_FALSE(rig.Controller(0));
    const HostSet kept;
    EXPECT_EQ(rig.Leftovers(), "1 set");
}

using RigWithInternals = InternalsTest;

TEST_F(RigWithInternals, AControllerHandleReachesItsControllerAlone) {
    Initialize(R"({"controllers": [{"count": 2}]})");
    rig.Forget();
    rig.controller(1).Refuse(SL_CLEAR_EVENTS, MFI_STAT_WRONG_STATE);
    EXPECT_EQ(sasmok::ClearEventLog(rig.controller(0).id()), 0u);
    EXPECT_NE(sasmok::ClearEventLog(rig.controller(1).id()), 0u);
    EXPECT_THAT(rig.controller(1).Requests(), ElementsAre(Request(SL_CLEAR_EVENTS)));
}

}  // namespace
}  // namespace standin
