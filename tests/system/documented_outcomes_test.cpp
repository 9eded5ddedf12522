// docs/commands.md ends with a table of what the host receives for one case of each command. This
// plays every row of it on the rig and checks the entry's status, the completion and the alerts
// against the row, so that the document keeps saying what the plug-in does; and it checks that each
// command's own section above names the alerts of its rows, marked as the rows mark them.

#include <algorithm>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "platform/host/disk_masks.h"
#include "standin/controllers/description.h"
#include "standin/rig/files.h"
#include "standin/rig/vocabulary.h"
#include "tests/support/plugin_test.h"
#include "tests/system/every_command.h"

namespace standin {
namespace {

using enum mokcmds;

// The closing table of the command document is parsed into rows, and each row is matched by code
// and label to a case that PlayedCases describes as a machine and a scene. The fixture loads the
// machine, starts the plug-in, plays the scene and collects what its last step returned and
// notified, which ExpectAsDocumented compares with the row. Rows and cases must match one to one.
// Two further tests play nothing: one compares the alerts of each row with those that its
// command's sections name, the other looks for a row for each command.
constexpr char kTableHeading[] = "## What the host receives, command by command";

// ---- The document's table

struct DocumentedAlert {
    u32 number;
    bool raisedByThePlugin;  // marked \*: before the completion
};

// The code and the label together select the case to play, so the label has to agree word for word
// with one in PlayedCases. completion is empty where the table says none: then the host must
// receive no completion at all.
struct DocumentedRow {
    u32 code;
    std::string label;
    u32 returns;
    std::optional<u32> completion;
    std::vector<DocumentedAlert> alerts;
};

// Strips spaces only, not tabs. In "  a b " the first other character is at 2 and the last at 4,
// so 3 characters are kept; a text of nothing but spaces gives an empty one.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// "| a | b |" gives {"a", "b"}.
std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    // The line must begin with its bar, which is dropped here because it would give an empty first
    // cell; an empty line would throw. The closing bar gives no extra cell, since getline finds
    // nothing after it.
    std::istringstream stream(line.substr(1));
    for (std::string cell; std::getline(stream, cell, '|');) cells.push_back(Trimmed(cell));
    return cells;
}

// Base 0 reads the prefix too: 12 is twelve, 0x12 is eighteen and 012 is ten. Text that does not
// begin with a number throws; text after the number is ignored.
u32 NumberIn(const std::string& cell) { return static_cast<u32>(std::stoul(cell, nullptr, 0)); }

// Each `SS_...` of the cell, and whether a \* follows it.
std::vector<DocumentedAlert> AlertsIn(const std::string& cell) {
    std::vector<DocumentedAlert> alerts;
    for (std::size_t open = cell.find('`'); open != std::string::npos;
         open = cell.find('`', open + 1)) {
        const std::size_t close = cell.find('`', open + 1);
        const std::string name = cell.substr(open + 1, close - open - 1);
        const std::optional<s64> number = CodeNamed(Vocabulary::Alert, name);
        // A name in the table that the vocabulary lacks stops the test, while NamedAlerts passes
        // over such names, as a section may quote other things as well.
        if (!number) throw std::runtime_error("no alert is named " + name);
        alerts.push_back({static_cast<u32>(*number), cell.compare(close + 1, 2, "\\*") == 0});
        open = close;
    }
    return alerts;
}

std::vector<DocumentedRow> DocumentedRows() {
    std::istringstream document(ReadFile(DOCS_FOLDER "/commands.md"));
    std::string line;
    while (std::getline(document, line) && line != kTableHeading) {
    }
    std::vector<DocumentedRow> rows;
    while (std::getline(document, line) && (line.empty() || line[0] != '#')) {
        if (!line.starts_with('|')) continue;
        const std::vector<std::string> cells = Cells(line);
        // The table's own heading and its ruled line do not begin with a digit. The count is
        // tested first, so cells[0] exists when it is read.
        if (cells.size() != 5 || !std::isdigit(cells[0][0])) continue;
        rows.push_back({NumberIn(cells[0]), cells[1], NumberIn(cells[2]),
                        cells[3] == "none" ? std::nullopt : std::optional(NumberIn(cells[3])),
                        AlertsIn(cells[4])});
    }
    return rows;
}

// ---- Each command's own sections

// The alerts that a text names. A name that begins with `_` stands for the last full name with its
// end replaced: `SS_ALERT_ARRAY_DISK_ONLINE`, `_OFFLINE`.
std::vector<DocumentedAlert> NamedAlerts(const std::string& text) {
    std::vector<DocumentedAlert> alerts;
    std::string lastFull;
    for (std::size_t open = text.find('`'); open != std::string::npos;
         open = text.find('`', open + 1)) {
        const std::size_t close = text.find('`', open + 1);
        if (close == std::string::npos) break;
        const std::string name = text.substr(open + 1, close - open - 1);
        const bool marked = text.compare(close + 1, 2, "\\*") == 0;
        open = close;
        std::optional<s64> number;
        if (name.starts_with("SS_ALERT_")) {
            number = CodeNamed(Vocabulary::Alert, name);
            // Only a known full name becomes the base, and a shortened one does not replace it, so
            // several short names in a row all build on the same full name.
            if (number) lastFull = name;
        } else if (name.starts_with('_') && !lastFull.empty()) {
            // Tries ever shorter beginnings of the last full name until one gives a known alert:
            // for SS_ALERT_ARRAY_DISK_ONLINE and _OFFLINE, first SS_ALERT_ARRAY_DISK_OFFLINE, then
            // SS_ALERT_ARRAY_OFFLINE. A cut at 0 ends the loop, because 0 - 1 would wrap round and
            // rfind would start again from the end.
            for (std::size_t cut = lastFull.rfind('_'); !number && cut != std::string::npos;
                 cut = cut == 0 ? std::string::npos : lastFull.rfind('_', cut - 1)) {
                number = CodeNamed(Vocabulary::Alert, lastFull.substr(0, cut) + name);
            }
        }
        if (number) alerts.push_back({static_cast<u32>(*number), marked});
    }
    return alerts;
}

// The codes that a heading begins with ("### 40: ... and 94: ...", "### 96, 97, 98: ...") or that
// the first cell of a table row lists ("| 53, 72, 73 |").
std::vector<u32> CodesOfHeading(const std::string& heading) {
    std::vector<u32> codes;
    // Any number that a comma or a colon follows counts as a code, wherever it stands in the
    // heading, so a title must not use one in another sense.
    const std::regex code(R"((\d+)[:,])");
    for (auto match = std::sregex_iterator(heading.begin(), heading.end(), code);
         match != std::sregex_iterator(); ++match) {
        codes.push_back(NumberIn((*match)[1]));
    }
    return codes;
}

std::vector<u32> CodesOfRow(const std::string& line) {
    const std::vector<std::string> cells = Cells(line);
    std::vector<u32> codes;
    if (cells.empty() || !std::regex_match(cells[0], std::regex(R"(\d+(, \d+)*)"))) return codes;
    std::istringstream list(cells[0]);
    for (std::string code; std::getline(list, code, ',');) codes.push_back(NumberIn(code));
    return codes;
}

// For each code, the sections above the closing table that its heading or a row of theirs names.
std::map<u32, std::string> CommandSections() {
    std::istringstream document(ReadFile(DOCS_FOLDER "/commands.md"));
    std::map<u32, std::string> sections;
    std::string section;
    std::set<u32> codes;
    // A section is stored for each code it named, and added to what earlier sections gave that
    // code. One that named no code is dropped. codes is a set, so a code in both the heading and a
    // row gets the text once.
    const auto close = [&] {
        for (const u32 code : codes) sections[code] += section;
        section.clear();
        codes.clear();
    };
    for (std::string line; std::getline(document, line) && line != kTableHeading;) {
        // A heading of any level ends the section, so a subsection without codes of its own does
        // not count for the command above it.
        if (line.starts_with('#')) {
            close();
            for (const u32 code : CodesOfHeading(line)) codes.insert(code);
        } else if (line.starts_with('|')) {
            for (const u32 code : CodesOfRow(line)) codes.insert(code);
        }
        section += line + "\n";
    }
    close();
    return sections;
}

// ---- The cases

struct PlayedCase {
    u32 code;
    std::string label;  // as the document's table names the case
    // Both are called when the case is played, so a scene that cannot be borrowed throws then and
    // not while PlayedCases makes its list.
    std::function<Machine()> machine;
    std::function<Scene()> scene;  // the last step is the command that is checked
};

// The steps of a scene of the fault tests, up to the first use of the command with that label.
Scene BorrowedScene(mokcmds command, const std::string& label) {
    for (const StepPlace place : CommandPlaces()) {
        const SequenceStep& step = StepAt(place);
        if (*step.command != command || step.label != label) continue;
        const Scene& scene = EveryCommandScenes().at(place.scene);
        // The end of the range is exclusive, hence the 1: a use at step 4 gives the steps 0 to 4.
        // The steps before it stay in, because the command may act on what they made.
        return {scene.begin(), scene.begin() + static_cast<std::ptrdiff_t>(place.step) + 1};
    }
    throw std::runtime_error("no scene uses command " + std::to_string(u32(command)));
}

// The label is the document's and sceneLabel the scene's; the empty default takes the first step
// of the command that has an empty label. The patrol read is such a pair: "41 start the patrol
// read" in the table, "patrol read" in the scene. The lambda copies its values, as it runs after
// this call has returned.
PlayedCase Borrowed(mokcmds command, std::string label, std::string sceneLabel = "",
                    std::function<Machine()> machine = EveryCommandMachine) {
    return {u32(command), std::move(label), std::move(machine),
            [=] { return BorrowedScene(command, sceneLabel); }};
}

// The arguments are given as a function of the rig, because the list of cases is made before any
// machine is loaded and the stored objects do not exist yet.
SequenceStep Use(mokcmds command, std::function<CommandArguments(const Rig&)> arguments) {
    return {"", command, std::move(arguments), {}};
}

// A battery whose learn cycle the model tells the host about.
Machine WithBatteryHeartbeat() {
    constexpr u32 kModelWithHeartbeat = 0x1F17;
    Machine machine = EveryCommandMachine();
    machine.controllers.at(0).info.pci.subDevId = kModelWithHeartbeat;
    return machine;
}

Machine TwoSelfEncryptingDisks() {
    return ParseMachineText(
        R"({"controllers": [{"enclosures": [{"drives": [
              {"count": 2, "security": {"fdeCapable": true}}]}]}]})");
}

