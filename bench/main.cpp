// Measures how the plug-in scales on simulated hardware, and prints each figure as "name: value":
// first the ratios, each within this one run, then the absolute values behind them. The ratios
// that compare against the time spent in the controller libraries leave out what the plug-in
// waits on purpose, since the rig's clock makes its sleeps instant.
#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "bench/machines.h"
#include "bench/measures.h"

namespace standin {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kRequestLatency{1};
constexpr milliseconds kNoLatency{0};

constexpr int kFewEvents = 1'000;
constexpr int kManyEvents = 10'000;
constexpr int kFewRounds = 200;
constexpr int kManyRounds = 2'000;
constexpr int kManyControllers = 16;

// How many kinds of request are shown for each count, the most frequent first.
constexpr std::size_t kLargestKinds = 5;

// Short runs are taken at their best of a few, since other work on the machine slows some of them.
// The two sizes of a growth take turns, so that both meet the same spells of load.
constexpr int kCommandRepeats = 3;
constexpr int kGrowthRepeats = 7;

struct Growth {
    Timed smaller;
    Timed larger;
};

template <typename Measure>
Growth FastestOfEach(Measure measure, int smaller, int larger) {
    Growth fastest{measure(smaller), measure(larger)};
    for (int run = 1; run < kGrowthRepeats; ++run) {
        const Timed small = measure(smaller);
        const Timed large = measure(larger);
        if (small.wall < fastest.smaller.wall) fastest.smaller = small;
        if (large.wall < fastest.larger.wall) fastest.larger = large;
    }
    return fastest;
}

struct Figure {
    std::string name;
    double value;
};

struct Figures {
    std::vector<Figure> ratios;
    std::vector<Figure> absolutes;

