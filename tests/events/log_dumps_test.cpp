#include "sasmok/events/log_dumps.h"

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/host/store.h"
#include "platform/storelib/diagnostics.h"
#include "sasmok/events/sasaen.h"
#include "tests/support/internals_test.h"

namespace standin {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

using Bytes = std::vector<u8>;

constexpr u32 kOtherProvider = 7;
constexpr u32 kRecord = sizeof(sasmok::ZARN_EMM_PAGE_80);

// A text of that many bytes that shows where each piece came from.
std::string ConsoleLog(std::size_t size) {
    std::string log;
    for (int line = 0; log.size() < size; ++line) log += "line " + std::to_string(line) + "\n";
    log.resize(size);
    return log;
}

Controller OfModel(u32 model, const std::string& ttyLog = "booted\n") {
    Controller controller;
    controller.info.pci.subDevId = static_cast<u16>(model);
    controller.enclosures = {Enclosure{}};
    controller.ttyLog = ttyLog;
    return controller;
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// Firmware that never says where its log ends: every piece comes back full.
void FillEveryPiece(const ControllerHandle& controller) {
    controller.Alter(MR_DCMD_CTRL_TTY_READ, [](Reply& reply) {
        const std::span<u8> text = reply.data.subspan(offsetof(MR_TTY_DATA, data));
        std::memset(text.data(), 't', text.size());
        reply.As<u32>(offsetof(MR_TTY_DATA, actualByteCount)) = static_cast<u32>(text.size());
    });
}

// A request that waits, on its caller's thread, until the test lets it go.
class Gate {
  public:
    void Hold() {
        std::unique_lock lock(mutex_);
        held_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    void WaitUntilHeld() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return held_; });
    }
    void Open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool open_ = false;
};

class LogDumps : public InternalsTest {
  protected:
    void Start(const Controller& controller, const RigOptions& options = {}) {
        ASSERT_EQ(Boot({.controllers = {controller}}, options), 0u);
        cid = rig.controller(0).id();
        rig.Forget();
    }

    // Two modules of the enclosure, as their own provider publishes them.
    void PlantModules(u32 count = 2) {
        for (u32 module = 1; module <= count; ++module) {
            rig.Plant(SS_OBJ_EMM,
                      {{SSPROP_GLOBAL_CONTROLLERNUM_U32, 0},
                       {SSPROP_ENCLOSUREID_U32, module},
                       {SSPROP_DEVICEID_U32, 32},
                       {SSPROP_OWNER_PLUGIN_U32, kOtherProvider},
                       {SSPROP_NEXUS_LIST_U32,
                        std::vector<u32>{SSPROP_GLOBAL_CONTROLLERNUM_U32, SSPROP_ENCLOSUREID_U32}}},
                      rig.Controller(0));
        }
    }

    std::string TtyPath() const { return LogDirectory() + "/TTY_00000000.log"; }
    std::string EmmPath() const { return LogDirectory() + "/EMM_00000000.log"; }
    std::string Header() { return *rig.Controller(0).String(SSPROP_NAME_STRING) + " 0:\n"; }

    std::vector<u32> TtyOffsets() {
        std::vector<u32> offsets;
        for (const RecordedRequest& request : rig.Requests(MR_DCMD_CTRL_TTY_READ)) {
            EXPECT_EQ(request.dataSize, 4108u);
            offsets.push_back(request.mailbox.words[0]);
        }
        return offsets;
    }

    std::vector<sasmok::ZARN_EMM_PAGE_80> Records() {
        const std::string bytes = ReadFile(EmmPath());
        EXPECT_EQ(bytes.size() % kRecord, 0u);
        std::vector<sasmok::ZARN_EMM_PAGE_80> records(bytes.size() / kRecord);
        std::memcpy(records.data(), bytes.data(), records.size() * kRecord);
        return records;
    }

    u32 cid = 0;
};

