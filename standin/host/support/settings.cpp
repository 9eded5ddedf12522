// The settings file. It is read afresh for every call, so that edits to it are always seen.
#include <fcntl.h>
#include <unistd.h>

#include <mutex>
#include <stdexcept>
#include <string>

// Debian keeps the template bodies behind the first of these; the second spares us ICU.
#define SI_IMPLEMENTATION
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include "platform/host/support.h"
#include "standin/host/control.h"
#include "standin/host/support/internal.h"

using namespace standin;

namespace {

std::mutex fileMutex;

constexpr mode_t kNewFileMode = 0666;  // as the umask allows

// In place, and cut to its new length only afterwards: emptying the file first would free its
// block, and where the file system discards freed blocks every write would wait for the disk.
bool Overwrite(const std::string& file, const std::string& text) {
    const int descriptor = open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, kNewFileMode);
    if (descriptor < 0) return false;
    const auto length = static_cast<ssize_t>(text.size());
    const bool written = pwrite(descriptor, text.data(), text.size(), 0) == length &&
                         ftruncate(descriptor, length) == 0;
    return close(descriptor) == 0 && written;
}

bool Write(const char* section, const char* key, const char* value) {
    const std::string file = SettingsFile();
    const std::lock_guard lock(fileMutex);
    CSimpleIniA ini;
    ini.SetSpaces(false);
    ini.LoadFile(file.c_str());  // the first write creates it
    std::string text;
    return ini.SetValue(section, key, value) >= 0 && ini.Save(text, false) >= 0 &&
           Overwrite(file, text);
}

}  // namespace

void standin::SetSetting(const std::string& section, const std::string& key,
                         const std::string& value) {
    if (!Write(section.c_str(), key.c_str(), value.c_str())) {
        throw std::runtime_error("cannot write " + SettingsFile());
    }
}

u32 SSGetPrivateIniValue(const char* section, const char* key, char* buffer, u32* size) {
    if (!section || !key) return HOST_STATUS_BAD_ARGUMENT;
    if (Fails(HostCall::SettingsRead)) return HOST_STATUS_FAILED;
    const std::lock_guard lock(fileMutex);
    CSimpleIniA ini;
    ini.LoadFile(SettingsFile().c_str());
    const char* value = ini.GetValue(section, key);
    return value ? CopyOut(value, buffer, size) : SS_STATUS_SETTING_NOT_FOUND;
}

u32 SSSetPrivateIniValue(const char* section, const char* key, const char* value) {
    if (!section || !key || !value) return HOST_STATUS_BAD_ARGUMENT;
    if (Fails(HostCall::SettingsWrite) || !Write(section, key, value)) return HOST_STATUS_FAILED;
    return SS_STATUS_SUCCESS;
}

u32 SSGetPrivateIniValue2(const char* section, const char* key, char* buffer, u32* size) {
    return SSGetPrivateIniValue(section, key, buffer, size);
}

u32 SSSetPrivateIniValue2(const char* section, const char* key, const char* value) {
    return SSSetPrivateIniValue(section, key, value);
}
