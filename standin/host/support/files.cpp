// The host's directories and the rotation of logs in them.
#include <atomic>
#include <filesystem>
#include <mutex>

#include "platform/host/support.h"
#include "standin/host/control.h"
#include "standin/host/support/internal.h"

using namespace standin;

namespace {

std::mutex mutex;
std::string hostFolder;
std::atomic<bool> onHypervisor;

// Empty until there is a folder, so that nothing is ever written outside it.
std::string Below(const char* suffix) {
    const std::lock_guard lock(mutex);
    return hostFolder.empty() ? "" : hostFolder + suffix;
}

u32 HandOutDirectory(const std::string& directory, char* buffer, u32* size) {
    if (directory.empty() || Fails(HostCall::Path)) return HOST_STATUS_FAILED;
    return CopyOut(directory, buffer, size);
}

// Generation 0 is the log itself, 1 the latest copy.
std::string Generation(const std::string& path, u32 generation) {
    return generation == 0 ? path : path + "." + std::to_string(generation);
}

}  // namespace

namespace standin {

void SetHostFolder(const std::string& folder) {
    {
        const std::lock_guard lock(mutex);
        hostFolder = folder;
        while (hostFolder.ends_with('/')) hostFolder.pop_back();
    }
    if (folder.empty()) return;
    std::filesystem::create_directories(SettingsDirectory());
    std::filesystem::create_directories(LogDirectory());
}

std::string InstallDirectory() { return Below(""); }
std::string SettingsDirectory() { return Below("/ini"); }
std::string LogDirectory() { return Below("/log"); }
std::string SettingsFile() { return Below("/ini/zaver.ini"); }

void SetHypervisor(bool hypervisor) { onHypervisor = hypervisor; }

}  // namespace standin

u32 GetInstallPath2(char* buffer, u32* size) {
    return HandOutDirectory(InstallDirectory(), buffer, size);
}

u32 GetLoggingPath(char* buffer, u32* size) {
    return HandOutDirectory(LogDirectory(), buffer, size);
}

u32 GetIniFilePath(char* buffer, u32* size) {
    return HandOutDirectory(SettingsDirectory(), buffer, size);
}

bool IsiEsx() { return onHypervisor; }

u32 PushLog(const char* path, u32 keep) {
    if (!path) return HOST_STATUS_BAD_ARGUMENT;
    if (Fails(HostCall::PushLog)) return HOST_STATUS_FAILED;
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return SS_STATUS_NOT_FOUND;

    u32 oldest = 0;
    while (oldest < keep && std::filesystem::exists(Generation(path, oldest), error)) ++oldest;
    std::filesystem::remove(Generation(path, oldest), error);
    for (u32 generation = oldest; generation > 0 && !error; --generation) {
        std::filesystem::rename(Generation(path, generation - 1), Generation(path, generation),
                                error);
    }
    return error ? HOST_STATUS_FAILED : SS_STATUS_SUCCESS;
}
