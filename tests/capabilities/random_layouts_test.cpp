// What must hold for every answer, whatever the disks and the question.
#include <random>
#include <set>

#include "tests/capabilities/create_query_fixture.h"

namespace standin {
namespace {

// Each model gets 8 machines with 5 rules and 5 questions for each rule, 200 questions in all.
constexpr u32 kMachines = 8;
constexpr u32 kQuestionsForEachRule = 5;
constexpr u32 kRules[] = {0, 1, 2, 3, 6};

bool IsMember(const Set& disk) { return disk.Has(SSPROP_MEMBER_LOGICAL_DRIVE_U32); }

// Under rules 1 and 3 a disk that belongs to no virtual disk counts with its full size; in the
// other cases only its largest free stretch counts. A missing property counts as 0, which lowers
// the bound and so makes the size check stricter.
u64 RoomOn(const Set& disk, u32 rules) {
    const bool whole = (rules == 1 || rules == 3) && !IsMember(disk);
    return disk.U64(whole ? SSPROP_SIZE_U64 : SSPROP_LARGESTCONTIGUOUSFREESPACE_U64).value_or(0);
}

// The spans that the result states, or else those that the question implies.
std::vector<u32> SpansOf(const Set& result, const Set& question) {
    const Offer offer = OfferOf(result);
    const u32 disks = offer.deviceIds.size();
    const std::vector<u32> listed = result.Numbers(SSPROP_SPANLENGTH_LIST_U32);
    // A stated list settles the matter and may hold spans of different lengths.
    if (!listed.empty()) return listed;
    if (!(offer.level & (SS_RAID10 | SS_RAID50 | SS_RAID60))) return {disks};

    // The result's own length goes before the one asked for, and a 0 in either place counts as not
    // given. Last comes a default by level: 2 for RAID10, 3 for RAID50 and 4 for RAID60.
    u32 length = result.U32(SSPROP_SPAN_LENGTH_U32).value_or(0);
    if (length == 0) length = question.U32(SSPROP_SPAN_LENGTH_U32).value_or(0);
    if (length == 0) length = offer.level == SS_RAID10 ? 2 : offer.level == SS_RAID50 ? 3 : 4;
    // Of an existing array's mirrors, any may be missing from the question.
    if (offer.level == SS_RAID10 && IsMember(result.Nested(SSPROP_DISK_LIST))) return {disks};
    // The division drops disks that fill no span: 7 disks in spans of 3 give two spans, and the
    // seventh adds nothing to the bound.
    return std::vector<u32>(disks / length, length);
}

// Computes an upper bound for the offered size. Disks are taken in the order listed, span after
// span, and each span counts its smallest disk once for each data disk. A RAID50 with spans of 3
// whose smallest disks have 100 and 200 GiB of room gives 2 * 100 + 2 * 200 = 600 GiB.
u64 MostThatFits(const Set& result, const Set& question) {
    const u32 level = *result.U32(SSPROP_RAIDLEVEL_U32);
    const std::vector<Set> disks = result.Sets(SSPROP_DISK_LIST);
    u64 total = 0;
    size_t next = 0;
    for (const u64 length : SpansOf(result, question)) {
        u64 smallest = UINT64_MAX;
        for (u64 i = 0; i < length; ++i) {
            // The position runs on across spans, and at throws if the spans need more disks than
            // the result lists.
            smallest =
                std::min(smallest, RoomOn(disks.at(next++), *question.U32(SSPROP_RULES_U32)));
        }
        u64 parity = 0;
        if (level & (SS_RAID5 | SS_RAID50)) parity = 1;
        if (level & (SS_RAID6 | SS_RAID60)) parity = 2;
        const u64 copies = level & (SS_RAID1 | SS_RAID10 | SS_RAID1E) ? 2 : 1;
        // The minimum keeps the unsigned subtraction from wrapping when a span is shorter than its
        // parity. Halving comes last, so five RAID1E disks of 101 give 505 / 2 = 252.
        total += (length - std::min(length, parity)) * smallest / copies;
    }
    return total;
}

class RandomLayouts : public CreateQuery, public testing::WithParamInterface<const char*> {
  protected:
    template <class T>
    T OneOf(std::initializer_list<T> choices) {
        // The list must not be empty, or the modulo would divide by zero.
        return choices.begin()[random_() % choices.size()];
    }

    std::string Drives() {
        // Eight equal drives come first, as many as the largest array in StartAMachine takes; up
        // to four runs of one to four other drives follow.
        std::string drives = R"({"count": 8, "size": "200 GiB"})";
        for (u32 runs = random_() % 5; runs > 0; --runs) {
            drives += R"(, {"count": )" + std::to_string(1 + random_() % 4) + R"(, "size": )" +
                      std::to_string(OneOf({30, 100, 101, 200, 900}) * GiB) +
                      OneOf({"", "", "", R"(, "media": "ssd")", R"(, "interface": "sata")"}) + "}";
        }
        return drives;
    }

