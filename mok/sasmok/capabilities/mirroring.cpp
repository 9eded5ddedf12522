#include "sasmok/capabilities/mirroring.h"

#include <algorithm>
#include <array>

#include "sasmok/core/log.h"
#include "sasmok/core/property_sets.h"
#include "sasmok/core/slots.h"

namespace sasmok {
namespace {

constexpr u32 kConnectors = 2;
constexpr u32 kEnclosuresPerConnector = 16;
constexpr u32 kDisksPerEnclosure = 24;
constexpr u32 kPairedPositions = 8;  // enclosures with higher ids take no part in pairing
constexpr u32 kFewestDisksInOneEnclosure = 4;

// Where a disk at each position looks for a partner, best first. Its own enclosure comes last.
constexpr u32 compPositions[kPairedPositions][kPairedPositions] = {
    {5, 6, 7, 1, 2, 3, 4, 0},  //
    {4, 6, 7, 0, 2, 3, 5, 1},  //
    {4, 5, 7, 0, 1, 3, 6, 2},  //
    {4, 5, 6, 0, 1, 2, 7, 3},  //
    {1, 2, 3, 5, 6, 7, 0, 4},  //
    {0, 2, 3, 4, 6, 7, 1, 5},  //
    {0, 1, 3, 4, 5, 7, 2, 6},  //
    {0, 1, 2, 4, 5, 6, 3, 7},
};

struct _DISK {
    const SDOConfig* arraydisks;
    u64 freeSpace;
};
using Disks = std::vector<_DISK>;

// The disks by connector and enclosure id, the smallest of each enclosure first.
using _ENCLOSURE = Disks;
using _CHANNEL = std::array<_ENCLOSURE, kEnclosuresPerConnector>;
using _IM = std::array<_CHANNEL, kConnectors>;

// Stable, so that equal disks which were paired stay side by side.
void SortByFreeSpace(Disks& disks) { std::ranges::stable_sort(disks, {}, &_DISK::freeSpace); }

_IM MapOf(SetList disks) {
    _IM map;
    for (const SDOConfig* disk : disks) {
        const u32 connector = U32OrZero(disk, SSPROP_CHANNEL_U32);
        const u32 enclosureId = U32OrZero(disk, SSPROP_ENCLOSUREID_U32);
        if (connector >= kConnectors || enclosureId >= kEnclosuresPerConnector) continue;
        _ENCLOSURE& enclosure = map[connector][enclosureId];
        if (enclosure.size() == kDisksPerEnclosure) continue;
        enclosure.push_back({disk, U64OrZero(disk, SSPROP_LARGESTCONTIGUOUSFREESPACE_U64)});
    }
    for (_CHANNEL& channel : map) std::ranges::for_each(channel, SortByFreeSpace);
    return map;
}

// Null unless exactly one enclosure has disks.
const _ENCLOSURE* OnlyEnclosureOf(const _IM& map) {
    const _ENCLOSURE* only = nullptr;
    for (const _CHANNEL& channel : map) {
        for (const _ENCLOSURE& enclosure : channel) {
            if (enclosure.empty()) continue;
            if (only) return nullptr;
            only = &enclosure;
        }
    }
    return only;
}

_DISK TakeNext(_ENCLOSURE& enclosure) {
    const _DISK next = enclosure.front();
    enclosure.erase(enclosure.begin());
    return next;
}

// False when there is no disk for one side. An enclosure may be its own partner.
bool MakePair(_ENCLOSURE& served, _ENCLOSURE& partner, Disks* paired) {
    const size_t neededFromPartner = &partner == &served ? 2 : 1;
    if (served.empty() || partner.size() < neededFromPartner) return false;
    paired->push_back(TakeNext(served));
    paired->push_back(TakeNext(partner));
    return true;
}

// Pairs across the connectors first, and then what is left on the first connector.
Disks getSpansForIM(_IM map, u32 expected) {
    Disks paired;
    const auto pairUp = [&](_ENCLOSURE& served, _ENCLOSURE& partner) {
        while (paired.size() < expected && MakePair(served, partner, &paired)) {
        }
    };
    _CHANNEL& first = map[0];
    _CHANNEL& second = map[1];
    for (u32 position = 0; position < kPairedPositions; ++position) {
        pairUp(first[position], second[position]);
    }
    for (u32 position = 0; position < kPairedPositions; ++position) {
        for (const u32 partner : compPositions[position]) pairUp(first[position], first[partner]);
    }
    return paired;
}

std::vector<const SDOConfig*> OfMatchingSizes(Disks disks) {
    SortByFreeSpace(disks);
    std::vector<u64> sizes;
    for (const _DISK& disk : disks) sizes.push_back(disk.freeSpace);

    std::vector<const SDOConfig*> kept;
    for (const size_t place : comparediskinspan(sizes)) kept.push_back(disks[place].arraydisks);
    return kept;
}

std::vector<const SDOConfig*> MirrorDisksinEnclosure(const _ENCLOSURE& enclosure) {
    std::vector<const SDOConfig*> kept = OfMatchingSizes(enclosure);
    if (kept.size() < kFewestDisksInOneEnclosure) kept.clear();
    return kept;
}

// Empty when no mirror can be formed.
std::vector<const SDOConfig*> InMirrorOrder(SetList disks, u32 expected) {
    _IM map = MapOf(disks);
    if (const _ENCLOSURE* only = OnlyEnclosureOf(map)) return MirrorDisksinEnclosure(*only);
    return OfMatchingSizes(getSpansForIM(std::move(map), expected));
}

}  // namespace

u32 getOrderedSpanForIM(std::vector<const SDOConfig*>* disks, u32 expected) {
    return ContainedStatus("getOrderedSpanForIM", [&] {
        std::vector<const SDOConfig*> ordered = InMirrorOrder(*disks, expected);
        if (ordered.empty()) return SS_STATUS_ERROR;
        *disks = std::move(ordered);
        return SS_STATUS_SUCCESS;
    });
}

}  // namespace sasmok
