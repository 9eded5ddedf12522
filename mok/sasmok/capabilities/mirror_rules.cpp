/*
 * Works out on plain numbers how mirrored disks are split into spans and which sizes may go
 * together. The span search starts with few long spans and tries ever more of them. The size part
 * groups ascending sizes into classes by MatchesBySize and keeps an even number from each.
 */
#include "sasmok/capabilities/mirror_rules.h"

#include <algorithm>

#include "platform/storelib/logical_drive.h"

namespace sasmok {
namespace {

constexpr u32 kFewestSpans = 2;
constexpr float kMostWaste = 0.5F;
constexpr size_t kMostSizeClasses = 5;

constexpr u32 EvenPart(u32 n) { return n - n % 2; }

SpanShape Cut(u32 disks, u32 spans) { return {spans, EvenPart(disks / spans)}; }

u32 SpansToStartWith(u32 disks) {
    const u32 fullSpans = disks / MR_MAX_ROW_SIZE;
    if (fullSpans == 0) return kFewestSpans;
    // Below the depth limit, one span more than the full rows keeps each span shorter than
    // MR_MAX_ROW_SIZE.
    return fullSpans < MR_MAX_SPAN_DEPTH ? fullSpans + 1 : fullSpans;
}

struct SizeClass {
    u64 size;  // of the disk that opened it
    u32 disks;
};

std::vector<SizeClass> SizeClassesOf(std::span<const u64> sizes) {
    std::vector<SizeClass> classes;
    for (const u64 size : sizes) {
        bool counted = false;
        for (SizeClass& sizeClass : classes) {
            // Ascending input keeps a size from matching two classes, since a later class opens at
            // more than twice the size of the one before.
            if (!MatchesBySize(sizeClass.size, size)) continue;
            ++sizeClass.disks;
            counted = true;
        }
        if (!counted && classes.size() < kMostSizeClasses) classes.push_back({size, 1});
    }
    return classes;
}

}  // namespace

SpanShape GetOptimumNumberofSpansForRAID10E(u32 n) {
    const u32 disks = EvenPart(n);
    SpanShape best = Cut(disks, SpansToStartWith(disks));

    // More spans are worth a few disks: each wasteful try raises the number that may be given up.
    u32 tolerance = 0;
    for (u32 spans = best.spans; spans <= MR_MAX_SPAN_DEPTH; ++spans) {
        const SpanShape shape = Cut(disks, spans);
        if (shape.spanLength == 0) break;
        // With 12 disks, and limits that allow it, 4 spans use 8 and are refused at tolerance 1, 5
        // spans use 10 and pass at tolerance 2, and 6 spans then use all 12.
        if (shape.Disks() < best.Disks()) ++tolerance;
        if (shape.Disks() + tolerance >= best.Disks()) {
            best = shape;
            tolerance = 0;
        }
    }
    return best;
}

bool MatchesBySize(u64 a, u64 b) {
    // Also keeps two sizes of 0 from dividing 0 by 0.
    if (a == b) return true;
    const auto [smaller, larger] = std::minmax(a, b);
    return static_cast<float>(larger - smaller) / static_cast<float>(larger) <= kMostWaste;
}

std::vector<size_t> comparediskinspan(std::span<const u64> sizes) {
    std::vector<size_t> kept;
    size_t first = 0;
    for (const SizeClass& sizeClass : SizeClassesOf(sizes)) {
        const size_t end = std::min(first + EvenPart(sizeClass.disks), sizes.size());
        for (size_t position = first; position < end; ++position) kept.push_back(position);
        // Steps over the odd disk that was left out: sizes 100, 110, 120, 300, 310 keep positions
        // 0, 1, 3 and 4.
        first += sizeClass.disks;
    }
    return kept;
}

}  // namespace sasmok
