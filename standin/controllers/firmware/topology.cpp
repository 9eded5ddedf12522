#include "standin/controllers/firmware/topology.h"

#include <algorithm>

#include "platform/storelib/enclosure.h"
#include "standin/controllers/firmware/requests.h"

namespace standin {
namespace {

// An expander's own address differs from its enclosure's in this bit.
constexpr u64 kExpanderAddressBit = 0x80;

// All that one enclosure adds to the reply.
struct EnclosureNodes {
    SL_TOPOLOGY_EXPANDER_NODE_T expander;
    SL_TOPOLOGY_EXPANDER_PHY_T toPrevious;
    SL_TOPOLOGY_EXPANDER_PHY_T toProcessor;
    SL_TOPOLOGY_EXPANDER_PHY_T toNext;
    SL_TOPOLOGY_END_DEVICE_NODE_T processor;
};
constexpr u8 kExpanderPhys = 3;

u16 OffsetOf(std::size_t bytes) { return bytes / SL_TOPOLOGY_OFFSET_UNIT; }

SL_TOPOLOGY_EXPANDER_PHY_T PhyTo(u8 deviceType, std::size_t bytes) {
    return {.attachedDeviceType = deviceType, .attachedDeviceOffset = OffsetOf(bytes)};
}

std::vector<const Enclosure*> ChainOn(const Controller& controller, u8 connector) {
    std::vector<const Enclosure*> chain;
    for (const Enclosure& enclosure : controller.enclosures) {
        if (enclosure.expander && enclosure.wiring.connector == connector) {
            chain.push_back(&enclosure);
        }
    }
    std::ranges::stable_sort(chain, {}, &Enclosure::cableOrder);
    return chain;
}

u8 ExpanderType(const Enclosure& enclosure) {
    return enclosure.fanout ? SL_TOPOLOGY_FANOUT_EXPANDER : SL_TOPOLOGY_EDGE_EXPANDER;
}

// A neighbour is null at that end of the chain.
void AppendEnclosure(std::vector<u8>& reply, u64 address, const Enclosure* previous,
                     const Enclosure* next) {
    const std::size_t start = reply.size();
    EnclosureNodes nodes{};
    nodes.expander = {.numPhy = kExpanderPhys, .sasAddr = address ^ kExpanderAddressBit};
    nodes.toPrevious = previous ? PhyTo(ExpanderType(*previous), start - sizeof nodes)
                                : PhyTo(SL_TOPOLOGY_CONTROLLER, 0);
    nodes.toProcessor = PhyTo(SL_TOPOLOGY_END_DEVICE, start + offsetof(EnclosureNodes, processor));
    if (next) nodes.toNext = PhyTo(ExpanderType(*next), start + sizeof nodes);
    nodes.processor = {.numPhy = 1, .deviceBitMap = {.stpTarget = 1}, .sasAddr = address};
    Append(reply, nodes);
}

// The controller has the phys that its capability bits claim, even where no connector leads to
// them; those stay unattached.
u32 PhyCount(const Controller& controller, u8 connectors) {
    return std::max(connectors * PHYS_PER_CONNECTOR, PhysClaimed(controller.info).least);
}

// Points a connector's phys at the node that will be appended next.
void Plug(std::span<SL_TOPOLOGY_HEAD_PHY_T> phys, u32 firstPhy, u8 deviceType, std::size_t bytes) {
    for (u32 phy = firstPhy; phy < firstPhy + PHYS_PER_CONNECTOR && phy < phys.size(); ++phy) {
        phys[phy] = {.attachedDeviceType = deviceType, .attachedDeviceOffset = OffsetOf(bytes)};
    }
}

}  // namespace

std::vector<u8> TopologyOf(const Controller& controller) {
    const u8 connectors = std::clamp<u32>(controller.connectors.size(), 2, MR_MAX_SAS_CONNECTORS);
    std::vector<SL_TOPOLOGY_HEAD_PHY_T> phys(PhyCount(controller, connectors));
    const SL_TOPOLOGY_HEAD_NODE_T head{.numPhy = static_cast<u8>(phys.size())};
    std::vector<u8> reply = Joined(head, phys);
    for (u8 connector = 0; connector < connectors; ++connector) {
        const std::vector<const Enclosure*> chain = ChainOn(controller, connector);
        if (chain.empty()) continue;
        const u8 firstType = ExpanderType(*chain.front());
        Plug(phys, FirstPhyOf(controller, connector), firstType, reply.size());
        if (const std::optional<u8> second = chain.front()->wiring.secondConnector) {
            Plug(phys, FirstPhyOf(controller, *second), firstType, reply.size());
        }
        for (std::size_t i = 0; i < chain.size(); ++i) {
            AppendEnclosure(reply, PathsOf(controller, *chain[i]).sasAddresses[0],
                            i > 0 ? chain[i - 1] : nullptr,
                            i + 1 < chain.size() ? chain[i + 1] : nullptr);
        }
    }
    std::ranges::copy(Joined(head, phys), reply.begin());
    return reply;
}

}  // namespace standin
