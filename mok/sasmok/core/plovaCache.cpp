/*
 * Forwards caching requests to a plug-in that is loaded at run time. Each call goes through
 * CACHING_ENTRY, which opens the library if need be and looks the entry up by name; the headers
 * supply only its type, so nothing here links against the plug-in. plovaCacheConfig picks an
 * operation from the command, translates the answer for the host and posts the completion. The
 * library handle is shared by all threads and guarded by `libraryMutex`.
 */
#include "sasmok/core/plovaCache.h"

#include <dlfcn.h>

#include <mutex>
#include <utility>

#include "platform/caching/caching.h"
#include "sasmok/core/event_queue.h"
#include "sasmok/core/libraries.h"
#include "sasmok/core/log.h"

namespace sasmok {
namespace {

// The two questions share one name in the log.
constexpr char kQuestionLabel[] = "IsVLXRunning()";

// Opened once, so that Terminate's one close unloads it.
std::mutex libraryMutex;
// NULL until an open succeeds, and again after CloseCachingLibrary.
void* library = nullptr;

void* OpenLibrary() {
    const std::lock_guard lock(libraryMutex);
    // A failed open leaves NULL behind, so the next call tries again and finds a plug-in that has
    // been installed meanwhile.
    if (!library) library = dlopen(CACHING_LIBRARY, RTLD_LAZY);
    return library;
}

void LogLeaving(const char* label) { DebugPrint("SASMOK:%s:Leaving.........\n", label); }

// Logs the failure and the leaving line itself, so callers add no message for a NULL entry. The
// lock is released before the entry is looked up and called, which is why the library may be
// closed only when no call is under way.
void* FindEntry(const char* label, const char* name) {
    void* handle = OpenLibrary();
    void* entry = handle ? dlsym(handle, name) : nullptr;
    if (!entry) {
        // Without a handle the open failed; with one, the library is there but lacks the entry.
        DebugPrint("SASMOK:%s: %s error: %s\n", label, handle ? "dlsym" : "dlopen", LoaderError());
        LogLeaving(label);
    }
    return entry;
}

// The entry of that name with its declared type, or NULL.
#define CACHING_ENTRY(label, name) reinterpret_cast<decltype(&::name)>(FindEntry(label, #name))

// 0 is not one of the caching plug-in's successes, but the host would take it for one.
u32 HostStatus(u32 result) {
    // Both of the plug-in's successes become the host's one. Any other result but 0 passes through
    // unchanged, so the host sees the plug-in's own error code.
    if (result == CACHING_STATUS_DONE || result == CACHING_STATUS_ACCEPTED)
        return SS_STATUS_SUCCESS;
    return result == SS_STATUS_SUCCESS ? SS_STATUS_FAILED : result;
}

u32 Configure(_mokmulti* in) {
    // `param2` points to the operation code, a u64; without it there is nothing to choose by.
    if (!in->param2) return SS_STATUS_FAILED;
    switch (*static_cast<const u64*>(in->param2)) {
        case CACHING_ENABLE: return HostStatus(sasEnableCaching(in));
        case CACHING_DISABLE: return HostStatus(sasDisableCaching(in));
        case CACHING_REACTIVATE_BACKING: return HostStatus(sasReactivateCacheBacking(in));
        // An operation not listed here completes as a success without the plug-in being called.
        default: return SS_STATUS_SUCCESS;
    }
}

void LogDisks(const SDOConfig* disk, const SDOConfig* backend) {
    DebugPrint("SASMOK:plovaCacheConfig: Controller ID %u Device id %u",
               U32OrZero(disk, SSPROP_CONTROLLERNUM_U32), U32OrZero(disk, SSPROP_DEVICEID_U32));
    DumpSet(backend, DEBUG_LEVEL_INFO);
    // A missing name gets a line of its own, as "%s" must not be given a NULL pointer.
    if (const std::optional<std::string> name = FindString(backend, SSPROP_NAME_STRING)) {
        DebugPrint("SASMOK:plovaCacheConfig BackendDiskName %s", name->c_str());
    } else {
        DebugPrint("SASMOK:plovaCacheConfig BackendDiskName is NULL");
    }
}

}  // namespace

u32 plovaCacheConfig(_mokmulti* in) {
    LogDisks(static_cast<SDOConfig*>(in->param0), static_cast<SDOConfig*>(in->param5));
    const u32 status = Configure(in);
    // The event code follows the translated status, so a plain 0 from the plug-in is reported as a
    // failed command.
    const u32 code = status == 0 ? SS_EVENT_COMMAND_COMPLETE : SS_EVENT_COMMAND_FAILED;
    DebugPrint("SASMOK:plovaCacheConfig: rc= %d", status);
    DebugPrint("SASMOK:plovaCacheConfig: alert= %d", code);
    auto* command = static_cast<SDOConfig*>(in->param8);
    return PostMethod(__func__, code, status, nullptr, command) ? 0 : SS_STATUS_ERROR;
}

u32 sasEnableCaching(_mokmulti* command) {
    const auto entry = CACHING_ENTRY(__func__, EnableCaching);
    return entry ? entry(command) : SS_STATUS_ERROR;
}

u32 sasDisableCaching(_mokmulti* command) {
    const auto entry = CACHING_ENTRY(__func__, DisableCaching);
    return entry ? entry(command) : SS_STATUS_ERROR;
}

u32 sasReactivateCacheBacking(_mokmulti* command) {
    const auto entry = CACHING_ENTRY(__func__, ReactivateCacheBacking);
    return entry ? entry(command) : SS_STATUS_ERROR;
}

void sasUpdateCacheLuns() {
    if (const auto entry = CACHING_ENTRY(__func__, UpdateCacheLuns)) entry();
}

void sasUpdateBSDDevices() {
    DebugPrint("SASMOK:sasUpdateBSDDevices:Entering.........\n");
    if (const auto entry = CACHING_ENTRY(__func__, UpdateBSDDevices)) {
        entry();
        // Reached only when the entry was found; otherwise FindEntry has already written this
        // line.
        LogLeaving(__func__);
    }
}

void sasReactivateCacheLuns() {
    DebugPrint("SASMOK:sasReactivateCacheLuns:Entering.........\n");
    if (const auto entry = CACHING_ENTRY(__func__, ReactivateCacheLuns)) {
        entry();
        LogLeaving(__func__);
    }
}

bool IsVLXRunning() {
    const auto entry = CACHING_ENTRY(kQuestionLabel, IsVLXWebServiceRunning);
    // An absent plug-in counts as not running.
    return entry && entry();
}

// The string crosses into the plug-in as a C++ object, so both sides must be built with the same
// std::string layout.
bool IsPartOfBStore(const std::string& device) {
    const auto entry = CACHING_ENTRY(kQuestionLabel, IsInBStore);
    return entry && entry(device);
}

u32 sasDisableCachingByName(const std::string& device, u32 discard) {
    const auto entry = CACHING_ENTRY(__func__, DisableCachingByName);
    return entry ? entry(device, discard) : SS_STATUS_ERROR;
}

void CloseCachingLibrary() {
    const std::lock_guard lock(libraryMutex);
    // The handle is set to NULL as it is closed, so that OpenLibrary does not return a stale one
    // and a second close does nothing.
    if (library) dlclose(std::exchange(library, nullptr));
}

}  // namespace sasmok