Machine PinnedControllerCache() {
    return ParseMachineText(R"({"controllers": [{"flags": {"cacheIsPinned": true}}]})");
}

// The sub-command travels in param8. The case that stops a patrol read sends the start first, so
// that there is one to stop, and only the stop is checked.
SequenceStep PatrolRead(s64 subCommand) {
    return Use(ControllerSimpleOperation, [=](const Rig& rig) {
        return CommandArguments{
            Block{.param0 = rig.Controller(0), .param8 = CommandSet(subCommand)}};
    });
}

SequenceStep Battery(u32 operation) {
    return Use(BatterySimpleOperation, [=](const Rig& rig) {
        return CommandArguments{Block{.param0 = rig.Battery(0), .param1 = operation}};
    });
}

SequenceStep DiscardEveryCache() {
    return Use(DiscardPinnedCache, [](const Rig& rig) {
        return CommandArguments{Block{.param0 = rig.Controller(0),
                                      .param1 = Set{{SSPROP_DISCARD_CACHE_FORCE_U32, 1}},
                                      .param8 = CommandSet()}};
    });
}

SequenceStep WriteThrough() {
    return Use(SetVirtualDiskPolicies, [](const Rig& rig) {
        return CommandArguments{
            Block{.param0 = rig.Object(SS_OBJ_VIRTUAL_DISK, {{SSPROP_NAME_STRING, "work"}}),
                  .param1 = Set{{SSPROP_WRITE_POLICY_U32, WRITE_POLICY_WRITE_THROUGH}}}};
    });
}