    void Ratio(const std::string& name, double value) { ratios.push_back({name, value}); }
    void Absolute(const std::string& name, double value) { absolutes.push_back({name, value}); }
    void Absolute(const std::string& name, Seconds value) { Absolute(name, value.count()); }
};

double Over(Seconds part, Seconds whole) { return part / whole; }

void DiscoverOverhead(Rig& rig, Figures& figures) {
    const Timed discover = FirstDiscover(rig, LargeServer(), kRequestLatency).timed;
    figures.Ratio("discover_overhead", Over(discover.wall, discover.inLibraries));
    figures.Absolute("discover_seconds", discover.wall);
    figures.Absolute("discover_library_seconds", discover.inLibraries);
}

void CommandOverhead(Rig& rig, Figures& figures) {
    CreateAndDelete command = CreateThenDelete(rig, kRequestLatency);
    for (int run = 1; run < kCommandRepeats; ++run) {
        const CreateAndDelete next = CreateThenDelete(rig, kRequestLatency);
        const auto overhead = [](const CreateAndDelete& both) {
            return both.create.wall + both.remove.wall - both.create.inLibraries -
                   both.remove.inLibraries;
        };
        if (overhead(next) < overhead(command)) command = next;
    }
    const Seconds wall = command.create.wall + command.remove.wall;
    const Seconds inLibraries = command.create.inLibraries + command.remove.inLibraries;
    figures.Ratio("command_overhead", Over(wall, inLibraries));
    figures.Absolute("create_seconds", command.create.wall);
    figures.Absolute("delete_seconds", command.remove.wall);
    figures.Absolute("command_library_seconds", inLibraries);
    figures.Absolute("command_waits_on_rig_clock_seconds",
                     command.create.onRigClock + command.remove.onRigClock);
}

// The total, the most frequent kinds, and the reconstruction reads, which each disk once asked of
// every virtual disk.
void ReportRequests(Figures& figures, const std::string& name, const Counted& counted) {
    figures.Absolute(name + "_requests", static_cast<double>(counted.timed.requests));
    std::vector<std::pair<std::string, u64>> kinds(counted.kinds.begin(), counted.kinds.end());
    std::ranges::stable_sort(kinds, std::greater{}, &std::pair<std::string, u64>::second);
    kinds.resize(std::min(kinds.size(), kLargestKinds));
    for (const auto& [kind, count] : kinds) {
        figures.Absolute(name + "_requests_" + kind, static_cast<double>(count));
    }
    const auto reads = counted.kinds.find("SL_GET_RECONSTRUCTION_INFO");
    figures.Absolute(name + "_reconstruction_reads",
                     reads == counted.kinds.end() ? 0.0 : static_cast<double>(reads->second));
}

void RequestGrowth(Rig& rig, Figures& figures) {
    const Counted small = FirstDiscover(rig, ShelvesMachine(1, 6), kNoLatency);
    const Counted large = FirstDiscover(rig, ShelvesMachine(10, 60), kNoLatency);
    figures.Ratio("request_growth",
                  static_cast<double>(large.timed.requests) / small.timed.requests);
    ReportRequests(figures, "discover_24_disks", small);
    ReportRequests(figures, "discover_240_disks", large);
}

void PulledDisk(Rig& rig, Figures& figures) {
    ReportRequests(figures, "pulled_disk_of_240", PullOneDisk(rig));
}

// The ratio of the wall times, then each size's wall and processor time.
void ReportTimes(Figures& figures, const std::string& ratio, const Growth& growth,
                 const std::string& smaller, const std::string& larger) {
    figures.Ratio(ratio, Over(growth.larger.wall, growth.smaller.wall));
    figures.Absolute(smaller + "_seconds", growth.smaller.wall);
    figures.Absolute(larger + "_seconds", growth.larger.wall);
    figures.Absolute(smaller + "_cpu_seconds", growth.smaller.cpu);
    figures.Absolute(larger + "_cpu_seconds", growth.larger.cpu);
}

void ControllerGrowth(Rig& rig, Figures& figures) {
    const Growth growth = FastestOfEach(
        [&](int controllers) {
            return FirstDiscover(rig, ControllersMachine(controllers), kNoLatency).timed;
        },
        1, kManyControllers);
    ReportTimes(figures, "controller_growth", growth, "discover_1_controller",
                "discover_16_controllers");
}

void StormGrowth(Rig& rig, Figures& figures) {
    const Growth growth =
        FastestOfEach([&](int events) { return DrainStorm(rig, events); }, kFewEvents, kManyEvents);
    ReportTimes(figures, "storm_growth", growth, "storm_1000_events", "storm_10000_events");
}

void MemoryGrowth(Rig& rig, Figures& figures) {
    const HeapAfter heap = HeapAfterRounds(rig, kFewRounds, kManyRounds);
    figures.Ratio("memory_growth", static_cast<double>(heap.more) / heap.fewer);
    figures.Absolute("heap_after_200_rounds_bytes", static_cast<double>(heap.fewer));
    figures.Absolute("heap_after_2000_rounds_bytes", static_cast<double>(heap.more));
}

void Print(const std::vector<Figure>& figures) {
    for (const Figure& figure : figures) std::cout << figure.name << ": " << figure.value << '\n';
}

using Measure = void (*)(Rig&, Figures&);

struct Named {
    const char* name;
    Measure measure;
};

constexpr Named kMeasures[] = {
    {"discover_overhead", DiscoverOverhead}, {"command_overhead", CommandOverhead},
    {"request_growth", RequestGrowth},       {"pulled_disk", PulledDisk},
    {"controller_growth", ControllerGrowth}, {"storm_growth", StormGrowth},
    {"memory_growth", MemoryGrowth},
};

bool Wanted(const Named& measure, const std::vector<std::string>& names) {
    return names.empty() || std::ranges::find(names, measure.name) != names.end();
}

void Run(const std::vector<std::string>& names) {
    const auto start = std::chrono::steady_clock::now();
    Rig rig;
    Figures figures;
    for (const Named& measure : kMeasures) {
        if (Wanted(measure, names)) measure.measure(rig, figures);
    }
    figures.Absolute("total_seconds", Seconds(std::chrono::steady_clock::now() - start));
    Print(figures.ratios);
    Print(figures.absolutes);
}

}  // namespace
}  // namespace standin

// Without arguments, every figure; otherwise the named ones, for profiling.
int main(int argc, char** argv) try {
    standin::Run(std::vector<std::string>(argv + 1, argv + argc));
    return 0;
} catch (const std::exception& error) {
    std::cerr << "bench: " << error.what() << '\n';
    return 1;
}
