// What follows from a controller's model code alone.

#include <limits>

#include "sasmok/core/bounds.h"
#include "sasmok/core/log.h"
#include "sasmok/core/state_word.h"
#include "sasmok/core/text.h"
#include "sasmok/properties/connectors.h"
#include "sasmok/properties/controller_read.h"

namespace sasmok {
namespace {

// A product text of a fixed size, terminator included. One of another size does not compile.
template <size_t size, size_t actual>
consteval std::string_view Sized(const char (&text)[actual]) {
    // The array bound counts the closing null: "Starter Adapter" has 15 characters, so its row
    // asks for 16.
    static_assert(actual == size);
    // The conversion to a view stops at the closing null, so the view is one shorter than size and
    // compares equal to a name without a terminator.
    return text;
}

// Ties one text to the set of models that share it. PublishCanonicalName walks every row without
// stopping, so a model should stand in one row only, or a later row could replace the name put by
// an earlier one.
struct CanonicalName {
    ModelSet models;
    std::string_view text;
};

// The firmware of these models does not always give the product's name.
constexpr CanonicalName CANONICAL_NAME_MODELS[] = {
    {{0x1F04}, Sized<16>("Starter Adapter")},
    {{0x1F07, 0x1F09}, Sized<17>("Basic Array Card")},
    {{0x1F08}, Sized<20>("Basic Array Onboard")},
    {{0x1F0E}, Sized<17>("Entry Array Card")},
    {{0x021D, 0x1F0F, 0x1F10}, Sized<20>("Entry Array Onboard")},
    {{0x1F1C}, Sized<14>("Entry Adapter")},
    {{0x1F1D}, Sized<18>("Select Array Card")},
    {{0x1F1E}, Sized<21>("Select Array Onboard")},
    {{0x1F1F}, Sized<29>("Select Array Compact Onboard")},
    {{0x1F46}, Sized<15>("Select Adapter")},
};

constexpr u64 kMiB = u64{1} << 20;
// This is 2^41 bytes less 1 MiB and 512 bytes (0x20000000000 - 0x100200), and still a multiple of
// 512.
constexpr u64 kJustUnder2TiB = 0x1FFFFEFFE00;
constexpr VirtualDiskSizes kLimitedSizes{100 * kMiB, kJustUnder2TiB};
constexpr VirtualDiskSizes kUnlimitedSizes{100 * kMiB, std::numeric_limits<u64>::max()};
// The smallest disk is 2 GiB here, against 100 MiB in the two pairs above.
constexpr VirtualDiskSizes kTebSizes{2048 * kMiB, kJustUnder2TiB};

// A model in neither row gets a count of 0 from ConnectorCount, unless one of the earlier cases
// there has already answered for it.
constexpr ModelValue kFixedConnectorCounts[] = {
    {ONE_CONNECTOR_MODELS, 1},
    {TWO_CONNECTOR_MODELS, 2},
};

constexpr ModelValue kFamilyBits[] = {
    {ENHANCED_R10_FAMILY_MODELS, FAMILY_ENHANCED_RAID10},
    {FAMILY_BIT8_MODELS, FAMILY_SECOND_GENERATION},
    {FAMILY_BIT800_MODELS, FAMILY_THIRD_GENERATION},
    {FAMILY_BIT20_MODELS, FAMILY_SLEDS},
    {FAMILY_BIT1_MODELS, FAMILY_CACHELESS},
    {FAMILY_BIT2_MODELS, FAMILY_NO_VIRTUAL_DISKS},
    {FAMILY_BIT4_MODELS, FAMILY_FRONT_CHASSIS},
};

// ValueFor reads this table, so a model has one level at most, and one in no row has none.
constexpr ModelValue kFamilyLevels[] = {
    {FAMILY_LEVEL_5_MODELS, 5},
    {FAMILY_LEVEL_6_MODELS, 6},
    {FAMILY_LEVEL_7_MODELS, 7},
    {FAMILY_LEVEL_8_MODELS, 8},
};

// The first row that contains the model wins, so the order of rows matters if two sets overlap.
// The empty result keeps "not listed" apart from a listed 0: ConnectorCount turns it into 0, while
// PublishFamilyLevel then publishes nothing.
std::optional<u32> ValueFor(u32 model, std::span<const ModelValue> table) {
    for (const ModelValue& row : table) {
        if (row.models.Contains(model)) return row.value;
    }
    return std::nullopt;
}

// Fills in fixed values without asking the controller, and records success in read.result, where
// IdentifyModel records failure for a model it does not know.
void EndAsPlainAdapter(ControllerRead& read) {
    PutU64(read.set, SSPROP_STATE_U64, SS_STATE_READY);
    PutU32(read.set, SSPROP_STATUS_U32, SS_HEALTH_NORMAL);
    PutU32(read.set, SSPROP_CHANNEL_COUNT_U32, 2);
    PutU32(read.set, SSPROP_BUS_PROTOCOL_U32, SS_BUS_SAS);
    read.result = SS_STATUS_SUCCESS;
}

void PublishCanonicalName(const ControllerRead& read) {
    for (const CanonicalName& name : CANONICAL_NAME_MODELS) {
        // The name is put only when the firmware's own differs by more than case. Model 0x1F07
        // reporting "BASIC ARRAY CARD" keeps its spelling, while any other text is replaced by
        // "Basic Array Card".
        if (read.Is(name.models) &&
            !EqualsIgnoringCase(FixedText(read.info.productName), name.text)) {
            PutString(read.set, SSPROP_NAME_STRING, name.text);
        }
    }
}

// A failed query is logged and does not end the read. The count starts at 0 so that the result is
// defined even if the call stores nothing.
u32 ListedConnectorCount(u32 cid) {
    u32 count = 0;
    if (const u32 status = getPortCount(cid, &count)) {
        DebugPrint("SASMOK:GetControllerProps: failed to get the port count, rc=%u", status);
    }
    return count;
}

u32 ConnectorCount(const ControllerRead& read) {
    // This looks at the PCI id and not at read.model, because IdentifyModel has by then replaced
    // the alias in read.model. The cases below go by the replaced model, so this one has to come
    // first.
    if (read.info.pci.subDevId == MODEL_EARLY_HBA_ALIAS) return 1;
    if (read.Is(PORT_EXPANDER_TEST_MODELS)) return IsExpanderAttachedBP(read.cid) == 0 ? 1 : 2;
    if (read.Is(PLATFORM_PORT_COUNT_MODELS)) return ListedConnectorCount(read.cid);
    return ValueFor(read.model, kFixedConnectorCounts).value_or(0);
}

}  // namespace

// Settles read.model before anything is looked up by it. The alias must be replaced first, since
// the set tests below and the later steps that use read.Is would otherwise work with the alias.
void IdentifyModel(ControllerRead& read) {
    if (read.model == MODEL_EARLY_HBA_ALIAS) {
        DebugPrint("SASMOK:GetControllerProps: treating controller (%x) as (%x)", read.model,
                   MODEL_EARLY_HBA);
        read.model = MODEL_EARLY_HBA;
        PutU32(read.set, SSPROP_CONTROLLER_MODEL_U32, read.model);
    }
    // Tested ahead of the other sets, so a model that is also in one of those still ends as a
    // plain adapter and gets no canonical name.
    if (read.Is(LSI_HBA_MODELS)) {
        EndAsPlainAdapter(read);
    } else if (read.Is(HBA_MODELS) || read.Is(IR_MODELS) || read.Is(MEGARAID_MODELS)) {
        PublishCanonicalName(read);
    } else {
        DebugPrint("SASMOK:GetControllerProps: controller (%x) is UNKNOWN!", read.model);
        read.result = SS_STATUS_FAILED;
    }
}

void PublishConnectorCount(ControllerRead& read) {
    const u32 count = ConnectorCount(read);
    DebugPrint("SASMOK:GetControllerProps: controller port count is %u", count);
    PutU32(read.set, SSPROP_CHANNEL_COUNT_U32, count);
}

// Starts from the pair in the cache, so a model in neither set keeps what was stored there before.
// The pair chosen here goes back into the same place and becomes the starting point of the next
// call.
void ChooseDefaultSizes(ControllerRead& read) {
    VirtualDiskSizes sizes = cache->defaultSizes.Get();
    if (read.Is(VDSIZE_MODELS_A)) {
        sizes = kLimitedSizes;
    } else if (read.Is(VDSIZE_MODELS_B)) {
        sizes = kUnlimitedSizes;
    } else {
        DebugPrint("SASMOK:GetControllerProps: no min/max sizes set in cache for this controller");
    }
    // Comes after the choice by model and overrides it: a model of the second set loses its
    // unlimited maximum and gets 2 GiB to just under 2 TiB.
    if (cache->teb == 1) sizes = kTebSizes;
    cache->defaultSizes.Set(sizes);

    // The cache has been updated by now, so outside the global initialisation the sizes are still
    // remembered, but no property is published.
    if (!StateHasAny(INIT_GLOBAL_INIT)) return;
    DebugPrint("SASMOK:GetControllerProps: Storing Min %llu (%llx), Max %llu (%llx)",
               Wide(sizes.mindisksize), Wide(sizes.mindisksize), Wide(sizes.maxdisksize),
               Wide(sizes.maxdisksize));
    PutU64(read.set, SSPROP_CTRL_MAX_CREATE_DISK_SIZE_U64, sizes.maxdisksize);
    PutU64(read.set, SSPROP_CTRL_MIN_CREATE_DISK_SIZE_U64, sizes.mindisksize);
}

void PublishFamilyMask(ControllerRead& read) {
    const auto& features = read.info.adapterOperations2;
    if (features.supportExtLDAllowedOps) {
        DebugPrint("SASMOK:GetControllerProps: supportExtLDAllowedOps is set");
    }
    // Adds to read.family instead of replacing it, which keeps the bits that ReadPersonality puts
    // there. They show up in the property below only if that step has run before this one.
    read.family |= BitsFor(read.model, kFamilyBits) |
                   BitsIf(features.supportMoreThan16Phys, FAMILY_MORE_THAN_16_PHYS) |
                   BitsIf(features.supportExtLDAllowedOps, FAMILY_EXT_LD_ALLOWED_OPS) |
                   BitsIf(features.supportMaxExtLDs, FAMILY_MAX_EXT_LDS) |
                   BitsIf(features.supportExtEnclDrvCount, FAMILY_EXT_ENCLOSURE_LIST);
    PutMask32(read.set, SSPROP_CTRL_FAMILY_MASK_U32, read.family);
}

void PublishFamilyLevel(ControllerRead& read) {
    // A model without a level gets no property at all, rather than a level of 0.
    if (const std::optional<u32> level = ValueFor(read.model, kFamilyLevels)) {
        PutU32(read.set, SSPROP_CTRL_FAMILY_LEVEL_U32, *level);
    }
}

}  // namespace sasmok
