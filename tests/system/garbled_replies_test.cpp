// The example scenarios, played while the controllers, the drives and the management controller
// answer with spoiled bytes and the controllers log events of random content. Commands may fail;
// the sanitizers see to the memory, a watchdog to a run that never ends, and the rig to what is
// left behind.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "standin/hardware/control.h"
#include "standin/runner/scenario.h"
#include "tests/support/plugin_test.h"
#include "tests/system/garbling.h"

namespace standin {
namespace {

using namespace std::chrono_literals;

// Runs of each scenario, and how often a reply is spoiled in them, one run after another. Each
// odds is played with and without a backlog. The runs are dealt into shares, to run side by side.
constexpr u32 kRunsPerScenario = 6;
constexpr u32 kShares = 2;
constexpr u32 kSpoilOdds[] = {2, 6, 24};
constexpr u32 kEventsAfterEachStep = 2;
constexpr u32 kNoEventOdds = 3;
constexpr auto kRunLimit = 60s;
constexpr u32 kMostUntouched = 2000;

// The largest event code that firmware logs, with some room above it.
constexpr u32 kEventCodes = 640;

// Mostly a kind of argument that the plug-in reads, about a device or drive that may be there.
constexpr u8 kArgumentKinds[] = {
    MR_EVT_ARGS_NONE,          MR_EVT_ARGS_CDB_SENSE, MR_EVT_ARGS_LD,
    MR_EVT_ARGS_LD_COUNT,      MR_EVT_ARGS_LD_LBA,    MR_EVT_ARGS_LD_OWNER,
    MR_EVT_ARGS_LD_LBA_PD_LBA, MR_EVT_ARGS_LD_PROG,   MR_EVT_ARGS_LD_STATE,
    MR_EVT_ARGS_LD_STRIP,      MR_EVT_ARGS_PD,        MR_EVT_ARGS_PD_ERR,
    MR_EVT_ARGS_PD_LBA,        MR_EVT_ARGS_PD_LBA_LD, MR_EVT_ARGS_PD_PROG,
    MR_EVT_ARGS_PD_STATE,      MR_EVT_ARGS_STR,       MR_EVT_ARGS_LD_PROP,
    MR_EVT_ARGS_PD_SPARE,      MR_EVT_ARGS_PD_INDEX,  MR_EVT_ARGS_PD_LBA_LBA,
    MR_EVT_ARGS_PD_MISSING,    MR_EVT_ARGS_PD_PD,     MR_EVT_ARGS_PD_POWER_STATE,
};
constexpr u16 kFewIds = 24;
// Where the arguments' records keep a device id or a target id.
constexpr std::size_t kIdOffsets[] = {0, 4, 8, 12, 16};

// Every key of the plug-in's own, so that the settings are not taken for a first start's and the
// events logged before the monitors start are read back from the controller. A long backlog is
// fetched in one read rather than delivered.
constexpr u32 kBacklog = 160;
const std::vector<SettingEntry> kReplayingSettings = {
    {"sasmok", "TerminateCommandCompleteTimeout", "10"},
    {"sasmok", "VDtoOSCorrelationTimeout", "30"},
    {"sasmok", "BtmDelayTime", "5"},
    {"sasmok", "SmartIRPollInterval", "600"},
    {"sasmok", "SmartIRRemindInterval", "86400"},
    {"sasmok", "ReportAlertsOnStart", "On"},
    {"sasmok", "ReportStartUpEvents", "On"},
};

// Alterations run on whichever thread asked, so they share the engine under a lock. In some runs
// the first controller replies are left whole, so that the run gets far before anything goes
// wrong. The management controller is asked far less often, and is spoiled from the start.
struct SharedGarbler {
    SharedGarbler(u64 seed, u32 spoilOdds)
        : garbler(seed),
          odds(spoilOdds),
          untouched(garbler.Chance(2) ? garbler.Below(kMostUntouched) : 0) {}

    // Whether the next reply is to be spoiled.
    bool Due() { return garbler.Chance(odds); }
    bool DueAfterPrefix() { return untouched == 0 ? Due() : (--untouched, false); }