// The fault tests rename the drive to its own name, which the firmware sees as no change.
SequenceStep RenameWork() {
    return Use(Rename_VD, [](const Rig& rig) {
        return CommandArguments{Block{
            .param0 = PointerTo(rig.Object(SS_OBJ_VIRTUAL_DISK, {{SSPROP_NAME_STRING, "work"}})),
            .param2 = "archive"}};
    });
}

SequenceStep EraseFirstDisk() {
    return Use(DiskSimpleOperation, [](const Rig& rig) {
        return CommandArguments{
            Block{.param0 = PointerTo(rig.Disk(0, 0)), .param2 = u32{SS_CMD_SECURE_ERASE_DISK}}};
    });
}

// Every case starts with Initialize, Discover and Start_Monitoring, and ends with Stop_Monitoring
// and Terminate, whatever their outcome; these cases send one of them once more, or before its
// time.
SequenceStep Lifecycle(mokcmds command, Argument in = nullptr) {
    return Use(command, [=](const Rig&) { return CommandArguments{in, nullptr}; });
}

// Unlike Borrowed, it takes the finished scene. Its last step must be the command given, because
// that step's outcome is checked against the row of that code.
PlayedCase Own(mokcmds command, std::string label, std::function<Machine()> machine, Scene scene) {
    return {u32(command), std::move(label), std::move(machine), [=] { return scene; }};
}

