// Requests about enclosures and cabling.
#include "platform/storelib/enclosure.h"
#include "standin/controllers/firmware/requests.h"
#include "standin/controllers/firmware/topology.h"
#include "standin/controllers/model/text.h"

namespace standin {
namespace {

// Answers requests about enclosures, their configuration, the connectors and the topology from the
// controller's model, without changing it. The table at the end sends both forms of the enclosure
// list to GetList, which picks the plain or the extended one by a parameter byte. Lists of fixed
// capacity are cut off at their limit, while the extended list is built at full length and then
// fitted to the buffer.
u32 GetPlainList(Exchange& x) {
    // The table sets just a minimum size, since both list forms share one request, so the exact
    // size of the plain form is checked here.
    if (x.data.size() != sizeof(MR_ENCL_LIST)) return SL_ERR_INVALID_DATA_SIZE;
    MR_ENCL_LIST list{};
    for (const Enclosure& enclosure : x.controller.enclosures) {
        if (list.count == MR_MAX_ENCLOSURES) break;
        list.encl[list.count++] = {.deviceId = enclosure.deviceId, .slotCount = enclosure.slots};
    }
    return Answer(x.data, list);
}

u32 GetExtendedList(Exchange& x) {
    if (!x.controller.info.adapterOperations2.supportExtEnclDrvCount) {
        return MFI_STAT_INVALID_PARAMETER;
    }
    std::vector<MR_ENCL_INFO_EXT> entries;
    for (const Enclosure& enclosure : x.controller.enclosures) {
        entries.push_back({.sizeOfThisEnclInfo = sizeof(MR_ENCL_INFO_EXT),
                           .deviceId = enclosure.deviceId,
                           .subtype = enclosure.sled ? MR_ENCL_SUBTYPE_SLED : u8{0},
                           .enclPosition = enclosure.position,
                           .slotCount = enclosure.slots});
    }
    const u32 count = entries.size();
    // Head and entries together, for the full list even when the buffer is smaller: three
    // enclosures give the head plus three entries.
    const u32 size = sizeof(MR_ENCL_LIST_EXT) + count * sizeof(MR_ENCL_INFO_EXT);
    return AnswerWhatFits(x.data, Joined(MR_ENCL_LIST_EXT{size, count}, entries));
}

u32 GetList(Exchange& x) {
    const bool extended = x.request.cmdParam.bytes[0] == SL_ENCL_LIST_EXTENDED;
    return extended ? GetExtendedList(x) : GetPlainList(x);
}

u32 GetConfig(Exchange& x) {
    const Enclosure* enclosure = FindEnclosure(x.controller, x.request.enclRef.deviceId);
    if (!enclosure) return MFI_STAT_DEVICE_NOT_FOUND;
    // Zeroed first, so the fields other than the product id are answered as zero.
    SL_ENCL_CONFIG_T config{};
    SetText(config.productId, enclosure->productId);
    return Answer(x.data, config);
}

u32 GetConnectors(Exchange& x) {
    MR_SAS_CONNECTORS list{};
    for (const std::string& name : x.controller.connectors) {
        // The record has a fixed number of places; further connectors are left out without an
        // error.
        if (list.count == MR_MAX_SAS_CONNECTORS) break;
        SetText(list.connector[list.count++].name, name);
    }
    return Answer(x.data, list);
}

u32 GetTopology(Exchange& x) { return AnswerBytes(x.data, TopologyOf(x.controller)); }

constexpr RequestRow kRows[] = {
    {SL_GET_ENCL_LIST, AT_LEAST<MR_ENCL_LIST_EXT>, GetList},
    {SL_GET_ENCL_CONFIG, EXACTLY<SL_ENCL_CONFIG_T>, GetConfig},
    {MR_DCMD_SAS_CONFIG_GET_CONNECTORS, EXACTLY<MR_SAS_CONNECTORS>, GetConnectors},
    {SL_GET_TOPOLOGY_INFO, ANY_SIZE, GetTopology},
};

}  // namespace

RequestRows EnclosureRequests() { return kRows; }

}  // namespace standin