    std::mutex mutex;
    Garbler garbler;
    u32 odds;
    u32 untouched;
};

// The data that a request sends is no reply, except the head of a pass-through, which the drive's
// answer fills in.
bool IsAnswer(const RecordedRequest& request) {
    return request.sent.empty() || request.record.cmdType == SL_PASSTHRU_CMD_TYPE;
}

// Its reply comes without a length, so it is always as long as was asked.
constexpr std::string_view kReplyWithoutLength = "ZQHIPMOEMGetSystemLockDown";

void SpoilReplies(const std::shared_ptr<SharedGarbler>& shared) {
    AlterReply({}, [shared](Reply& reply) {
        const std::lock_guard lock(shared->mutex);
        if (IsAnswer(reply.request) && shared->DueAfterPrefix()) {
            shared->garbler.Spoil(reply.data);
        }
    });
    AlterHardwareReply(EVERY_ENTRY, [shared](const HardwareCall& call, HardwareReply& reply) {
        const std::lock_guard lock(shared->mutex);
        Garbler& garbler = shared->garbler;
        if (!shared->Due()) return;
        if (garbler.Chance(4)) {
            reply.bytes.reset();  // a NULL answer that claims success
        } else if (reply.bytes && call.entry == kReplyWithoutLength) {
            garbler.Spoil(*reply.bytes);
        } else if (reply.bytes) {
            reply.bytes = garbler.Reshape(*reply.bytes);
        }
        if (garbler.Chance(4)) reply.offset = static_cast<u16>(garbler.Below(0x10000));
    });
}

MR_EVT_DETAIL RandomEvent(Garbler& garbler) {
    MR_EVT_DETAIL event{};
    auto* bytes = reinterpret_cast<u8*>(&event);
    for (std::size_t i = 0; i < sizeof event; ++i) bytes[i] = garbler.Byte();
    event.code = garbler.Below(kEventCodes);
    if (!garbler.Chance(4)) {
        event.argType = kArgumentKinds[garbler.Below(std::size(kArgumentKinds))];
    }
    for (const std::size_t offset : kIdOffsets) {
        const auto id = static_cast<u16>(garbler.Below(kFewIds));
        if (garbler.Chance(2)) std::memcpy(event.args.bytes + offset, &id, sizeof id);
    }
    const std::string text = garbler.UnendedText(sizeof event.description);
    std::ranges::copy(text, event.description);
    return event;
}

class GarbledReplies : public PluginTest,
                       public testing::WithParamInterface<std::tuple<const char*, u32>> {
  protected:
    void Play(const Scenario& scenario, u64 seed, u32 odds, bool replaying) {
        std::vector<SettingEntry> settings = scenario.settings;
        if (replaying) {
            settings.insert(settings.end(), kReplayingSettings.begin(), kReplayingSettings.end());
        }
        rig.Load(scenario.machine, {.settings = settings, .log = DebugLog::Off});
        const auto shared = std::make_shared<SharedGarbler>(seed, odds);
        if (replaying) LogBacklog(scenario.machine, *shared);
        SpoilReplies(shared);

        Stage stage{rig, {}};
        for (const Step& step : scenario.steps) {
            try {
                step(stage, SILENT_REPORT);
            } catch (const std::exception&) {
                // A refused command or a missing object; the run goes on.
            }
            rig.WaitUntilIdle();
            Receive(stage);
            EmitEvents(scenario.machine, *shared);
        }
        rig.Stop();
        EXPECT_EQ(rig.Leftovers(), "");
    }

    void Receive(Stage& stage) {
        for (const Notification& next : rig.TakeNotifications()) {
            for (const Set& result : next.Results()) stage.offered.push_back(result);
        }
    }

    void LogBacklog(const Machine& machine, SharedGarbler& shared) {
        for (std::size_t controller = 0; controller < machine.controllers.size(); ++controller) {
            const std::lock_guard lock(shared.mutex);
            for (u32 n = 0; n < kBacklog; ++n) {
                EmitEvent(rig.controller(controller).id(), RandomEvent(shared.garbler));
            }
        }
    }

    void EmitEvents(const Machine& machine, SharedGarbler& shared) {
        for (u32 n = 0; n < kEventsAfterEachStep; ++n) {
            MR_EVT_DETAIL event;
            std::size_t controller = 0;
            {
                const std::lock_guard lock(shared.mutex);
                if (shared.garbler.Chance(kNoEventOdds)) continue;
                event = RandomEvent(shared.garbler);
                controller = shared.garbler.Below(static_cast<u32>(machine.controllers.size()));
            }
            rig.controller(controller).Emit(event);
        }
    }
};

// "tour_json_1"
std::string ShareName(const testing::TestParamInfo<GarbledReplies::ParamType>& share) {
    std::string name = std::get<0>(share.param) + ('_' + std::to_string(std::get<1>(share.param)));
    std::ranges::replace_if(
        name, [](unsigned char c) { return !std::isalnum(c); }, '_');
    return name;
}

TEST_P(GarbledReplies, NeitherHurtNorHang) {
    const auto [file, share] = GetParam();
    const Scenario scenario = ReadScenario(ExamplePath(file));
    for (u32 run = share; run < kRunsPerScenario; run += kShares) {
        const u32 odds = kSpoilOdds[run % std::size(kSpoilOdds)];
        const bool replaying = run / std::size(kSpoilOdds) % 2 == 1;
        const std::string name = std::string(file) + " with seed " + std::to_string(run) +
                                 ", one reply in " + std::to_string(odds) + " spoiled" +
                                 (replaying ? ", past events read back" : "");
        SCOPED_TRACE(name);
        const Watchdog watchdog(kRunLimit, name);
        Play(scenario, run, odds, replaying);
    }
}

INSTANTIATE_TEST_SUITE_P(Scenario, GarbledReplies,
                         testing::Combine(testing::Values("tour.json", "secure-controller.json",
                                                          "key-server.json", "foreign-import.json"),
                                          testing::Range(0U, kShares)),
                         ShareName);

}  // namespace
}  // namespace standin
