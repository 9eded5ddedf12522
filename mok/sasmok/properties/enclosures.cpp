// Telling backplanes, external enclosures and sleds apart.

#include "sasmok/properties/enclosures.h"

#include <algorithm>

#include "platform/host/controller_masks.h"
#include "sasmok/core/log.h"
#include "sasmok/core/requests.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/core/text.h"
#include "sasmok/models/families.h"
#include "sasmok/models/properties.h"
#include "sasmok/properties/walk_reading.h"

namespace sasmok {
namespace {

// How the product ids of the external enclosures begin. Anything else counts as a backplane.
constexpr std::string_view kExternalEnclosures[] = {
    "SHELF-A12", "SHELF-A15", "SHELF-A24", "SHELF-B12", "SHELF-B24",
    "SHELF-B60", "SHELF-C12", "SHELF-C24", "SHELF-C60", "SHELF-C84",
};

// The first request has room for one entry; no real list comes near the limit.
constexpr u32 kSmallestExtendedList = sizeof(MR_ENCL_LIST_EXT) + sizeof(MR_ENCL_INFO_EXT);
constexpr u32 kLargestExtendedList = 256 * 1024;

struct _EnclExtInfo {
    u32 enclType = ENCLOSURE_TYPE_UNIDENTIFIED;
    std::optional<u32> enclPos;  // none for an enclosure that is not listed
    u32 slotCount = 0;
};

u32 ReadExtendedList(u32 cid, u32 size, Reply<MR_ENCL_LIST_EXT>* list) {
    HostBuffer buffer =
        HostBuffer::Allocate(std::clamp(size, kSmallestExtendedList, kLargestExtendedList));
    if (!buffer) return SS_STATUS_NO_MEMORY;
    const u32 status = Request(cid, SL_GET_ENCL_LIST)
                           .WithParameter(SL_ENCL_LIST_EXTENDED)
                           .Exchange(buffer.bytes());
    *list = Reply<MR_ENCL_LIST_EXT>(std::move(buffer));
    return status;
}

std::optional<MR_ENCL_INFO_EXT> FindEntry(const Reply<MR_ENCL_LIST_EXT>& list, u16 deviceId) {
    size_t offset = sizeof(MR_ENCL_LIST_EXT);
    for (u32 i = 0; i < list->count; ++i) {
        const auto entry = RecordAt<MR_ENCL_INFO_EXT>(list.bytes(), offset);
        if (!entry || entry->sizeOfThisEnclInfo == 0) break;
        if (entry->deviceId == deviceId) return entry;
        offset += entry->sizeOfThisEnclInfo;
    }
    return std::nullopt;
}

u32 getEnclExtType(WalkReading& walk, u16 deviceId, _EnclExtInfo* info) {
    if (const u32 status = walk.ReadEnclosureList()) return LogExit("getEnclExtType", status);
    if (const std::optional<MR_ENCL_INFO_EXT> entry = FindEntry(walk.EnclosureList(), deviceId)) {
        if (entry->subtype == MR_ENCL_SUBTYPE_SLED) info->enclType = ENCLOSURE_TYPE_SLED;
        info->enclPos = entry->enclPosition;
        info->slotCount = entry->slotCount;
    }
    return SS_STATUS_SUCCESS;
}

// True for a sled, of which nothing more is to be learnt.
bool AddExtendedInfo(SDOConfig* enclosure, WalkReading& walk, u16 deviceId, u32 model) {
    _EnclExtInfo info;
    if (getEnclExtType(walk, deviceId, &info) != 0) return false;
    if (info.enclPos && ENCL_POSITION_MODELS.Contains(model)) {
        PutU32(enclosure, SSPROP_ENCLOSUREID_U32, *info.enclPos);
    }
    if (info.enclType != ENCLOSURE_TYPE_SLED) return false;
    PutU32(enclosure, SSPROP_SLOT_COUNT_U32, info.slotCount);
    PutU32(enclosure, SSPROP_ENCLOSURE_TYPE_U32, ENCLOSURE_TYPE_SLED);
    return true;
}

u32 TypeFromProductId(SDOConfig* enclosure, std::string_view productId) {
    if (productId.empty()) return ENCLOSURE_TYPE_UNIDENTIFIED;
    for (const std::string_view known : kExternalEnclosures) {
        if (EqualsIgnoringCase(productId.substr(0, known.size()), known)) {
            PutString(enclosure, SSPROP_PRODUCT_ID_STRING, known);
            return ENCLOSURE_TYPE_EXTERNAL;
        }
    }
    return ENCLOSURE_TYPE_BACKPLANE;
}

u32 ClassifyByProductId(SDOConfig* enclosure, WalkReading& walk, u16 deviceId) {
    const u32 status = walk.ReadEnclosureConfig(deviceId);
    const u32 type =
        status == 0
            ? TypeFromProductId(enclosure, FixedText(walk.EnclosureConfig(deviceId).productId))
            : ENCLOSURE_TYPE_BACKPLANE;
    PutU32(enclosure, SSPROP_ENCLOSURE_TYPE_U32, type);
    return type == ENCLOSURE_TYPE_UNIDENTIFIED ? SS_STATUS_ERROR : status;
}

bool HasEnclosureWithId(const SDOConfig* controller, u32 id) {
    const StoreList enclosures(controller, SS_OBJ_ENCLOSURE);
    return std::ranges::any_of(enclosures, [id](const SDOConfig* enclosure) {
        return FindU32(enclosure, SSPROP_ENCLOSUREID_U32) == id;
    });
}

}  // namespace

u32 ReadExtendedEnclosureList(u32 cid, Reply<MR_ENCL_LIST_EXT>* list) {
    u32 status = ReadExtendedList(cid, kSmallestExtendedList, list);
    if (status == 0 && (*list)->count != 0)
        status = ReadExtendedList(cid, (*list)->totalSize, list);
    return status;
}

u32 GetEnclosureType(SDOConfig* enclosure) {
    WalkReading walk(U32OrZero(enclosure, SSPROP_CONTROLLERNUM_U32));
    return GetEnclosureType(enclosure, walk);
}

u32 GetEnclosureType(SDOConfig* enclosure, WalkReading& walk) {
    const u32 cid = U32OrZero(enclosure, SSPROP_CONTROLLERNUM_U32);
    if (cid != walk.cid()) return GetEnclosureType(enclosure);
    const auto deviceId = static_cast<u16>(U32OrZero(enclosure, SSPROP_DEVICEID_U32));
    const OwnedSet controller = FindController(cid);
    const bool extended =
        U32OrZero(controller.get(), SSPROP_CTRL_FAMILY_MASK_U32) & FAMILY_EXT_ENCLOSURE_LIST;

    PutMask32(enclosure, SSPROP_ATTRIBUTES_MASK_U32, extended ? ATTRIB_ENCLOSURE_EXTENDED_INFO : 0);
    if (extended && AddExtendedInfo(enclosure, walk, deviceId, ModelOf(controller.get()))) {
        return SS_STATUS_SUCCESS;
    }
    return LogExit("GetEnclosureType", ClassifyByProductId(enclosure, walk, deviceId));
}

u32 IsBackplaneEnclosureType(u32 cid, u16 deviceId, bool* isBackplane) {
    WalkReading walk(cid);
    return IsBackplaneEnclosureType(cid, deviceId, isBackplane, walk);
}

u32 IsBackplaneEnclosureType(u32 cid, u16 deviceId, bool* isBackplane, WalkReading& walk) {
    if (!isBackplane) return SS_STATUS_FAILED;
    const OwnedSet probe =
        NewSet({{SSPROP_CONTROLLERNUM_U32, cid}, {SSPROP_DEVICEID_U32, deviceId}});
    if (GetEnclosureType(probe.get(), walk) != 0) return SS_STATUS_FAILED;
    *isBackplane = FindU32(probe.get(), SSPROP_ENCLOSURE_TYPE_U32) == ENCLOSURE_TYPE_BACKPLANE;
    return SS_STATUS_SUCCESS;
}

bool isKestrinHotpluggged(u32 controllerId, u32* alertNumber, u32 ral_RC, u32 enclPos) {
    const OwnedSet controller = FindController(controllerId);
    const u32 model = ModelOf(controller.get());
    if (!SLED_MODELS.Contains(model)) {
        DebugPrint("SASMOK:isKestrinHotpluggged: Not QXR external Controller/Error in Function.");
        return false;
    }
    if (ral_RC == SS_STATUS_SUCCESS) return false;

    if (model == MODEL_SLED_RAID) {
        *alertNumber = SS_ALERT_ARRAY_DISK_INSERTED;
    } else if (HasEnclosureWithId(controller.get(), enclPos)) {
        return false;
    }
    DebugPrint("SASMOK:isKestrinHotpluggged():Kestrin Entry not found in the RAL.");
    return true;
}

}  // namespace sasmok
