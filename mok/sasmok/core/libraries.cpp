/*
 * Opens the controller libraries with the dynamic loader, initialises them, passes requests to
 * their entry points and closes them. The order is sasLoadSLlibs, InitializeLibraries, requests,
 * UnloadLibraries. Two arrays indexed by library carry the state between these steps: `table`
 * holds the loader handle and the entry point, and `listed` the controllers reported at
 * initialisation, which IsListedController consults. CallLibrary answers SS_STATUS_ERROR for a
 * library without a resolved entry point, and unloading skips its exit request, so it also works
 * after a load that stopped halfway.
 */
#include "sasmok/core/libraries.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <string>

#include "sasmok/core/bounds.h"
#include "sasmok/core/log.h"
#include "sasmok/core/replies.h"
#include "sasmok/core/requests.h"

namespace sasmok {
namespace {

// A handle without an entry is possible, when dlopen succeeds and dlsym does not. Such a library
// gets no requests but still has to be closed.
struct OpenLibrary {
    void* handle = nullptr;
    SL_ENTRY entry = nullptr;
};

// Only Initialize and Terminate change the table, and no command runs beside them but the debug
// switch. So the mutex is for those three, and requests read the table without it.
std::mutex tableMutex;
std::array<OpenLibrary, SL_LIBRARIES.size()> table;

// What each library listed at Initialize; written only by Initialize and Terminate, as the table.
std::array<SL_CTRL_LIST_T, SL_LIBRARIES.size()> listed;

bool IsResolved(Library library) { return table[IndexOf(library)].entry != nullptr; }

void LogInstallPaths() {
    char directory[1024] = "";
    u32 size = sizeof directory;
    if (GetInstallPath2(directory, &size) != 0) return;
    // The directory is for the log only: Open gives the loader `names.file` without it.
    for (const Library library : SL_LIBRARIES) {
        const LibraryNames names = NamesOf(library);
        DebugPrint("SASMOK: %spath(linux)is :%.*s/%s", names.name, TEXT_ARG(FixedText(directory)),
                   names.file);
    }
}

bool Open(Library library) {
    const LibraryNames names = NamesOf(library);
    OpenLibrary& open = table[IndexOf(library)];
    // A handle left by an earlier load that failed is used again. dlopen counts references, and
    // UnloadLibraries closes each handle just once.
    if (!open.handle) open.handle = dlopen(names.file, RTLD_LAZY);
    if (!open.handle) {
        DebugPrint("problem with dlopen(): %s", LoaderError());
        return false;
    }
    open.entry = reinterpret_cast<SL_ENTRY>(dlsym(open.handle, names.entry));
    if (!open.entry) DebugPrint("problem with dlsym() for %s: %s", names.entry, LoaderError());
    return open.entry != nullptr;
}

void LogExtendedVersion(Library library, const char* label) {
    SL_LIB_VERSION_EXT_T version;
    if (Request(library, SL_GET_LIB_VER_EXT).Read(&version) != 0) return;
    std::string text;
    for (const auto& field : version.field) text += FixedText(field);
    DebugPrint("SASMOK:sasInit: %s version is %s", label, text.c_str());
}

void LogVersion(Library library) {
    if (library == Library::Storelib) return LogExtendedVersion(library, "storelib");
    if (library == Library::StorelibIt) return LogExtendedVersion(library, "storelibIT");
    SL_LIB_VERSION_T version;
    if (Request(library, SL_GET_LIB_VER).Read(&version) != 0) return;
    DebugPrint("SASMOK:sasInit: %s version is %.8s.%.4s", NamesOf(library).name, version.major,
               version.minor);
}

u32 Initialize(Library library) {
    SL_CTRL_LIST_T controllers;
    const u32 status = Request(library, SL_INIT_LIB).WithExtendedConfig().Read(&controllers);
    if (status != 0) {
        DebugPrint("SASMOK:sasInit: %s returns %u (0x%08x)", NamesOf(library).entry, status,
                   status);
        // A library that fails counts as having no controllers and does not stop the others. Its
        // list stays empty, so IsListedController rejects its ids.
        return 0;
    }
    LogVersion(library);
    listed[IndexOf(library)] = controllers;
    return controllers.count;
}

void Exit(Library library) {
    const LibraryNames names = NamesOf(library);
    DebugPrint("SASMOK:sasExit: calling %s to cleanup library...", names.name);
    const u32 status = Request(library, SL_EXIT_LIB).Send();
    if (status != 0)
        DebugPrint("SASMOK:sasExit: %s returns %u (0x%08x)", names.entry, status, status);
}

SL_LIB_PARAMETERS_T DebugParameters() {
    SL_LIB_PARAMETERS_T parameters{};
    parameters.debugLevel = SL_DEBUG_LEVEL_VERBOSE;
    u32 size = sizeof parameters.debugDirectory;
    GetLoggingPath(parameters.debugDirectory, &size);
    DebugPrint("SASMOK:sasStartStopDebug: debug logfile directory: %.*s",
               TEXT_ARG(FixedText(parameters.debugDirectory)));
    return parameters;
}

}  // namespace

const char* LoaderError() {
    // dlerror returns null when nothing has failed since it was last called, and the callers here
    // print the result with %s.
    const char* text = dlerror();
    return text ? text : "";
}

u32 sasLoadSLlibs() {
    DebugPrint("SASMOK:sasLoadSLlibs:entry");
    LogInstallPaths();
    const std::lock_guard lock(tableMutex);
    for (const Library library : SL_LIBRARIES) {
        if (!Open(library)) return SS_STATUS_ERROR;
    }
    return SS_STATUS_SUCCESS;
}

u32 InitializeLibraries() {
    listed = {};
    u32 controllers = 0;
    // If two libraries list 2 and 1 controllers and the others fail, the sum is 3.
    for (const Library library : SL_LIBRARIES) controllers += Initialize(library);
    return controllers;
}

void UnloadLibraries() {
    const std::lock_guard lock(tableMutex);
    // All exits come before the first dlclose, because Exit calls into library code. The lock
    // keeps sasStartStopDebug from calling into a library that is being closed.
    for (const Library library : SL_LIBRARIES) {
        if (IsResolved(library)) Exit(library);
    }
    for (OpenLibrary& open : table) {
        if (open.handle) dlclose(open.handle);
        open = {};
    }
    listed = {};
}

void sasStartStopDebug(bool start) {
    const SL_LIB_PARAMETERS_T parameters = start ? DebugParameters() : SL_LIB_PARAMETERS_T{};
    const std::lock_guard lock(tableMutex);
    for (const Library library : SL_LIBRARIES) {
        if (!IsResolved(library)) continue;
        const u32 status = Request(library, SL_SET_LIB_PARAMETERS).Write(parameters);
        DebugPrint("SASMOK:sasStartStopDebug: %s returns %u", NamesOf(library).entry, status);
    }
}

bool IsListedController(u32 ctrlId) {
    const std::span<const u32> ids = ControllerIds(listed[IndexOf(LibraryOf(ctrlId))]);
    return std::ranges::count(ids, ctrlId) != 0;
}

// Takes no lock, so it can be called while UnloadLibraries or sasStartStopDebug holds tableMutex;
// that mutex is not recursive, and locking it again on the same thread would be an error.
u32 CallLibrary(Library library, SL_LIB_CMD_PARAM_T* request) {
    return IsResolved(library) ? table[IndexOf(library)].entry(request) : SS_STATUS_ERROR;
}

}  // namespace sasmok
