/*
 * Puts a stored object into short words for a table row or a line of text. Separate builders read
 * the properties for label, kind, size, state, health and description, and Summarize sets their
 * results side by side; a part with nothing to say is an empty string that the joining helper
 * skips. All of it comes from the object's own set except a virtual disk's members, which are
 * looked up in the store.
 */
#include "standin/runner/summary.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "platform/host/controller_masks.h"
#include "platform/host/disk_masks.h"
#include "standin/json/reader.h"
#include "standin/rig/store_view.h"
#include "standin/rig/vocabulary.h"

namespace standin {
namespace {

constexpr Word kTypes[] = {
    {"Controller", SS_OBJ_CONTROLLER},     {"Connector", SS_OBJ_CHANNEL},
    {"Battery", SS_OBJ_BATTERY},           {"Disk", SS_OBJ_ARRAY_DISK},
    {"Virtual disk", SS_OBJ_VIRTUAL_DISK}, {"Tape", SS_OBJ_TAPE},
    {"Enclosure", SS_OBJ_ENCLOSURE},       {"Pass-through disk", SS_OBJ_EPD_DISK},
};
constexpr Word kEnclosureTypes[] = {{"Backplane", ENCLOSURE_TYPE_BACKPLANE},
                                    {"Sled", ENCLOSURE_TYPE_SLED}};
constexpr Word kLevels[] = {
    {"RAID0", SS_RAID0},   {"RAID1", SS_RAID1},   {"RAID5", SS_RAID5},
    {"RAID6", SS_RAID6},   {"RAID10", SS_RAID10}, {"RAID50", SS_RAID50},
    {"RAID60", SS_RAID60}, {"RAID1E", SS_RAID1E}, {"SSD cache", SS_RAID_SSD_CACHE},
};
constexpr Word kBuses[] = {{"SATA", SS_BUS_SATA}, {"SAS", SS_BUS_SAS}, {"NVMe", SS_BUS_PCIE}};
constexpr Word kMedia[] = {{"HDD", SS_MEDIA_HDD}, {"SSD", SS_MEDIA_SSD}};
constexpr Word kHealths[] = {
    {"unknown", SS_HEALTH_UNKNOWN},
    {"ok", SS_HEALTH_NORMAL},
    {"WARNING", SS_HEALTH_NON_CRITICAL},
    {"CRITICAL", SS_HEALTH_CRITICAL},
};
constexpr Word kDiskAttributes[] = {
    {"global spare", ATTRIB_DISK_GLOBAL_SPARE},
    {"dedicated spare", ATTRIB_DISK_DEDICATED_SPARE},
    {"failure predicted", ATTRIB_DISK_PREDICTIVE_FAILURE},
};

// An empty optional equals no number, so an absent value gives the same empty string as one that
// is not in the table.
std::string WordFor(std::span<const Word> words, std::optional<u32> value) {
    for (const Word& word : words) {
        if (value == word.value) return std::string(word.text);
    }
    return "";
}

void Append(std::string& text, const char* separator, std::string_view more) {
    // The separator goes only between two non-empty parts, so callers can pass parts that may be
    // missing: "SAS" and "" stay "SAS".
    if (!text.empty() && !more.empty()) text += separator;
    text += more;
}

// The object's keys, without the controller's number unless that is all there is.
std::string Address(const Set& object) {
    const std::vector<u32> keys = object.Numbers(SSPROP_NEXUS_LIST_U32);
    std::string address;
    for (const u32 key : keys) {
        // Controller 0 with the further keys 0, 1 and 3 gives "0:1:3", while a controller's own
        // key set gives "0". A key that is listed but has no number shows as "?".
        if (key == SSPROP_GLOBAL_CONTROLLERNUM_U32 && keys.size() > 1) continue;
        const std::optional<u32> number = object.U32(static_cast<PropertyId>(key));
        Append(address, ":", number ? std::to_string(*number) : "?");
    }
    return address;
}

std::string Kind(const Set& object) {
    std::string kind = WordFor(kLevels, object.U32(SSPROP_RAIDLEVEL_U32));
    // A RAID level settles the kind for any type of object. Bus and medium are used only for a
    // disk without one, as in "SAS SSD".
    if (!kind.empty() || object[SSPROP_OBJECT_TYPE_U32] != SS_OBJ_ARRAY_DISK) return kind;
    kind = WordFor(kBuses, object.U32(SSPROP_BUS_PROTOCOL_U32));
    Append(kind, " ", WordFor(kMedia, object.U32(SSPROP_MEDIA_TYPE_U32)));
    return kind;
}

std::string Size(const Set& object) {
    constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    constexpr double kStep = 1024;
    const std::optional<u64> bytes = object.U64(SSPROP_SIZE_U64);
    if (!bytes) return "";
    double amount = static_cast<double>(*bytes) / kStep;
    size_t unit = 0;
    // 1610612736 bytes are 1572864 KiB, then 1536 MiB, then 1.5 GiB. The largest u64 comes to 16
    // EiB after five divisions, which is the last entry of kUnits, so the index stays in range.
    for (; amount >= kStep; ++unit) amount /= kStep;
    // The amount has four digits at most before the point: 1023.96 stays below the step but is
    // rounded to "1024.0".
    char text[sizeof "1024.0 KiB"];
    std::snprintf(text, sizeof text, "%.1f %s", amount, kUnits[unit]);
    return text;
}

std::string State(const Set& object) {
    std::string state = StateWords(object.U64(SSPROP_STATE_U64).value_or(0));
    // An empty optional compares less than any number, so absent progress and zero progress both
    // add nothing.
    if (const auto progress = object.U32(SSPROP_PROGRESS_U32); progress > 0u) {
        Append(state, " ", std::to_string(*progress) + "%");
    }
    if (object[SSPROP_OBJECT_TYPE_U32] != SS_OBJ_ARRAY_DISK) return state;
    // The mask is read with these meanings for disks only, hence the return above for other types.
    const u32 attributes = object.U32(SSPROP_ATTRIBUTES_MASK_U32).value_or(0);
    for (const Word& attribute : kDiskAttributes) {
        if (attributes & attribute.value) Append(state, ", ", attribute.text);
    }
    return state;
}

std::string TextOf(const Set& object, PropertyId id) {
    const std::string text = object.String(id).value_or("");
    // Cuts trailing spaces. When there is nothing but spaces the search returns npos, and npos + 1
    // wraps to 0, which leaves an empty string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// A spanned virtual disk leaves it to its spans to name the disks.
std::string Members(const Set& object) {
    const StoreView store;
    if (object[SSPROP_OBJECT_TYPE_U32] != SS_OBJ_VIRTUAL_DISK) return "";
    if (!store.Objects(SS_OBJ_VIRTUAL_DISK, object).empty()) return "";
    const std::string disks = Addresses(store.Objects(SS_OBJ_ARRAY_DISK, object));
    return disks.empty() ? "" : "on " + disks;
}

std::string Description(const Set& object) {
    const std::string vendor = TextOf(object, SSPROP_VENDOR_STRING);
    const std::string device = TextOf(object, SSPROP_OS_DEVICE_NAME_STRING);
    std::string text = TextOf(object, SSPROP_NAME_STRING);
    if (vendor != "Unknown") Append(text, " ", vendor);
    Append(text, " ", TextOf(object, SSPROP_PRODUCT_ID_STRING));
    if (!device.empty()) Append(text, " ", '(' + device + ')');
    Append(text, " ", Members(object));
    return text;
}

}  // namespace

std::string Label(const Set& object) {
    const u32 type = object.U32(SSPROP_OBJECT_TYPE_U32).value_or(0);
    const std::optional<u32> span = object.U32(SSPROP_SPAN_INDEX_U32);
    // A span is a virtual disk that has a span index, and it is named by that index instead of an
    // address.
    if (type == SS_OBJ_VIRTUAL_DISK && span) return "Span " + std::to_string(*span);
    std::string label = WordFor(kTypes, type);
    if (type == SS_OBJ_ENCLOSURE) {
        // Enclosure types outside the small table keep the general word "Enclosure".
        const std::string special = WordFor(kEnclosureTypes, object.U32(SSPROP_ENCLOSURE_TYPE_U32));
        if (!special.empty()) label = special;
    }
    if (label.empty()) label = NameOf(Vocabulary::ObjectType, type);
    Append(label, " ", Address(object));
    return label;
}

std::optional<u32> LevelNamed(std::string_view name) {
    // The name must match exactly, letter case included.
    const Word* level = std::ranges::find(kLevels, name, &Word::text);
    if (level == std::end(kLevels)) return std::nullopt;
    return static_cast<u32>(level->value);
}

std::string DescribeLayout(const Set& result) {
    if (!result.Has(SSPROP_RAIDLEVEL_U32) || !result.Has(SSPROP_DISK_LIST)) return "";
    std::string text =
        Kind(result) + " up to " + Size(result) + " on " + Addresses(result.Sets(SSPROP_DISK_LIST));
    const std::string spares = Addresses(result.Sets(SSPROP_DEDICATED_HOTSPARE_LIST));
    return spares.empty() ? text : text + "; possible spares " + spares;
}

std::string Addresses(const std::vector<Set>& disks) {
    std::string addresses;
    for (const Set& disk : disks) Append(addresses, ", ", Address(disk));
    return addresses;
}

Summary Summarize(const Set& object) {
    // The order has to follow SUMMARY_HEADINGS, as the array's elements carry no names.
    return {Label(object),
            Kind(object),
            Size(object),
            State(object),
            WordFor(kHealths, object.U32(SSPROP_STATUS_U32)),
            Description(object)};
}

}  // namespace standin
