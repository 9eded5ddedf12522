#include "standin/host/census.h"

#include <array>
#include <atomic>

#include "standin/host/support/internal.h"

namespace standin {
namespace {

constexpr std::array kNames{"memory block", "set",   "list",   "queue",
                            "mutex",        "event", "thread", "library"};
constexpr std::array kPlurals{"memory blocks", "sets",   "lists",   "queues",
                              "mutexes",       "events", "threads", "libraries"};
static_assert(kNames.size() == static_cast<size_t>(Resource::Count));

// Relaxed, so that counting does not order threads and hide their races from the sanitizer.
std::array<std::atomic<long>, kNames.size()> counts;

std::atomic<long>& CountOf(Resource resource) { return counts[static_cast<size_t>(resource)]; }

}  // namespace

void CountCreated(Resource resource) { CountOf(resource).fetch_add(1, std::memory_order_relaxed); }

void CountReleased(Resource resource) { CountOf(resource).fetch_sub(1, std::memory_order_relaxed); }

long Alive(Resource resource) { return CountOf(resource).load(std::memory_order_relaxed); }

Census TakeCensus() {
    Census census;
    for (size_t i = 0; i < census.size(); ++i) census[i] = Alive(static_cast<Resource>(i));
    return census;
}

std::string DescribeAlive(const Census& before) {
    std::string text;
    for (size_t i = 0; i < counts.size(); ++i) {
        const long count = Alive(static_cast<Resource>(i)) - before[i];
        if (count <= 0) continue;
        if (!text.empty()) text += ", ";
        text += std::to_string(count) + " " + (count == 1 ? kNames[i] : kPlurals[i]);
    }
    return text;
}

}  // namespace standin