    void StartAMachine() {
        const char* inUse =
            OneOf({"", "", R"({"level": "RAID1", "drives": 2, "size": "9 GiB"})",
                   R"({"level": "RAID10", "drives": 8, "spans": 2, "size": "8 GiB"})",
                   R"({"level": "RAID50", "drives": 6, "size": "8 GiB"})",
                   R"({"level": "RAID60", "drives": 8, "size": "8 GiB"})"});
        // The parameter is one JSON member, a model or a library, and is spliced in as it stands.
        // An empty inUse leaves the list of virtual disks empty.
        Start(std::string("{") + GetParam() + R"(, "enclosures": [{"drives": [)" + Drives() +
              R"(]}], "virtualDisks": [)" + inUse + "]}");
        controller.Put(SSPROP_CTRL_RAIDLEVEL_1E0_RLQ0_U32, OneOf({0, 1}));
        if (random_() % 2) ScatterOverEnclosures();
    }

    void ScatterOverEnclosures() {
        for (Set& disk : disks) {
            disk.Put(SSPROP_CHANNEL_U32, OneOf({0, 0, 1}));
            disk.Put(SSPROP_ENCLOSUREID_U32, OneOf({0, 0, 1, 5, 9}));
        }
    }

    // Most of the disks, in any order.
    void OfferSomeOf(const std::vector<Set>& all) {
        // The argument must not be disks itself, which is emptied here; the test passes a copy.
        disks.clear();
        // Leaves out none, two in ten or seven in ten, with none drawn half of the time.
        const u32 leftOut = OneOf({0, 0, 2, 7});
        for (const Set& disk : all) {
            if (random_() % 10 < leftOut) continue;
            // Adding one allows insertion at the end and keeps the modulo from being zero for the
            // first disk.
            disks.insert(disks.begin() + random_() % (disks.size() + 1), disk);
        }
    }

    Set AnyQuestion(u32 rules) {
        Set question{{SSPROP_RULES_U32, rules}, {SSPROP_RAIDLEVEL_U32, ~0U}};
        // Limits are left out at random, so questions range from quite open to hard: half name a
        // least number of drives, a third a size and a third a span length.
        if (random_() % 2) question.Put(SSPROP_MIN_DRIVES_U32, OneOf({2, 4, 5, 6, 8, 12, 22}));
        if (random_() % 3 == 0) question.Put(SSPROP_SIZE_U64, (1 + random_() % 1500) * GiB);
        if (random_() % 3 == 0) question.Put(SSPROP_SPAN_LENGTH_U32, OneOf({1, 2, 3, 4, 6, 8}));
        return question;
    }

    void ExpectSound(const Set& result, const Set& question) {
        const Offer offer = OfferOf(result);
        SCOPED_TRACE(testing::Message() << question << " gave " << offer);
        const std::set<u32> named(offer.deviceIds.begin(), offer.deviceIds.end());
        // A set drops duplicates, so equal counts mean that no disk is named twice.
        EXPECT_EQ(named.size(), offer.deviceIds.size());
        EXPECT_THAT(OfferedIds(), testing::IsSupersetOf(named));
        EXPECT_GT(offer.size, 0U);
        EXPECT_LE(offer.size, MostThatFits(result, question));
    }

    std::vector<u32> OfferedIds() const {
        std::vector<u32> ids;
        for (const Set& disk : disks) ids.push_back(*disk.U32(SSPROP_DEVICEID_U32));
        return ids;
    }

  private:
    // The fixed seed makes failures repeatable. GoogleTest builds a new fixture for each
    // parameter, so each model starts from the same point in the sequence.
    std::mt19937 random_{20240};
};

TEST_P(RandomLayouts, NameOfferedDisksOnceAndFitOnThem) {
    size_t checked = 0;
    for (u32 machine = 0; machine < kMachines; ++machine) {
        ASSERT_NO_FATAL_FAILURE(StartAMachine());
        const std::vector<Set> all = disks;
        for (const u32 rules : kRules) {
            for (u32 i = 0; i < kQuestionsForEachRule; ++i) {
                OfferSomeOf(all);
                const Set question = AnyQuestion(rules);
                for (const Set& result : Results(question)) {
                    ExpectSound(result, question);
                    ++checked;
                }
            }
        }
    }
    // Without this floor the test would pass even if no question got an answer.
    EXPECT_GT(checked, 100U) << "the questions are too hard to show anything";
}

INSTANTIATE_TEST_SUITE_P(Models, RandomLayouts,
                         testing::Values(R"("model": "0x1F0C")", R"("model": "0x1F17")",
                                         R"("model": "0x1F47")", R"("library": "storelibir-2")"));

}  // namespace
}  // namespace standin
