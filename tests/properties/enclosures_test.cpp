#include "sasmok/properties/enclosures.h"

#include "platform/host/controller_masks.h"
#include "sasmok/core/text.h"
#include "tests/support/cabling_test.h"

namespace standin {
namespace {

using testing::ElementsAre;

class EnclosureKinds : public CablingTest {
  protected:
    // A sled at position 4, behind a backplane in the list.
    void StartWithSled(u32 model) {
        hardware.info.adapterOperations2.supportExtEnclDrvCount = 1;
        hardware.enclosures = {
            {.deviceId = 31, .position = 3},
            {.deviceId = 32, .index = 2, .position = 4, .slots = 16, .sled = true}};
        Start(model, 0, {{SSPROP_CTRL_FAMILY_MASK_U32, FAMILY_EXT_ENCLOSURE_LIST}});
    }

    // The enclosure comes with id 9.
    Set Classify(u16 deviceId, u32 expectedStatus = 0) {
        const HostSet enclosure(Set{{SSPROP_CONTROLLERNUM_U32, 0},
                                    {SSPROP_DEVICEID_U32, deviceId},
                                    {SSPROP_ENCLOSUREID_U32, 9}});
        EXPECT_EQ(sasmok::GetEnclosureType(enclosure), expectedStatus);
        return Set::Of(enclosure).Without({SSPROP_CONTROLLERNUM_U32, SSPROP_DEVICEID_U32});
    }