TEST_F(LogDumps, TheConsoleLogIsReadPieceByPieceBehindAHeader) {
    const struct {
        std::size_t size;
        std::vector<u32> offsets;
    } cases[] = {
        {10000, {0, 4096, 8192}},
        {8192, {0, 4096, 8192}},
        {4095, {0}},
        {0, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        Start(OfModel(0x1F02, ConsoleLog(c.size)));
        EXPECT_EQ(sasmok::ControllerDumpLogWrite(cid, 1), 0u);
        EXPECT_EQ(TtyOffsets(), c.offsets);
        EXPECT_EQ(ReadFile(TtyPath()), Header() + ConsoleLog(c.size));
        rig.Terminate();
    }
}

// A real console log is far shorter than 16 MiB, where the periodic dump gives up and keeps what
// it has read.
TEST_F(LogDumps, APeriodicDumpOfALogWhosePiecesAreAllFullEndsAfter16MiB) {
    constexpr u32 kMostRead = 16 * 1024 * 1024;
    Start(OfModel(0x1F02), {.settings = {{"general", "Autologfilecount", "1,0"}}});
    FillEveryPiece(rig.controller(0));
    ASSERT_EQ(rig.StartMonitoring(), 0u);
    rig.WaitUntilIdle();
    const std::vector<u32> offsets = TtyOffsets();
    ASSERT_EQ(offsets.size(), kMostRead / 4096);
    EXPECT_EQ(offsets.back(), kMostRead - 4096);
    // In one read: the rig's ReadFile takes long over 16 MiB under the sanitizers.
    std::string dumped(std::filesystem::file_size(TtyPath()), '\0');
    std::ifstream(TtyPath(), std::ios::binary).read(dumped.data(), std::ssize(dumped));
    ASSERT_EQ(dumped.size(), Header().size() + kMostRead);
    EXPECT_EQ(dumped.compare(0, Header().size(), Header()), 0);
    EXPECT_EQ(dumped.compare(Header().size(), kMostRead, std::string(kMostRead, 't')), 0);
}

// The stop waits for the scheduler thread, which the dump holds. The clear of the event log is
// refused, so that no immediate dump follows it.
TEST_F(LogDumps, AStopEndsARunningDumpAtItsNextPiece) {
    constexpr u32 kHeldRead = 3;
    Start(OfModel(0x1F01), {.settings = {{"general", "Autologfilecount", "1,0"}}});
    FillEveryPiece(rig.controller(0));
    Gate gate;
    std::atomic<u32> reads = 0;
    rig.controller(0).Before(MR_DCMD_CTRL_TTY_READ, [&](const RecordedRequest&) {
        if (++reads == kHeldRead) gate.Hold();
    });
    rig.controller(0).Before(SL_CLEAR_EVENTS, [&](const RecordedRequest&) { gate.Open(); });
    rig.controller(0).Refuse(SL_CLEAR_EVENTS, MFI_STAT_INVALID_CMD);
    // The rig's own commands would wait for the held thread to be idle.
    ASSERT_EQ(rig.SendWithoutWaiting(mokcmds::Start_Monitoring, nullptr), 0u);
    gate.WaitUntilHeld();

    // One controller: the stop's bound is a single ThreadStartTimeout.
    const Duration before = Uptime();
    EXPECT_EQ(rig.SendWithoutWaiting(mokcmds::Stop_Monitoring, nullptr), 0u);
    EXPECT_LT(Uptime() - before, 60s);
    EXPECT_EQ(TtyOffsets(), (std::vector<u32>{0, 4096, 8192}));
    EXPECT_EQ(std::filesystem::file_size(TtyPath()), Header().size() + 3 * 4096);
    EXPECT_THAT(rig.Requests(SL_UNREGISTER_AEN), SizeIs(1)) << "the threads ended in time";
}

TEST_F(LogDumps, WithoutANameTheHeaderIsTheFileName) {
    Start(OfModel(0x1F03));
    const FaultsPaused paused;
    RalDeleteObject(HostSet(rig.Controller(0)), RAL_DELETE_PROPERTIES,
                    HostSet(Set{{SSPROP_NAME_STRING, ""}}));
    EXPECT_EQ(sasmok::ControllerDumpLogWrite(cid, 1), 0u);
    EXPECT_EQ(ReadFile(TtyPath()), "TTY_00000000.log:\nbooted\n");
}

TEST_F(LogDumps, OtherModelsAndUnknownControllersHaveNothingToWrite) {
    Start(OfModel(0x1F0A));
    PlantModules();
    EXPECT_EQ(sasmok::ControllerDumpLogWrite(cid, 0), 0u);
    EXPECT_EQ(sasmok::ControllerDumpLogWrite(cid + 1, 0), 0u);
    EXPECT_EQ(sasmok::EMMDumpLogWrite(cid + 1, 0), 0u);
    EXPECT_FALSE(Exists(TtyPath()));
    EXPECT_THAT(rig.Requests(), IsEmpty());
    EXPECT_EQ(sasmok::EMMDumpLogWrite(cid, 0), 0u);
    EXPECT_EQ(Records().size(), 2u);
}

// The last good dump survives a controller that cannot be read, rotation included.
TEST_F(LogDumps, ASickControllerDoesNotCostTheLastDump) {
    Start(OfModel(0x1F01, ConsoleLog(5000)));
    ASSERT_EQ(sasmok::ControllerDumpLogWrite(cid, 1), 0u);
    const std::string good = ReadFile(TtyPath());
    rig.controller(0).Refuse(MR_DCMD_CTRL_TTY_READ, MFI_STAT_INVALID_DCMD);
    for (const u32 overwrite : {0u, 1u}) {
        EXPECT_EQ(sasmok::ControllerDumpLogWrite(cid, overwrite), 2050u);
        EXPECT_EQ(ReadFile(TtyPath()), good);
        EXPECT_FALSE(Exists(TtyPath() + ".1"));
    }
}

TEST_F(LogDumps, APeriodicAndAnImmediateDumpDoNotMix) {
    Start(OfModel(0x1F01, ConsoleLog(20000)));
    SetLatency(1ms);
    std::vector<std::jthread> writers;
    for (int writer = 0; writer < 3; ++writer) {
        writers.emplace_back([this] { EXPECT_EQ(sasmok::ControllerDumpLogWrite(cid, 1), 0u); });
    }
    writers.clear();
    EXPECT_EQ(ReadFile(TtyPath()), Header() + ConsoleLog(20000));
    EXPECT_EQ(rig.Requests(MR_DCMD_CTRL_TTY_READ).size(), 15u);
}

// Where the console log is dumped, a failing drive, a cleared event log and sense data have it
// written at once, over the last dump; where it is not, they leave no file.
TEST_F(LogDumps, TheTranslatorsWriteTheConsoleLogAtOnceOnlyWhereItIsDumped) {
    const auto event = [this](u32 code, u8 argType) {
        SL_EVENT_DETAIL_T aen{};
        aen.ctrlId = cid;
        aen.evtDetail.code = code;
        aen.evtDetail.argType = argType;
        return aen;
    };
    for (const char* setting : {"0,3", "1,0"}) {
        SCOPED_TRACE(setting);
        Start(OfModel(0x1F01), {.settings = {{"general", "Autologfilecount", setting}}});
        const bool dumped = setting[0] != '0';
        sasmok::ProcessSlEventLocaleLd(event(MR_EVT_LD_DEGRADED, MR_EVT_ARGS_LD));
        sasmok::ProcessSlEventLocaleCtrl(event(MR_EVT_CTRL_LOG_CLEARED, MR_EVT_ARGS_NONE));
        sasmok::ProcessSlEventLocalePd(event(MR_EVT_PD_SENSE, MR_EVT_ARGS_CDB_SENSE));
        rig.WaitUntilIdle();
        const std::vector<u32> reads = dumped ? std::vector<u32>{0, 0, 0} : std::vector<u32>{};
        EXPECT_EQ(TtyOffsets(), reads);
        EXPECT_EQ(Exists(TtyPath()), dumped);
        if (dumped) {
            EXPECT_EQ(ReadFile(TtyPath()), Header() + "booted\n");
        }
        EXPECT_FALSE(Exists(TtyPath() + ".1"));
        rig.Terminate();
    }
}

TEST_F(LogDumps, ALoggingDirectoryOfMoreThan492CharactersIsRefused) {
    for (const std::size_t length : {493u, 492u}) {
        SCOPED_TRACE(length);
        const TemporaryFolder base;
        std::string folder = base.path();
        const std::size_t wanted = length - std::string("/log").size();
        while (wanted - folder.size() > 150) folder += "/" + std::string(100, 'd');
        folder += "/" + std::string(wanted - folder.size() - 1, 'd');
        Start(OfModel(0x1F01), {.folder = folder});
        ASSERT_EQ(LogDirectory().size(), length);
        PlantModules();
        const u32 expected = length == 493 ? 2050 : 0;
        EXPECT_EQ(sasmok::ControllerDumpLogWrite(cid, 0), expected);
        EXPECT_EQ(sasmok::EMMDumpLogWrite(cid, 0), expected);
        EXPECT_EQ(Exists(TtyPath()), length == 492);
        EXPECT_EQ(Exists(EmmPath()), length == 492);
        rig.Terminate();
    }
}

TEST_F(LogDumps, EachModuleAddsARecordOfWhatItReturned) {
    Start(OfModel(0x1F15), {.settings = {{"general", "Autologfilecount", "1,2"}}});
    PlantModules();
    WriteFile(EmmPath(), "older");
    ASSERT_EQ(sasmok::EMMDumpLogWrite(cid, 0), 0u);
    EXPECT_EQ(ReadFile(EmmPath() + ".1"), "older") << "rotated once, before the first record";
    EXPECT_FALSE(Exists(EmmPath() + ".2"));

    const std::vector<sasmok::ZARN_EMM_PAGE_80> records = Records();
    ASSERT_EQ(records.size(), 2u);
    for (u32 i = 0; i < 2; ++i) {
        EXPECT_EQ(records[i].Controllerid, cid);
        EXPECT_EQ(records[i].EMMID, i + 1);
        EXPECT_EQ(records[i].Deviceid, 32u);
        EXPECT_EQ(records[i].page80.pageCode, 0x80);
    }
    const std::string text(reinterpret_cast<const char*>(records[0].page80.data), 30);
    EXPECT_EQ(text, "module of enclosure 32: ok\nmod");

    const RecordedRequest asked = rig.Requests(SL_SCSI_PASSTHRU).at(0);
    EXPECT_EQ(asked.target, 32);
    ASSERT_EQ(asked.sent.size(), 1120u);
    EXPECT_EQ(Bytes(asked.sent.begin() + 12, asked.sent.begin() + 18),
              (Bytes{0x1C, 0x01, 0x80, 0x03, 0xFC, 0x00}));

    rig.controller(0).Refuse(SL_SCSI_PASSTHRU, MFI_STAT_DEVICE_NOT_FOUND, 1);
    ASSERT_EQ(sasmok::EMMDumpLogWrite(cid, 1), 0u);
    EXPECT_EQ(Records().size(), 3u) << "a module that does not answer is skipped";
}

// With a single module: the record of a second would take the file past the size.
TEST_F(LogDumps, AnEnclosureFileIsRotatedOnceItHasGrownPast307200Bytes) {
    for (const std::size_t size : {307200u, 307201u}) {
        SCOPED_TRACE(size);
        Start(OfModel(0x1F01), {.settings = {{"general", "Autologfilecount", "1,2"}}});
        PlantModules(1);
        WriteFile(EmmPath(), std::string(size, 'x'));
        ASSERT_EQ(sasmok::EMMDumpLogWrite(cid, 1), 0u);
        const bool rotated = size > 307200;
        EXPECT_EQ(Exists(EmmPath() + ".1"), rotated);
        EXPECT_EQ(std::filesystem::file_size(EmmPath()), (rotated ? 0 : size) + kRecord);
        rig.Terminate();
    }
}

// The first dump of a start rotates what the last start left; later ones rewrite the file. An item
// counts its half hour from the first tick after its arrival: the enclosure item arrives once the
// console item's first tick has passed, and so waits out the console item's whole half hour first.
TEST_F(LogDumps, TheItemsDumpAtOnceAndEveryHalfHourFromTheTickAfterTheirArrival) {
    Start(OfModel(0x1F01), {.settings = {{"general", "Autologfilecount", "2,3"}}});
    PlantModules();
    WriteFile(TtyPath(), "before the start");
    ASSERT_EQ(sasmok::ControllerTTYLogDumpStart(), 0);
    rig.WaitUntilIdle();
    ASSERT_EQ(sasmok::EMMLogDumpStart(), 0);
    rig.WaitUntilIdle();
    EXPECT_EQ(ReadFile(TtyPath() + ".1"), "before the start");
    EXPECT_EQ(ReadFile(TtyPath()), Header() + "booted\n");
    EXPECT_EQ(Records().size(), 2u);

    rig.controller(0).Change([](Controller& controller) { controller.ttyLog += "later\n"; });
    rig.Advance(1799s);
    EXPECT_EQ(ReadFile(TtyPath()), Header() + "booted\n");
    rig.Advance(1s);
    EXPECT_EQ(ReadFile(TtyPath()), Header() + "booted\nlater\n");
    EXPECT_EQ(ReadFile(TtyPath() + ".1"), "before the start");
    EXPECT_FALSE(Exists(TtyPath() + ".2"));
    EXPECT_EQ(Records().size(), 2u);

    rig.Advance(1800s);
    EXPECT_EQ(Records().size(), 4u);
}

TEST_F(LogDumps, AnItemWithoutControllersOfItsModelsEnds) {
    Start(OfModel(0x1F47));
    s32 next = 0;
    sasmok::_BTM_IFUNCTION_PKT item{.fStarted = 0, .timeSetting = 1800};
    EXPECT_EQ(sasmok::ControllerTTYLogDump(&item, &next), 0);
    EXPECT_EQ(sasmok::EMMLogDump(&item, &next), 0);
    EXPECT_EQ(next, 1800);
    EXPECT_EQ(sasmok::ControllerTTYLogDump(nullptr, &next), 0);
}

}  // namespace
}  // namespace standin
