// Plays the host: sets up a simulated server, loads the plug-in and sends it commands.
//
//   Rig rig(machine);
//   rig.Start();
//   rig.Send(mokcmds::Delete_VD, {.param0 = rig.VirtualDisk(0, 1)});
//   rig.Notifications();
//
// Faults, the clock and the loader are controlled through standin/host/control.h, and what is not
// tied to one controller through standin/controllers/simulator.h.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/mokdefs.h"
#include "standin/host/control.h"
#include "standin/rig/arguments.h"
#include "standin/rig/controller_handle.h"
#include "standin/rig/notification.h"
#include "standin/rig/store_view.h"

namespace standin {

struct SettingEntry {
    std::string section;
    std::string key;
    std::string value;
};

struct RigOptions {
    std::vector<SettingEntry> settings;
    std::string folder;  // for settings and logs; without one, a temporary folder
    DebugLog log = DebugLog::InMemory;
};

// A command by name, or any number.
struct CommandCode {
    CommandCode(mokcmds command) : code(static_cast<u32>(command)) {}
    CommandCode(u32 number) : code(number) {}
    u32 code;
};

struct Discovery {
    u32 status;
    u32 count;  // of controllers
};

// The entry of the library that was built with this program. It is loaded once and stays.
MokEntry BuiltPlugin();

// There is one at a time in a process. Load, Leftovers and the destructor need it to themselves;
// everything else may be called from several threads at once.
class Rig : public StoreView {
  public:
    explicit Rig(const Machine& machine = {}, const RigOptions& options = {},
                 MokEntry entry = BuiltPlugin());
    explicit Rig(const std::string& machineJson, const RigOptions& options = {},
                 MokEntry entry = BuiltPlugin());
    ~Rig();

    // Terminates the plug-in and starts afresh: host, clock, hardware and recordings.
    void Load(const Machine& machine, const RigOptions& options = {});
    void Load(const std::string& machineJson, const RigOptions& options = {});

    // Commands

    // The entry itself. Unlike everything below, it does not wait until the plug-in is idle.
    u32 Call(CommandCode command, void* in = nullptr, void* out = nullptr);

    u32 Initialize();
    Discovery Discover(u32 firstNumber = 0);
    u32 StartMonitoring();
    u32 Stop();
    u32 Terminate();
    // Initialize, then Discover. Returns the first failure.
    u32 Start();

    u32 Send(CommandCode command, const Block& in);
    u32 Send(CommandCode command, const Argument& in, const Block& out);
    u32 Send(CommandCode command, const Argument& in, const Argument& out);
    // As Send, but returns as soon as the entry has.
    u32 SendWithoutWaiting(CommandCode command, const Argument& in, const Argument& out = {});

    // Time

    void WaitUntilIdle() const { standin::WaitUntilIdle(); }
    void Advance(Duration duration) const { standin::Advance(duration); }

    // Hardware

    // By its place in the machine's list.
    ControllerHandle controller(std::size_t index) const;
    std::vector<RecordedRequest> Requests(const RequestMatch& match = {}) const;

    // What the host has seen, oldest first, since it was last taken or forgotten

    std::vector<Notification> Notifications();
    std::vector<Notification> TakeNotifications();
    std::vector<u32> Alerts();  // their numbers

    std::vector<std::string> LogLines(std::string_view containing = "") const;
    bool Logged(std::string_view text) const { return !LogLines(text).empty(); }

    // Drops the notifications, requests and log lines so far.
    void Forget();

    // Settings and files

    std::optional<std::string> Setting(const std::string& section, const std::string& key) const;
    void SetSetting(const std::string& section, const std::string& key,
                    const std::string& value) const;
    std::string Folder() const { return InstallDirectory(); }

    // How many command sets have neither come back in a notification nor been freed. A command that
    // posts nothing rightly leaves its set with the host, so Leftovers cannot count these: a test
    // of a command that takes its set over expects 0 here.
    std::size_t UnreturnedCommandSets();

    // Terminates the plug-in, empties the store, and names the host objects, threads and libraries
    // that are still there: "2 sets, 1 thread", or "" when all is clean.
    std::string Leftovers();

  private:
    struct State;

    void Clear();

    std::unique_ptr<State> state_;
};

}  // namespace standin
