#include "tests/controller/posted.h"
#include "tests/support/plugin_test.h"

namespace standin {
namespace {

using enum mokcmds;
using testing::Contains;
using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;
using testing::SizeIs;

class ControllerCommands : public PluginTest {
  protected:
    void Start(const std::string& machine) {
        Boot(machine);
        EXPECT_EQ(rig.StartMonitoring(), 0u);
        rig.Forget();
    }

    void ExpectOutcome(u32 alert, u32 status) { standin::ExpectOutcome(rig, alert, status); }

    // Without the span children of a spanned one.
    std::vector<Set> VirtualDisks(u32 number) {
        std::vector<Set> disks = rig.Objects(SS_OBJ_VIRTUAL_DISK, rig.Controller(number));
        std::erase_if(disks, [](const Set& disk) {
            return disk.Has(SSPROP_PARENT_LOGICAL_DRIVE_NUMBER_U32);
        });
        return disks;
    }
};

// ---- Reset of the configuration

// Controller 0 has a virtual disk of its own, which a reset that fell back on it would wipe.
constexpr char kTwoConfigured[] = R"({"controllers": [
    {"drives": [{"count": 2}], "virtualDisks": [{"level": "RAID1", "drives": 2}]},
    {"drives": [{"count": 6}, {"state": "spare"}],
     "virtualDisks": [{"level": "RAID10", "drives": 4, "name": "tens"},
                      {"level": "RAID1", "drives": 2, "name": "pair"}]}]})";

class ConfigurationReset : public ControllerCommands {
  protected:
    ConfigurationReset() { Start(kTwoConfigured); }

    u32 Reset(const Set& controller) {
        return rig.Send(Reset_Config, {.param0 = controller, .param8 = CommandSet()});
    }
};

TEST_F(ConfigurationReset, EveryVirtualDiskGoesAndTheMirrorSetsAreForgotten) {
    std::vector<Set> disks = rig.Objects(SS_OBJ_ARRAY_DISK, rig.Controller(1));
    ASSERT_THAT(disks, Contains(testing::Truly(
                           [](const Set& disk) { return disk.Has(SSPROP_RAID10_MIRRORID_U32); })));

    EXPECT_EQ(Reset(rig.Controller(1)), 0u);
    ExpectOutcome(0x86D, 0);
    // Each drive's locate is stopped with its current sequence number before the clear.
    const auto stops = rig.Requests(SL_STOP_LOCATE_LD);
    ASSERT_THAT(stops, SizeIs(2));
    for (const RecordedRequest& stop : stops) {
        EXPECT_EQ(stop.ctrlId, rig.controller(1).id());
        EXPECT_NE(stop.record.ldRef.seqNum, 0u);
    }
    EXPECT_THAT(rig.Requests(SL_CLEAR_CONFIG),
                ElementsAre(testing::Field(&RecordedRequest::ctrlId, rig.controller(1).id())));
    EXPECT_THAT(rig.controller(1).Model().configuration.logicalDrives, IsEmpty());

    EXPECT_THAT(rig.Objects(SS_OBJ_VIRTUAL_DISK, rig.Controller(1)), IsEmpty());  // spans too
    disks = rig.Objects(SS_OBJ_ARRAY_DISK, rig.Controller(1));
    EXPECT_THAT(disks, SizeIs(7));
    for (const Set& disk : disks) EXPECT_FALSE(disk.Has(SSPROP_RAID10_MIRRORID_U32));
    EXPECT_THAT(VirtualDisks(0), SizeIs(1));
}

TEST_F(ConfigurationReset, ARefusedClearLeavesEveryVirtualDisk) {
    rig.controller(1).Refuse(SL_CLEAR_CONFIG, MFI_STAT_PINNED_CACHE_PRESENT);
    rig.controller(1).Refuse(SL_STOP_LOCATE_LD, MFI_STAT_INVALID_SEQUENCE_NUMBER);
    EXPECT_EQ(Reset(rig.Controller(1)), 2050u);
    ExpectOutcome(3058, 2050);
    EXPECT_TRUE(rig.Logged("sasResetConfig: Unblink command returned error rc=4"));
    EXPECT_THAT(VirtualDisks(1), SizeIs(2));
    EXPECT_THAT(rig.controller(1).Model().configuration.logicalDrives, SizeIs(2));
}