std::vector<PlayedCase> PlayedCases() {
    // The pairs of code and label have to be unique, since the map of cases keeps only the first
    // of two equal ones. The order is free. A case added here needs its row in the document, and a
    // row there its case here, or the first test fails.
    return {
        Own(Initialize, "once more", EveryCommandMachine, {Lifecycle(Initialize)}),
        Own(Start_Monitoring, "once more", EveryCommandMachine, {Lifecycle(Start_Monitoring)}),
        Own(Discover, "controller 0 again", EveryCommandMachine, {Lifecycle(Discover, u32{0})}),
        Own(Terminate, "a plug-in that monitors", EveryCommandMachine, {Lifecycle(Terminate)}),
        Own(Stop_Monitoring, "a plug-in that monitors", EveryCommandMachine,
            {Lifecycle(Stop_Monitoring)}),
        Borrowed(StartDebug, "switch the libraries' debug output on"),
        Borrowed(StopDebug, "switch it off"),
        Borrowed(MPCreate_VD, "a RAID1 of two free disks"),
        Borrowed(ReConfig_VD, "a RAID1 and a new disk become a RAID5"),
        Borrowed(Cancel_ADrebuild, "a running rebuild"),
        Borrowed(Get_VDReconfig_Configs, "1024 the levels with a new disk"),
        Borrowed(Delete_VD, "a RAID1"),
        Borrowed(Reset_Config, "a configuration of four virtual disks"),
        Borrowed(Set_HotSpare, "32 one fit dedicated spare"),
        Borrowed(UnSet_HotSpare, "a dedicated spare"),
        Borrowed(Init_VirtualDisk, "a fast initialisation"),
        Borrowed(Get_VD_Configs, "1 layouts of the free hard disks"),
        Borrowed(Cancel_Consistency_Check, "-19 a running check"),
        Borrowed(ControllerSimpleOperation, "41 start the patrol read", "patrol read"),
        Own(ControllerSimpleOperation, "42 stop the patrol read", EveryCommandMachine,
            {PatrolRead(SS_CMD_START_PATROL_READ), PatrolRead(SS_CMD_STOP_PATROL_READ)}),
        Borrowed(ControllerSimpleOperation, "47 import a foreign configuration", "import"),
        Borrowed(CheckConsistency, "a RAID1"),
        Borrowed(DiskSimpleOperation, "11 blink"),
        Own(DiskSimpleOperation, "75 secure erase of a self-encrypting disk",
            TwoSelfEncryptingDisks, {EraseFirstDisk()}),
        Borrowed(VirtDiskSimpleOperation, "11 blink"),
        Borrowed(BatterySimpleOperation, "71 warn before learning"),
        Own(BatterySimpleOperation, "53 start a learn cycle", EveryCommandMachine,
            {Battery(SS_CMD_START_BATTERY_LEARN)}),
        Own(BatterySimpleOperation, "53 on a model with a battery heartbeat", WithBatteryHeartbeat,
            {Battery(SS_CMD_START_BATTERY_LEARN)}),
        Own(SetVirtualDiskPolicies, "write through", EveryCommandMachine, {WriteThrough()}),
        Borrowed(RebuildDisk, "a replaced member"),
        Own(Rename_VD, "a RAID1, to a new name", EveryCommandMachine, {RenameWork()}),
        Borrowed(Get_HS_Configs, "32 dedicated spares of a RAID1"),
        Borrowed(Cancel_BGI, "-13 a running initialisation"),
        Borrowed(Cancel_Initialize, "-13 a running initialisation"),
        Borrowed(Delay_Learn, "24 hours"),
        Borrowed(Delay_Learn, "24 hours, on a model with a battery heartbeat", "",
                 WithBatteryHeartbeat),
        Borrowed(SetControllerRate, "the rebuild rate"),
        Borrowed(SetReplacementDrive, "a pulled member"),
        Borrowed(SetMemberReplace, "a member of a RAID1"),
        Borrowed(SetChangeControllerProperties, "the background-initialisation rate"),
        Borrowed(Cancel_ADcopyback, "a running copyback"),
        Borrowed(Get_Foreign_Config, "62 the foreign configurations"),
        Borrowed(Get_Foreign_PDs_In_VD, "63 the disks of a foreign virtual disk"),
        Borrowed(DiscardPinnedCache, "a virtual disk whose cache is pinned"),
        Own(DiscardPinnedCache, "a controller whose cache is pinned", PinnedControllerCache,
            {DiscardEveryCache()}),
        Borrowed(SetProtectionPolicies, "one spare for RAID1"),
        Borrowed(SetChangeControllerSecurityProperties, "1 create a local key"),
        Borrowed(ClearVdBadBlocks, "a RAID1"),
        Borrowed(Secure_VD, "a RAID5 of self-encrypting disks"),
        Borrowed(SetUnlockForeignDrives, "the passphrase of the escrow"),
        Borrowed(GetControllerSecurityParameters, "a passphrase to offer"),
        Borrowed(GetForeignLockedDrives, "the locked foreign disks"),
        Borrowed(MPCreate_EC, "a cache of one SSD"),
        Borrowed(Get_EC_Configs, "two SSDs"),
        Borrowed(GetKMSConfiguration, "the profiles"),
        Borrowed(SetKMSConfiguration, "the second profile"),
        Borrowed(TestKMSConfiguration, "the first profile"),
        Borrowed(UploadCertificate, "a server certificate"),
        Borrowed(CreateSelfSignedCert, "a certificate"),
        Borrowed(GetHDDFWReport, "one controller"),
        Borrowed(GetControllerBootVdID, "the boot virtual disk"),
        Borrowed(SetControllerBootVdID, "a RAID1"),
        Borrowed(PlovaCacheConfig, "operation 1, which does nothing"),
        Borrowed(SetPCIGENlinkSpeed, "speed 2"),
        Borrowed(SetMRBiosContinueOnError, "headless safe mode"),
        Borrowed(SetRRWEThreshold, "5 %, for SAS and SATA"),
        Borrowed(SetNonZarnCertifiedMode, "no"),
        Borrowed(SetAvailSpareThreshold, "a warning at 10 %"),
    };
}

