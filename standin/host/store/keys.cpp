#include "standin/host/store/keys.h"

#include <cstring>

namespace standin {

std::optional<Keys> KeysOf(const SDOConfig& set) {
    const std::optional<Property> list = set.Find(SSPROP_NEXUS_LIST_U32);
    if (!list || list->bytes.empty() || list->bytes.size() % sizeof(u32) != 0) return std::nullopt;
    Keys keys;
    for (size_t at = 0; at < list->bytes.size(); at += sizeof(u32)) {
        u32 id = 0;
        std::memcpy(&id, &list->bytes[at], sizeof id);
        const std::optional<Property> key = set.Find(static_cast<PropertyId>(id));
        if (!key || key->id != id || key->Nests()) return std::nullopt;
        keys.push_back({key->id, std::string(key->bytes)});
    }
    return keys;
}

std::optional<Identity> IdentityOf(const SDOConfig* set) {
    if (!set) return std::nullopt;
    const std::optional<u32> type = set->FindU32(SSPROP_OBJECT_TYPE_U32);
    std::optional<Keys> keys = KeysOf(*set);
    if (!type || !keys) return std::nullopt;
    return Identity{*type, std::move(*keys), set->FindU32(SSPROP_OWNER_PLUGIN_U32)};
}

}  // namespace standin
