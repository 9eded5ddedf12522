// Seeded corruption of what comes from outside, and a watchdog for a run that never ends.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/types.h"

namespace standin {

// Spoils bytes in the ways that replies go wrong: random values, counts and lengths at their
// extremes or beyond the buffer, and text that runs to the end of its field.
class Garbler {
  public:
    explicit Garbler(u64 seed) : engine_(seed) {}

    // One chance in `odds` that anything is done at all.
    bool Chance(u32 odds) { return Below(odds) == 0; }
    u32 Below(u32 bound) { return std::uniform_int_distribution<u32>(0, bound - 1)(engine_); }
    u8 Byte() { return static_cast<u8>(Below(256)); }

    // A few spoilings of one kind each.
    void Spoil(std::span<u8> data);

    // As sent, with some of its bytes spoiled, cut short or run on.
    std::vector<u8> Reshape(std::span<const u8> data);

    // A text of `size` characters, none of them a terminator.
    std::string UnendedText(std::size_t size);

  private:
    std::size_t Offset(std::span<u8> data, std::size_t width);
    u64 Extreme(std::size_t width, std::size_t bufferSize);

    std::mt19937_64 engine_;
};

// Aborts the program, naming the run, unless it is destroyed within `limit`. A hang would otherwise
// show only as the test's time running out, without the seed that caused it.
class Watchdog {
  public:
    Watchdog(std::chrono::seconds limit, std::string run);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

  private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};

}  // namespace standin
