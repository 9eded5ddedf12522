/*
 * Asks a simulated controller what virtual disks could be created and checks which disks the
 * offers use. Each test boots a model with Start, edits the stored property sets in controller and
 * disks, and then queries through Ask or Results. The query reads those edited sets, so the edits
 * must come after Start and before the query. The FreeDisks tests cover unused drives and how they
 * are grouped; the ExistingArray tests cover the space left beside virtual disks that are already
 * there.
 */
#include "tests/capabilities/create_query_fixture.h"

namespace standin {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

using FreeDisks = CreateQuery;
using ExistingArray = CreateQuery;

// The set holds the complete attribute mask, so laying it over a disk replaces the bits that were
// there instead of adding to them.
Set Attributes(u32 bits) { return {{SSPROP_ATTRIBUTES_MASK_U32, bits}}; }

TEST_F(FreeDisks, UnfitOnesAreLeftOut) {
    Start(MIXED_SPANS_MODEL, "{}");
    controller.Put(SSPROP_ATTRIBUTES_MASK_U32, ATTRIB_CTRL_SECURITY_CAPABLE);
    const Set healthy = disks[0];
    const Set critical{{SSPROP_STATUS_U32, SS_HEALTH_CRITICAL}};
    const Set secure{{SSPROP_SECURE_FLAG_U32, 1}};
    const Set protection{{SSPROP_VD_PI_ENABLE_U32, 1}};
    // A row lays disk over the healthy drive and adds request to a RAID0 query. Some rows come in
    // pairs that differ in one condition: a foreign disk is refused but a foreign and degraded one
    // is offered, and a critical disk is refused unless it is also marked as not certified.
    const struct {
        Set disk;
        Set request;
        bool offered;
    } cases[] = {
        {{{SSPROP_STATE_U64, SS_STATE_FOREIGN}}, {}, false},
        {{{SSPROP_STATE_U64, SS_STATE_FOREIGN | SS_STATE_DEGRADED}}, {}, true},
        {{{SSPROP_STATE_U64, SS_STATE_NON_RAID}}, {}, false},
        {{{SSPROP_STATUS_U32, SS_HEALTH_UNKNOWN}}, {}, true},
        {{{SSPROP_STATUS_U32, SS_HEALTH_NON_CRITICAL}}, {}, true},
        {critical, {}, false},
        {critical.With(Attributes(ATTRIB_DISK_NOT_CERTIFIED)), {}, true},
        {Attributes(ATTRIB_DISK_PREDICTIVE_FAILURE), {}, false},
        {Attributes(ATTRIB_DISK_GLOBAL_SPARE), {}, false},
        {Attributes(ATTRIB_DISK_DEDICATED_SPARE), {}, false},
        {{}, secure, false},
        {Attributes(ATTRIB_DISK_SELF_ENCRYPTING), secure, true},
        {{{SSPROP_PD_PI_CAPABLE_U32, 0}}, protection, false},
        {{{SSPROP_PD_PI_CAPABLE_U32, 1}}, protection, true},
        {{}, {{SSPROP_BUS_PROTOCOL_U32, SS_BUS_SATA}}, false},
        {{}, {{SSPROP_MEDIA_TYPE_U32, SS_MEDIA_SSD}}, false},
        {{}, {{SSPROP_SECTOR_SIZE_U32, 4096}}, false},
        {{},
         {{SSPROP_BUS_PROTOCOL_U32, SS_BUS_SAS},
          {SSPROP_MEDIA_TYPE_U32, SS_MEDIA_HDD},
          {SSPROP_SECTOR_SIZE_U32, 512}},
         true},
        {{{SSPROP_BUS_PROTOCOL_U32, 1}}, {}, false},
        {{{SSPROP_SECTOR_SIZE_U32, 520}}, {}, false},
    };
    for (const auto& c : cases) {
        // The list is replaced by this one disk, so an offer can come from no other drive. RAID0
        // can be built on a single disk, which makes the number of offers 0 or 1, the same as the
        // bool.
        disks = {healthy.With(c.disk)};
        EXPECT_THAT(Ask(Level(SS_RAID0, c.request)), SizeIs(c.offered)) << c.disk << c.request;
    }
    // The row with bus protocol 1 causes this entry. The index is 0 because the disk under test is
    // the sole one in the list.
    EXPECT_TRUE(rig.Logged("SortGroups: unknown bus protocol, throwing out drive at index0=0"));
}

TEST_F(FreeDisks, KindsShareAGroupAsFarAsTheControllerMixesThem) {
    // The device ids follow this order: 0 to 3 are the four combinations of interface and media, 4
    // and 5 have 4096-byte sectors, and 6 and 7 are NVMe SSDs.
    const std::string drives = R"({}, {"media": "ssd"}, {"interface": "sata"},
        {"interface": "sata", "media": "ssd"}, {"count": 2, "blockSize": 4096},
        {"count": 2, "interface": "nvme", "media": "ssd"})";
    const struct {
        const char* flags;
        std::vector<u32> winner;
        // These masks reach beyond the winner. In the first row disks 4 and 5 both have 4096-byte
        // sectors, yet 0x1200 is 0x1000 + 0x200, that is 4096 and 512.
        u32 protocols, media, sectors;
    } cases[] = {
        {R"("allowSSDMixInLD": false, "allowMixSSDHDDInLD": false)", {4, 5}, 0x300, 3, 0x1200},
        {R"("allowSSDMixInLD": true, "allowMixSSDHDDInLD": false)", {1, 3}, 0x180, 3, 0x1200},
        {R"("allowSSDMixInLD": false, "allowMixSSDHDDInLD": true)", {0, 1}, 0x180, 3, 0x200},
        {R"("allowSSDMixInLD": true, "allowMixSSDHDDInLD": true)", {0, 1}, 0x180, 3, 0x200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        Start(UNEVEN_SPANS_MODEL, drives, "", c.flags);
        // Asking for just 1 GiB lets groups of different drives meet the request equally well, so
        // the order of the groups settles which one wins.
        const std::vector<Set> results = Results(Level(SS_RAID1, {{SSPROP_SIZE_U64, GiB}}));
        ASSERT_THAT(results,
                    ElementsAre(HasProperties({{SSPROP_PROTOCOL_MASK_U32, c.protocols},
                                               {SSPROP_MEDIA_MASK_U32, c.media},
                                               {SSPROP_SECTOR_SIZE_MASK_U32, c.sectors}})));
        EXPECT_EQ(OfferOf(results[0]).deviceIds, c.winner) << "the first of equals";
        // RAID5 needs three disks. None of the four flag settings may bring three of these drives
        // together, even when both kinds of mixing are allowed.
        EXPECT_THAT(Results(Level(SS_RAID5)), IsEmpty());
    }
}

TEST_F(ExistingArray, CompetesWithTheFreeDisksByWhatIsLeftOnEveryMember) {
    Start(MIXED_SPANS_MODEL, R"({"count": 4, "size": "200 GiB"}, {"count": 3, "size": "140 GiB"})",
          R"({"level": "RAID5", "drives": 4, "size": "300 GiB"})");
    // The array gives 300 GiB on three data disks, so it uses 100 of the 200 GiB on each member.
    // The remaining 100 GiB yield 3 * 100 = 300 GiB of RAID5, more than the 2 * 140 = 280 GiB of
    // the three free disks. RAID0 goes to a free disk because the array has another level.
    EXPECT_EQ(Ask(Level(SS_RAID0 | SS_RAID5)),
              (Offers{{SS_RAID0, 140 * GiB, {4}}, {SS_RAID5, 300 * GiB, {0, 1, 2, 3}}}));
    // The member with the least space sets the size: 3 * 90 = 270 GiB is now below 280, so the
    // free disks win.
    disks[2].Put(SSPROP_LARGESTCONTIGUOUSFREESPACE_U64, 90 * GiB);
    EXPECT_EQ(Ask(Level(SS_RAID5)), (Offers{{SS_RAID5, 280 * GiB, {4, 5, 6}}}));
}

TEST_F(ExistingArray, OffersWhatItsOwnSpansHoldWhateverTheRequestAsks) {
    const struct {
        const char* drive;  // takes half of each member
        // The requested span length differs from the array's own in the last two rows, and the
        // answer must still report the array's own. For RAID50, 12 disks in 4 spans make 3 per
        // span, 2 of them for data, so 800 GiB take 100 GiB from each of the 8 data disks and
        // leave room for another 800.
        u32 level, requestedSpan, ownSpan;
        u64 size;
    } cases[] = {
        {R"("level": "RAID10", "spans": 3, "size": "600 GiB")", SS_RAID10, 4, 4, 600},
        {R"("level": "RAID50", "spans": 4, "size": "800 GiB")", SS_RAID50, 6, 3, 800},
        {R"("level": "RAID60", "spans": 3, "size": "600 GiB")", SS_RAID60, 12, 4, 600},
    };
    for (const auto& c : cases) {
        Start(MIXED_SPANS_MODEL, R"({"count": 12, "size": "200 GiB"})",
              std::string(R"({"drives": 12, )") + c.drive + "}");
        EXPECT_THAT(Results(Level(c.level, {{SSPROP_SPAN_LENGTH_U32, c.requestedSpan}})),
                    ElementsAre(HasProperties({{SSPROP_SIZE_U64, c.size * GiB},
                                               {SSPROP_SPAN_LENGTH_U32, c.ownSpan},
                                               {SSPROP_DISK_LIST, disks}})))
            << c.drive;
    }
}

TEST_F(ExistingArray, IsNotOfferedWhenNothingMayBeAddedToIt) {
    const auto start = [&](const std::string& more = "") {
        Start(MIXED_SPANS_MODEL, R"({"count": 3, "size": "100 GiB"})",
              R"({"level": "RAID5", "slots": [0, 1, 2], "size": "2 GiB")" + more + "}");
    };
    const auto offered = [&](const Set& request = {}) {
        return !Ask(Level(SS_RAID5, request)).empty();
    };
    // Each of these virtual disks takes 1 GiB per member, so space is plentiful in both cases. It
    // is the number on one array that decides: 15 leave room for another, 16 do not.
    start(R"(, "count": 15)");
    EXPECT_TRUE(offered());
    start(R"(, "count": 16)");
    EXPECT_FALSE(offered());
    start(R"(, "progress": {"recon": 100})");
    EXPECT_FALSE(offered());

    start();
    // With the minimum at zero, the minimum size cannot be what excludes the full member. Having
    // no free space must be enough by itself.
    controller.Put(SSPROP_CTRL_MIN_CREATE_DISK_SIZE_U64, u64{0});
    disks[2].Put(SSPROP_LARGESTCONTIGUOUSFREESPACE_U64, u64{0});
    EXPECT_FALSE(offered());

    start();
    // Two data disks with 99 GiB left hold 198 GiB, one less than this request. The next request
    // wants more drives than the three members, and the last one sets an upper size limit far
    // below 198 GiB.
    EXPECT_FALSE(offered({{SSPROP_SIZE_U64, 199 * GiB}}));
    EXPECT_FALSE(offered({{SSPROP_MIN_DRIVES_U32, 4}}));
    EXPECT_FALSE(offered({{SSPROP_MIN_OS_DRIVE_SIZE_U64, 1}, {SSPROP_MAX_OS_DRIVE_SIZE_U64, GiB}}));
    rig.controller(0).Refuse(SL_GET_LD_INFO, MFI_STAT_DEVICE_NOT_FOUND, 1);
    EXPECT_FALSE(offered());

    disks[1].Put(SSPROP_STATUS_U32, SS_HEALTH_NON_CRITICAL);
    EXPECT_FALSE(offered());
    // The status is still non-critical here. The attribute alone makes the array acceptable again,
    // and the member bit is repeated because the whole mask is replaced.
    disks[1] = disks[1].With(Attributes(ATTRIB_DISK_MEMBER | ATTRIB_DISK_NOT_CERTIFIED));
    EXPECT_TRUE(offered());
    // A level in this mask has to take whole disks, which an array that is already partly used
    // cannot give.
    controller.Put(SSPROP_FULL_DISK_RAIDLEVEL_MASK_U32, SS_RAID5);
    EXPECT_FALSE(offered());
}

TEST_F(ExistingArray, MustBeSecuredAndProtectedJustAsTheRequestAsks) {
    Start(MIXED_SPANS_MODEL, R"({"count": 2})",
          R"({"level": "RAID1", "drives": 2, "size": "1 GiB"})");
    controller.Put(SSPROP_ATTRIBUTES_MASK_U32, ATTRIB_CTRL_LOCK_KEY_PRESENT);
    const struct {
        u32 attribute;
        // The answer may report a feature under a different property from the one that requests
        // it, as it does for protection information.
        PropertyId request, echo;
    } features[] = {
        {ATTRIB_DISK_SECURED, SSPROP_SECURE_FLAG_U32, SSPROP_SECURE_FLAG_U32},
        {ATTRIB_DISK_PROTECTION_INFORMATION, SSPROP_VD_PI_ENABLE_U32, SSPROP_VD_PI_FLAG_U32},
    };
    for (const auto& feature : features) {
        for (const u32 has : {0, 1}) {
            for (Set& disk : disks) {
                disk.Put(SSPROP_ATTRIBUTES_MASK_U32, ATTRIB_DISK_MEMBER | has * feature.attribute);
                // All members are capable of protection in every round, so a refusal can come only
                // from the mismatch between the array and the request.
                disk.Put(SSPROP_PD_PI_CAPABLE_U32, 1);
            }
            EXPECT_THAT(Results(Level(SS_RAID1, {{feature.request, has}})),
                        ElementsAre(HasProperties({{feature.echo, has}})));
            // The mismatch counts both ways: a plain array is refused to a request for the
            // feature, and an array that has it is refused to a request without it.
            EXPECT_THAT(Results(Level(SS_RAID1, {{feature.request, 1 - has}})), IsEmpty());
        }
    }
}

}  // namespace
}  // namespace standin