TEST_F(ConfigurationReset, AControllerSetWithoutItsIdClearsNothing) {
    EXPECT_EQ(Reset(rig.Controller(1).Without({SSPROP_CONTROLLERNUM_U32})), 2050u);
    ExpectOutcome(3058, 2050);
    EXPECT_THAT(rig.Requests(), IsEmpty());
    EXPECT_THAT(VirtualDisks(0), SizeIs(1));
    EXPECT_THAT(VirtualDisks(1), SizeIs(2));
}

TEST_F(ConfigurationReset, AControllerWithoutVirtualDisksIsClearedAllTheSame) {
    EXPECT_EQ(Reset(rig.Controller(1)), 0u);
    rig.Forget();
    EXPECT_EQ(Reset(rig.Controller(1)), 0u);
    ExpectOutcome(0x86D, 0);
    EXPECT_THAT(rig.Requests(SL_STOP_LOCATE_LD), IsEmpty());
    EXPECT_THAT(rig.Requests(SL_CLEAR_CONFIG), SizeIs(1));
}

// ---- Pinned cache

// The second controller also holds disks that another controller configured.
constexpr char kPinned[] = R"({"controllers": [
    {"drives": [{"count": 2}],
     "virtualDisks": [{"level": "RAID1", "drives": 2, "isCachePinned": 1}]},
    {"enclosures": [{"drives": [{"count": 4}]}],
     "virtualDisks": [{"level": "RAID1", "slots": [0, 1], "isCachePinned": 1}],
     "foreign": [{"virtualDisks": [{"level": "RAID1", "slots": [2, 3]}]}]}]})";

class PinnedCache : public ControllerCommands {
  protected:
    PinnedCache() { Start(kPinned); }

    u32 Discard(u32 number, std::optional<u32> force) {
        Set request;
        if (force) request = Set{{SSPROP_DISCARD_CACHE_FORCE_U32, *force}};
        return rig.Send(
            DiscardPinnedCache,
            {.param0 = rig.Controller(number), .param1 = request, .param8 = CommandSet()});
    }

    bool Pinned(u32 index) const {
        return rig.controller(index)
            .Model()
            .configuration.logicalDrives.at(0)
            .config.params.isCachePinned;
    }
};

TEST_F(PinnedCache, TheCacheOfEveryDriveIsDiscarded) {
    EXPECT_EQ(Discard(1, 1), 0u);
    ExpectOutcome(0x8D1, 0);
    const auto sent = rig.Requests(MR_DCMD_LD_DISCARD_PINNED);
    ASSERT_THAT(sent, SizeIs(1));
    EXPECT_EQ(sent[0].ctrlId, rig.controller(1).id());
    EXPECT_EQ(sent[0].mailbox.halves[0], 0x01FF);
    EXPECT_FALSE(Pinned(1));
    EXPECT_TRUE(Pinned(0));
}

TEST_F(PinnedCache, ForceTwoKeepsTheCacheForAForeignConfiguration) {
    EXPECT_EQ(Discard(1, 2), 2289u);
    ExpectOutcome(0x916, 2289);
    EXPECT_THAT(rig.Requests(MR_DCMD_LD_DISCARD_PINNED), IsEmpty());
    EXPECT_TRUE(Pinned(1));

    // Without a foreign configuration, force two discards like any other value.
    rig.Forget();
    EXPECT_EQ(Discard(0, 2), 0u);
    ExpectOutcome(0x8D1, 0);
    EXPECT_FALSE(Pinned(0));
}