// ---- Playing them

struct Received {
    u32 returned;
    std::vector<Notification> notifications;
};

class DocumentedOutcomes : public PluginTest {
  protected:
    // Each case gets a newly loaded machine. The steps before the last only prepare, and their
    // statuses are not looked at.
    Received Play(const PlayedCase& played) {
        rig.Load(played.machine(), {.log = DebugLog::Off});
        EXPECT_EQ(rig.Start(), SS_STATUS_SUCCESS);
        EXPECT_EQ(rig.StartMonitoring(), SS_STATUS_SUCCESS);
        const Scene scene = played.scene();
        // The qualifier is needed because the member Play hides the free function. step + 1 < size
        // leaves out the last step: a scene of three plays the steps 0 and 1 here.
        for (std::size_t step = 0; step + 1 < scene.size(); ++step) standin::Play(rig, scene[step]);
        // Drops what the start and the preparing steps notified, so that only the last step's
        // notifications are counted.
        rig.Forget();
        const u32 returned = standin::Play(rig, scene.back());
        // A completion can come after the command has returned, so the rig is awaited before the
        // list is taken. Stopping comes after that, which keeps its notifications out.
        rig.WaitUntilIdle();
        Received received{returned, rig.TakeNotifications()};
        rig.Stop();
        rig.Terminate();
        return received;
    }
};

std::string Names(const std::set<u32>& alerts) {
    std::string names;
    for (const u32 alert : alerts) names += NameOf(Vocabulary::Alert, alert) + " ";
    return names;
}

// Alerts are compared as sets: an alert raised twice counts once, and their order is left open but
// for the marked ones, which must precede the completion.
void ExpectAsDocumented(const DocumentedRow& row, const Received& received) {
    EXPECT_EQ(received.returned, row.returns) << "returned";
    std::vector<std::size_t> completions;
    std::set<u32> alerts;
    for (std::size_t index = 0; index < received.notifications.size(); ++index) {
        const Notification& notification = received.notifications[index];
        if (notification.IsCompletion()) completions.push_back(index);
        if (notification.IsAlert()) alerts.insert(*notification.alert);
    }
    // This leaves only this function when it fails, so the next row is still played. It also
    // ensures that completions[0] exists below when the row has a completion.
    ASSERT_EQ(completions.size(), row.completion ? 1u : 0u) << "completions";
    if (row.completion) {
        EXPECT_EQ(received.notifications[completions[0]].status, row.completion) << "completed";
    }
    std::set<u32> documented;
    for (const DocumentedAlert& alert : row.alerts) documented.insert(alert.number);
    EXPECT_EQ(Names(alerts), Names(documented)) << "alerts";
    for (const DocumentedAlert& alert : row.alerts) {
        if (!alert.raisedByThePlugin || completions.empty()) continue;
        const auto first = std::ranges::find_if(received.notifications, [&](const Notification& n) {
            return n.IsAlert() && n.alert == alert.number;
        });
        // With the alert at 0 and the completion at 1 this holds. If the alert never came, first
        // is the end, whose index is above the completion's, so this fails as well.
        EXPECT_LT(first - received.notifications.begin(), std::ptrdiff_t(completions[0]))
            << NameOf(Vocabulary::Alert, alert.number) << " comes before the completion";
    }
}

