/*
 * Turns a seeded random engine into damaged bytes and ends a run that hangs. Spoil overwrites data
 * in place and keeps its length, while Reshape works on a copy and may shorten or lengthen it.
 * Every draw comes from the one engine, so the damage depends on the seed and the order of calls,
 * and threads that share a garbler must take turns under a lock. The watchdog waits on its own
 * thread for a flag that its destructor sets.
 */
#include "tests/system/garbling.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "standin/runner/records.h"

namespace standin {
namespace {

// Counts and lengths mostly sit in the head of a record.
constexpr std::size_t kHeadSize = 16;
constexpr u32 kMostSpoilings = 4;
constexpr std::size_t kMostUnendedRun = 64;
constexpr std::size_t kMostRunOn = 300;
constexpr std::size_t kWidths[] = {1, 2, 4, 8};

enum Spoiling : u8 { kRandomByte, kExtremeNumber, kUnendedText, kAllOnes, kAllZeros, kSpoilings };

}  // namespace

// Needs a width no larger than the data, or the room wraps around. Rounding down to a multiple of
// the width keeps the number inside: 21 bytes and width 4 leave room 18, and a draw of 17 becomes
// 16, which ends at byte 19.
std::size_t Garbler::Offset(std::span<u8> data, std::size_t width) {
    const std::size_t room = data.size() - width + 1;
    const auto bound = static_cast<u32>(Chance(2) ? std::min(room, kHeadSize) : room);
    return Below(bound) / width * width;
}

u64 Garbler::Extreme(std::size_t width, std::size_t bufferSize) {
    // Shifting a u64 by 64 bits is undefined, so the widest field takes its maximum directly.
    const u64 most =
        width == sizeof(u64) ? std::numeric_limits<u64>::max() : (u64{1} << (width * 8)) - 1;
    const u64 choices[] = {0,        1, 2, most, most - 1, most / 2 + 1, bufferSize, bufferSize + 1,
                           engine_()};
    // The mask cuts the choice to the field: a buffer size of 300 becomes 44 in one byte.
    return choices[Below(std::size(choices))] & most;
}

void Garbler::Spoil(std::span<u8> data) {
    // Below(0) would draw from the whole u32 range and index past the data.
    if (data.empty()) return;
    const auto kind = static_cast<Spoiling>(Below(kSpoilings));
    if (kind == kAllOnes || kind == kAllZeros) {
        std::ranges::fill(data, kind == kAllOnes ? 0xFF : 0);
        return;
    }
    for (u32 n = 1 + Below(kMostSpoilings); n > 0; --n) {
        if (kind == kRandomByte) {
            data[Below(static_cast<u32>(data.size()))] = Byte();
        } else if (kind == kExtremeNumber) {
            const std::size_t width = kWidths[Below(std::size(kWidths))];
            // This still uses up a turn, so very short data may come out unchanged.
            if (width > data.size()) continue;
            const FieldPlace place{static_cast<u32>(Offset(data, width)), static_cast<u32>(width),
                                   Shown::Number};
            PutNumber(data, place, Extreme(width, data.size()));
        } else {
            const std::size_t start = Below(static_cast<u32>(data.size()));
            const std::size_t run =
                std::min<std::size_t>(data.size() - start, 1 + Below(kMostUnendedRun));
            std::ranges::fill(data.subspan(start, run), 'X');
        }
    }
}

std::vector<u8> Garbler::Reshape(std::span<const u8> data) {
    std::vector<u8> reshaped(data.begin(), data.end());
    switch (Below(3)) {
        case 0: Spoil(reshaped); break;
        // The bound is one more than the size, so both an empty and an uncut reply can occur.
        case 1: reshaped.resize(Below(static_cast<u32>(reshaped.size() + 1))); break;
        default:
            for (u32 n = Below(kMostRunOn); n > 0; --n) reshaped.push_back(Byte());
    }
    return reshaped;
}

std::string Garbler::UnendedText(std::size_t size) {
    std::string text(size, ' ');
    // Printable, so that it also reaches whatever trims or checks the characters.
    for (char& c : text) c = static_cast<char>('!' + Below('~' - '!' + 1));
    return text;
}

// The thread is the last member declared, so the mutex, condition and flag exist before it starts.
Watchdog::Watchdog(std::chrono::seconds limit, std::string run)
    : thread_([this, limit, run = std::move(run)] {
          std::unique_lock lock(mutex_);
          if (done_.wait_for(lock, limit, [this] { return finished_; })) return;
          std::fprintf(stderr, "%s did not finish within %llds\n", run.c_str(),
                       static_cast<long long>(limit.count()));
          std::abort();
      }) {}

Watchdog::~Watchdog() {
    {
        const std::lock_guard lock(mutex_);
        // Set under the lock, so that the thread cannot miss it between testing the flag and going
        // to sleep.
        finished_ = true;
    }
    done_.notify_all();
    thread_.join();
}

}  // namespace standin
