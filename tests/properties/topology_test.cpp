/*
 * Checks how WiringOrder turns a topology reply into end device addresses in cable order. Topology
 * writes the controller, the expanders and the end devices as raw little-endian bytes, and the
 * tests pass these on whole, cut short or with too many nodes. In the last case the whole answer
 * is empty, not partial.
 */
#include "sasmok/properties/topology.h"

#include <gmock/gmock.h>

namespace sasmok {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

constexpr u8 kEdge = 2;
constexpr u8 kFanout = 3;
constexpr u8 kEnd = 4;

// Written byte by byte, so that it checks the records' layout too. Node n lies at byte 512 * n.
class Topology {
  public:
    struct Link {
        u8 type;
        u16 node;
    };

    explicit Topology(const std::vector<Link>& phys) {
        Put(7, phys.size(), 1);
        PutPhys(8, 1, 2, phys);
    }

    void Expander(u16 node, const std::vector<Link>& phys) {
        Put(512 * node + 1, phys.size(), 1);
        Put(512 * node + 8, 0xE000 + node, 8);
        PutPhys(512 * node + 16, 0, 4, phys);
    }

    // Its address is its node number.
    void EndDevice(u16 node, u8 phys = 1, u8 bits = 0x20) {
        Put(512 * node + 1, phys, 1);
        Put(512 * node + 4, bits, 1);
        Put(512 * node + 12, node, 8);
    }

    std::vector<u8> bytes;

  private:
    void Put(size_t offset, u64 value, size_t size) {
        // Grows the buffer but never shrinks it, so nodes can be written in any order; the gaps
        // stay zero.
        bytes.resize(std::max(bytes.size(), offset + size));
        for (size_t i = 0; i < size; ++i) bytes[offset + i] = value >> (8 * i);
    }

    void PutPhys(size_t offset, size_t typeAt, size_t nodeAt, const std::vector<Link>& phys) {
        for (const Link& phy : phys) {
            // Clearing all 8 bytes also makes the last record whole, which its two fields alone
            // would not.
            Put(offset, 0, 8);
            Put(offset + typeAt, phy.type, 1);
            // A link counts in 4-byte words: node 3 lies at byte 1536 and is stored as 384. Node
            // 511 is the last whose value fits two bytes.
            Put(offset + nodeAt, phy.node * 128, 2);
            offset += 8;
        }
    }
};

// A wide port to expander 1, which leads to 2 and 3; those lead back and to each other.
Topology Ring() {
    Topology topology({{kEnd, 9}, {kEdge, 1}, {kEdge, 1}});
    topology.Expander(1, {{kFanout, 3}, {kEnd, 4}, {kEdge, 2}, {kEdge, 1}, {kEnd, 7}, {kEnd, 8}});
    topology.Expander(2, {{kEdge, 1}, {kEnd, 5}});
    topology.Expander(3, {{kEdge, 1}, {kEdge, 2}, {kEnd, 6}});
    for (const u16 node : {4, 5, 6, 9}) topology.EndDevice(node);
    topology.EndDevice(7, 2);
    topology.EndDevice(8, 1, 0x40);
    return topology;
}

TEST(WiringOrder, FollowsTheCablesOnceThroughCycles) {
    // Expander 1's own drive 4 comes before those behind it, then 3 goes before 2 because its phy
    // comes first. Left out are 9, cabled straight to the controller, 7 with two phys, and 8 with
    // other bits.
    EXPECT_THAT(WiringOrder(Ring().bytes), ElementsAre(4, 6, 5));
}

TEST(WiringOrder, SkipsWhatLiesOutsideTheReply) {
    Topology topology({{kEdge, 511}, {kEdge, 2}});
    topology.EndDevice(1);
    topology.Expander(2, {{kEnd, 500}, {kEdge, 501}, {kEnd, 1}});
    topology.bytes[512 * 2 + 1] = 255;  // more phys than there are bytes
    EXPECT_THAT(WiringOrder(topology.bytes), ElementsAre(1));

    const std::vector<u8> whole = Ring().bytes;
    // Node 4 ends at byte 2068, and 5 and 6 lie further on, so every shorter reply holds no whole
    // drive.
    for (size_t size = 0; size < 512 * 4 + 20; ++size) {
        const std::vector<u8> cut(whole.begin(), whole.begin() + size);
        ASSERT_THAT(WiringOrder(cut), IsEmpty()) << size;
    }
}

TEST(WiringOrder, IsUnknownWithMoreThanCanBeKept) {
    const auto chain = [](u16 expanders, u16 withParts) {
        Topology topology({{kEdge, 1}});
        for (u16 node = 1; node <= expanders; ++node) {
            std::vector<Topology::Link> phys;
            if (node < expanders) phys.push_back({kEdge, static_cast<u16>(node + 1)});
            if (node <= withParts) phys.push_back({kEnd, static_cast<u16>(node + 200)});
            topology.Expander(node, phys);
            topology.EndDevice(node + 200);
        }
        return WiringOrder(topology.bytes);
    };
    EXPECT_THAT(chain(128, 32), SizeIs(32));
    EXPECT_THAT(chain(129, 2), IsEmpty());
    EXPECT_THAT(chain(33, 33), IsEmpty());
}

}  // namespace
}  // namespace sasmok