TEST_F(DocumentedOutcomes, EveryRowOfTheTableIsWhatTheHostReceives) {
    const std::vector<DocumentedRow> rows = DocumentedRows();
    // Stops here with the one cause; otherwise each case would be reported as lacking in the
    // table.
    ASSERT_FALSE(rows.empty()) << "no table under " << kTableHeading;
    std::map<std::pair<u32, std::string>, PlayedCase> cases;
    for (PlayedCase& played : PlayedCases()) {
        cases.emplace(std::pair(played.code, played.label), std::move(played));
    }
    for (const DocumentedRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.code) + ", " + row.label);
        const auto played = cases.find({row.code, row.label});
        ASSERT_NE(played, cases.end()) << "the test has no such case";
        ExpectAsDocumented(row, Play(played->second));
        // What is left after the loop has no row. A second row with the same code and label finds
        // nothing and fails above.
        cases.erase(played);
    }
    for (const auto& [key, played] : cases) {
        ADD_FAILURE() << "the table lacks " << key.first << ", " << key.second;
    }
}

// A command's own section names each alert of its row, and marks it as the row does.
TEST_F(DocumentedOutcomes, EachCommandsSectionNamesTheAlertsOfItsRow) {
    const std::map<u32, std::string> sections = CommandSections();
    for (const DocumentedRow& row : DocumentedRows()) {
        if (row.alerts.empty()) continue;
        SCOPED_TRACE(std::to_string(row.code) + ", " + row.label);
        const auto section = sections.find(row.code);
        ASSERT_NE(section, sections.end()) << "no section of the command";
        const std::vector<DocumentedAlert> named = NamedAlerts(section->second);
        const auto same = [](const DocumentedAlert& one, const DocumentedAlert& other) {
            return one.number == other.number && one.raisedByThePlugin == other.raisedByThePlugin;
        };
        // This loop asks that the section has each alert of the row with the same mark. It would
        // pass a section that names an alert once with the mark and once without, which the loop
        // below catches.
        for (const DocumentedAlert& alert : row.alerts) {
            EXPECT_TRUE(std::ranges::any_of(named, [&](const auto& n) { return same(n, alert); }))
                << NameOf(Vocabulary::Alert, alert.number) << (alert.raisedByThePlugin ? "\\*" : "")
                << " is not in the section";
        }
        for (const DocumentedAlert& alert : named) {
            const bool inRow = std::ranges::any_of(
                row.alerts, [&](const DocumentedAlert& a) { return a.number == alert.number; });
            // A section may name alerts that the row lacks, as the row shows one case only.
            if (!inRow) continue;
            EXPECT_TRUE(
                std::ranges::any_of(row.alerts, [&](const auto& a) { return same(a, alert); }))
                << "the section marks " << NameOf(Vocabulary::Alert, alert.number)
                << (alert.raisedByThePlugin ? " with" : " without") << " \\*, the row does not";
        }
    }
}

TEST_F(DocumentedOutcomes, TheTableHasEveryCommand) {
    std::set<u32> documented;
    for (const DocumentedRow& row : DocumentedRows()) documented.insert(row.code);
    // These five are listed by hand; the others are taken from the scenes, so a command that a
    // scene newly uses needs a row.
    for (const mokcmds command :
         {mokcmds::Initialize, Start_Monitoring, mokcmds::Discover, Terminate, Stop_Monitoring}) {
        EXPECT_TRUE(documented.contains(u32(command))) << u32(command);
    }
    for (const StepPlace place : CommandPlaces()) {
        EXPECT_TRUE(documented.contains(u32(*StepAt(place).command)))
            << u32(*StepAt(place).command);
    }
}

}  // namespace
}  // namespace standin