TEST_F(PinnedCache, AFailedDiscardEndsTheCommand) {
    rig.controller(1).Refuse(MR_DCMD_LD_DISCARD_PINNED, MFI_STAT_WRONG_STATE);
    EXPECT_EQ(Discard(1, 0), 2050u);
    ExpectOutcome(3058, 2050);
    EXPECT_TRUE(Pinned(1));
}

TEST_F(PinnedCache, WithoutControllerIdOrForceNothingIsSentOrPosted) {
    EXPECT_EQ(Discard(1, std::nullopt), 256u);
    EXPECT_EQ(rig.Send(DiscardPinnedCache,
                       {.param0 = rig.Controller(1).Without({SSPROP_CONTROLLERNUM_U32}),
                        .param1 = Set{{SSPROP_DISCARD_CACHE_FORCE_U32, 1}}}),
              256u);
    EXPECT_THAT(rig.Notifications(), IsEmpty());
    EXPECT_THAT(rig.Requests(), IsEmpty());
    EXPECT_TRUE(Pinned(1));
}

// ---- Drive-certification mode

constexpr char kEveryLibrary[] = R"({"controllers": [
    {}, {"library": "storelibir"}, {"library": "storelibir-2"}, {"library": "storelibir-3"},
    {"library": "storelibit"}]})";

class CertificationMode : public ControllerCommands {
  protected:
    CertificationMode() { Start(kEveryLibrary); }

    u32 SetMode(const Set& request) {
        return rig.Send(SetNonZarnCertifiedMode, {.param0 = request});
    }
    u32 SetMode(const std::string& value) {
        return SetMode(Set{{SSPROP_NONCERTIFIED_FLAG_STRING, value}});
    }
    std::optional<std::string> Stored() const {
        return rig.Setting("general", "NonZarnCertifiedFlag");
    }
};

TEST_F(CertificationMode, TheSettingIsStoredAndTheRaidControllersAreWalked) {
    EXPECT_EQ(SetMode("no"), 0u);
    EXPECT_EQ(Stored(), "no");
    for (const u32 index : {0u, 1u, 2u, 3u}) {
        EXPECT_THAT(
            rig.Requests(RequestMatch(SL_GET_CTRL_INFO).OnController(rig.controller(index).id())),
            Not(IsEmpty()))
            << index;
    }
    EXPECT_THAT(rig.Requests(RequestMatch(SL_GET_CTRL_INFO).OnController(rig.controller(4).id())),
                IsEmpty());

    rig.Forget();
    EXPECT_EQ(SetMode("yes"), 0u);
    EXPECT_EQ(Stored(), "yes");
}

TEST_F(CertificationMode, AValueThatCannotBeStoredWritesNothing) {
    rig.SetSetting("general", "NonZarnCertifiedFlag", "yes");
    for (const Set& refused : {Set{}, Set{{SSPROP_NONCERTIFIED_FLAG_STRING, std::string("no\nx")}},
                               Set{{SSPROP_NONCERTIFIED_FLAG_STRING, std::string("maybe")}},
                               Set{{SSPROP_NONCERTIFIED_FLAG_STRING, std::string("n\x1bo")}},
                               Set{{SSPROP_NONCERTIFIED_FLAG_STRING, std::string()}},
                               Set{{SSPROP_NONCERTIFIED_FLAG_STRING, 0u}}}) {
        EXPECT_EQ(SetMode(refused), 2050u);
        EXPECT_EQ(Stored(), "yes");
    }
    EXPECT_EQ(rig.Send(SetNonZarnCertifiedMode, {.param0 = nullptr}), 2050u);
    EXPECT_THAT(rig.Requests(), IsEmpty());
}

TEST_F(CertificationMode, AFailedWriteIsReturnedAndNothingIsWalked) {
    FailCall(HostCall::SettingsWrite);
    EXPECT_NE(SetMode("no"), 0u);
    EXPECT_THAT(rig.Requests(), IsEmpty());
}

}  // namespace
}  // namespace standin