    static Set Kind(u32 type, u32 attributes, u32 id) {
        return {{SSPROP_ENCLOSURE_TYPE_U32, type},
                {SSPROP_ATTRIBUTES_MASK_U32, attributes},
                {SSPROP_ENCLOSUREID_U32, id}};
    }
};

TEST_F(EnclosureKinds, TheProductIdDecides) {
    hardware.enclosures = {{.deviceId = 30, .productId = "shelf-c84 WIDEST"},
                           {.deviceId = 31, .productId = "SHELF-C8"},
                           {.deviceId = 32, .productId = ""}};
    Start(0x1F46, 0);
    EXPECT_EQ(Classify(30), Kind(7, 0, 9).With({{SSPROP_PRODUCT_ID_STRING, "SHELF-C84"}}));
    EXPECT_EQ(Classify(31), Kind(1, 0, 9));
    EXPECT_EQ(Classify(32, 0xFFFFFFFF), Kind(0, 0, 9));
    EXPECT_EQ(Classify(33, MFI_STAT_DEVICE_NOT_FOUND), Kind(1, 0, 9));

    bool isBackplane = false;
    EXPECT_EQ(sasmok::IsBackplaneEnclosureType(0, 33, &isBackplane), 2050U);
    EXPECT_FALSE(isBackplane);
}

TEST_F(EnclosureKinds, TheExtendedListNamesSledsAndPositions) {
    StartWithSled(0x1FD4);
    EXPECT_EQ(Classify(31), Kind(1, 1, 3));
    EXPECT_EQ(Classify(32), Kind(10, 1, 4).With({{SSPROP_SLOT_COUNT_U32, 16}}));

    StartWithSled(0x1F47);
    EXPECT_EQ(Classify(31), Kind(1, 1, 9));
}

TEST_F(EnclosureKinds, ASledIsStoredUnderItsPosition) {
    hardware.info.adapterOperations2.supportExtEnclDrvCount = 1;
    hardware.enclosures = {{.deviceId = 32, .position = 4, .slots = 16, .sled = true}};
    Load(0x1FD4);
    Discover();
    EXPECT_THAT(rig.Objects(SS_OBJ_ENCLOSURE), ElementsAre(HasProperties(Kind(10, 1, 4))));
}

TEST_F(EnclosureKinds, WithoutMemoryForTheListTheIdStays) {
    for (const u32 granted : {0, 1}) {
        StartWithSled(0x1FD4);
        FailCall(HostCall::AllocMem, 1, granted);
        EXPECT_EQ(Classify(32), Kind(1, 1, 9));
    }
}

TEST_F(EnclosureKinds, ABrokenExtendedListLeavesTheIdAlone) {
    const struct {
        u32 totalSize;
        u32 count;
        u32 firstEntrySize;
    } rows[] = {{64, 0, 24},         {0, 2, 24},          {63, 2, 24},
                {64, 0xFFFFFFFF, 0}, {64, 2, 0xFFFFFFF0}, {0xFFFFFFFF, 0xFFFFFFFF, 1}};
    for (const auto& row : rows) {
        StartWithSled(0x1FD4);
        AlterReply(SL_GET_ENCL_LIST, [row](Reply& reply) {
            reply.As<MR_ENCL_LIST_EXT>() = {row.totalSize, row.count};
            reply.As<MR_ENCL_INFO_EXT>(16).sizeOfThisEnclInfo = row.firstEntrySize;
        });
        EXPECT_EQ(Classify(32), Kind(1, 1, 9)) << &row - rows;
    }
}

TEST_F(EnclosureKinds, ASledIsNewUntilItIsStored) {
    const struct {
        u32 model;
        u32 lookupStatus;
        u32 position;
        bool isNew;
        u32 alert;
    } rows[] = {{0x1F47, 256, 5, false, 0},    {0x1FD4, 0, 5, false, 0},
                {0x1FD4, 256, 4, true, 0x804}, {0x1FD3, 0, 5, false, 0},
                {0x1FD3, 256, 4, false, 0},    {0x1FD3, 256, 5, true, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(&row - rows);
        Start(row.model, 0);
        PlantEnclosure(0, 4, {});
        u32 alert = 0;
        EXPECT_EQ(sasmok::isKestrinHotpluggged(0, &alert, row.lookupStatus, row.position),
                  row.isNew);
        EXPECT_EQ(alert, row.alert);
    }
}

class EnclosureOrder : public CablingTest {
  protected:
    // Three on connector 0, cabled in the order 34, 32, 33, and one on connector 1.
    EnclosureOrder() {
        Cable({{0}, {0}, {0}, {.connector = 1, .portBitmap = 0x10}});
        hardware.enclosures[0].cableOrder = 1;
        hardware.enclosures[1].cableOrder = 2;
    }

    void Load(u32 model, bool enumerates) {
        hardware.info.adapterOperations2.supportEnclEnumeration = enumerates;
        hardware.info.adapterOperations2.supportMoreThan8Phys = 0;
        CablingTest::Load(model);
    }

    // Changes what the device list says of its entry at `index`.
    static void AlterListed(size_t index, const std::function<void(MR_PD_ADDRESS&)>& alter) {
        AlterReply(SL_GET_PD_LIST, [=](Reply& reply) {
            alter(reply.As<MR_PD_ADDRESS>(sizeof(MR_PD_LIST) + index * sizeof(MR_PD_ADDRESS)));
        });
    }

    // "connector:id" for each enclosure, as a discovery stores it.
    std::vector<std::string> Places() {
        Discover();
        std::vector<std::string> places;
        for (const Enclosure& enclosure : hardware.enclosures) {
            const Set stored =
                rig.Object(SS_OBJ_ENCLOSURE, {{SSPROP_DEVICEID_U32, enclosure.deviceId}});
            places.push_back(stored ? sasmok::Format("%u:%u", *stored.U32(SSPROP_CHANNEL_U32),
                                                     *stored.U32(SSPROP_ENCLOSUREID_U32))
                                    : "none");
        }
        return places;
    }
};

TEST_F(EnclosureOrder, FollowsTheCablesWhenTheyReachEveryEnclosure) {
    Load(0x1F0B, false);
    EXPECT_THAT(Places(), ElementsAre("0:1", "0:2", "0:0", "1:0"));

    Load(0x1F0B, false);
    Refuse(RequestMatch(SL_GET_PD_INFO).OnTarget(32), 1);
    EXPECT_THAT(Places(), ElementsAre("none", "0:0", "0:1", "1:0"));

    Load(0x1F0B, false);
    Refuse(SL_GET_TOPOLOGY_INFO, 1);
    EXPECT_THAT(Places(), ElementsAre("0:0", "0:1", "0:2", "1:0"));
}

TEST_F(EnclosureOrder, NeverGivesTwoEnclosuresOnePlace) {
    Load(0x1F0B, false);
    // Not in the topology, so it would keep id 0.
    AlterListed(0, [](MR_PD_ADDRESS& address) { address.sasAddr[0] = 0x5EEE; });
    EXPECT_THAT(Places(), ElementsAre("0:0", "0:1", "0:2", "1:0"));
}

TEST_F(EnclosureOrder, WithEnumerationTheFirmwareDecides) {
    hardware.connectors = {"1", "0"};
    Load(0x1F0B, true);
    AlterListed(1, [](MR_PD_ADDRESS& address) { address.connectorIndex = 8; });
    AlterListed(3, [](MR_PD_ADDRESS& address) { address.connectorIndex = 254; });
    EXPECT_THAT(Places(), ElementsAre("1:1", "0:2", "1:3", "1:4"));

    // An adapter does not go by the names.
    Load(0x1F46, true);
    EXPECT_THAT(Places(), ElementsAre("0:1", "0:2", "0:3", "1:4"));
}

TEST_F(EnclosureOrder, HoldsThirtyTwoEnclosures) {
    Cable(std::vector<Wiring>(33));
    hardware.enclosures[0].cableOrder = 1;
    Load(0x1F0B, false);
    const std::vector<std::string> places = Places();
    EXPECT_EQ(places[0], "0:0");
    EXPECT_EQ(places[31], "0:31");
    EXPECT_EQ(places[32], "none");
}

}  // namespace
}  // namespace standin
