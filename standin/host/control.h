// How the rig sets up the stand-in host and sees what was done to it.
//
// Here and in the other headers of this folder, every function may be called from any thread and
// none is subject to injected faults.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"
#include "standin/host/calls.h"
#include "standin/host/census.h"
#include "standin/host/clock.h"
#include "standin/host/faults.h"
#include "standin/host/loader.h"
#include "standin/host/set_inspection.h"
#include "standin/host/store_control.h"
#include "standin/host/validation_control.h"

namespace standin {

// The host's directories: `folder` itself is the install path, with "ini" and "log" below it.
// They are created; files already there stay.
void SetHostFolder(const std::string& folder);
std::string InstallDirectory();
std::string SettingsDirectory();
std::string LogDirectory();

// "zaver.ini" in the settings directory. Changes made to it by hand are seen by the next read.
std::string SettingsFile();
void SetSetting(const std::string& section, const std::string& key, const std::string& value);

// What IsiEsx answers.
void SetHypervisor(bool hypervisor);

enum class DebugLog {
    Off,
    InMemory,
    InMemoryAndFile,  // also appended to "debug.log" in the log directory
};
void SetDebugLog(DebugLog mode);
std::vector<std::string> DebugLines();
void ClearDebugLines();

// A fresh host in `folder`: empty store, no faults, no debug log, the clock at its start. Nothing
// may be using the host meanwhile.
inline void ResetHost(const std::string& folder) {
    ClearFaults();
    ResetClock();
    ResetLoader();
    ResetStore();
    ResetValidation();
    ResetCallLog();
    SetHostFolder(folder);
    SetHypervisor(false);
    SetDebugLog(DebugLog::Off);
    ClearDebugLines();
}

}  // namespace standin
