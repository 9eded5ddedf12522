#include "standin/host/loader.h"

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <set>

#include "platform/host/support.h"
#include "standin/host/support/internal.h"

struct SMLibrary {
    void* handle;
    std::string name;
    standin::Counted<standin::Resource::Library> counted;
};

namespace standin {
namespace {

constexpr const char* kAbsentLibrary = "/dev/null/hidden.so";
constexpr const char* kUnrelatedLibrary = "libm.so.6";

struct Library {
    const char* substitute = nullptr;
    std::set<std::string> hiddenEntries;
    u32 timesOpened = 0;
};

std::mutex mutex;
std::map<std::string, Library> libraries;

// The caller holds the mutex.
Library& LibraryAt(const std::string& path) { return libraries[path.substr(path.rfind('/') + 1)]; }

bool EntryHidden(const std::string& library, const std::string& entry) {
    const std::lock_guard lock(mutex);
    return LibraryAt(library).hiddenEntries.contains(entry);
}

}  // namespace

void HideLibrary(const std::string& library) {
    const std::lock_guard lock(mutex);
    LibraryAt(library).substitute = kAbsentLibrary;
}

void HideEntry(const std::string& library, const std::string& entry) {
    const std::lock_guard lock(mutex);
    LibraryAt(library).hiddenEntries.insert(entry);
}

void HideAllEntries(const std::string& library) {
    const std::lock_guard lock(mutex);
    LibraryAt(library).substitute = kUnrelatedLibrary;
}

void RestoreLibrary(const std::string& library) {
    const std::lock_guard lock(mutex);
    Library& restored = LibraryAt(library);
    restored = {.timesOpened = restored.timesOpened};
}

u32 TimesOpened(const std::string& library) {
    const std::lock_guard lock(mutex);
    return LibraryAt(library).timesOpened;
}

void ResetLoader() {
    const std::lock_guard lock(mutex);
    libraries.clear();
}

const char* RedirectLibrary(const char* path) {
    const std::lock_guard lock(mutex);
    Library& library = LibraryAt(path);
    ++library.timesOpened;
    return library.substitute ? library.substitute : path;
}

}  // namespace standin

// The program's dlopen does the hiding and the counting.
SMLibrary* SMLibLoad(const char* name) {
    void* handle = name ? dlopen(name, RTLD_NOW) : nullptr;
    return handle ? new SMLibrary{handle, name} : nullptr;
}

void SMLibUnLoad(SMLibrary* library) {
    if (!library) return;
    dlclose(library->handle);
    delete library;
}

void* SMLibLinkToExportFN(SMLibrary* library, const char* name) {
    if (!library || !name || standin::EntryHidden(library->name, name)) return nullptr;
    return dlsym(library->handle, name);
}
