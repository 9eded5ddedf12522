// The host's support library (libzqsupt). Every status is 0 on success, and whatever is created
// is NULL on failure.
#pragma once

#include "platform/types.h"

struct SMMutex;
struct SMEvent;
struct SMThread;
struct SMLibrary;

inline constexpr u32 SM_WAIT_FOREVER = 0xFFFFFFFF;
inline constexpr u32 SM_STATUS_TIMEOUT = 3;
inline constexpr u32 SM_STATUS_BUFFER_TOO_SMALL = 16;

// The debug facility of the storage plug-ins, and the levels within it.
inline constexpr u32 DEBUG_FACILITY_STORAGE = 7;
inline constexpr u32 DEBUG_LEVEL_INFO = 2;
inline constexpr u32 DEBUG_LEVEL_DETAIL = 3;

extern "C" {

// Memory. It comes uninitialised; a failed SMReAllocMem leaves the old block as it was.
void* SMAllocMem(u32 size);
void* SMReAllocMem(void* memory, u32 size);
void SMFreeMem(void* memory);

// Mutexes. They are not recursive.
SMMutex* SMMutexCreate();
void SMMutexDestroy(SMMutex* mutex);
u32 SMMutexLock(SMMutex* mutex, u32 timeoutMilliseconds);
u32 SMMutexUnLock(SMMutex* mutex);

// Events. They start clear, and stay set until they are reset.
SMEvent* SMEventCreate();
void SMEventDestroy(SMEvent* event);
u32 SMEventSet(SMEvent* event);
u32 SMEventReset(SMEvent* event);
u32 SMEventWait(SMEvent* event, u32 timeoutMilliseconds);  // 0 or SM_STATUS_TIMEOUT

// Threads. Joining waits for the thread's end and releases the handle.
SMThread* SMThreadStart(void (*body)(void* argument), void* argument);
void SMThreadJoin(SMThread* thread);

// Libraries loaded by name.
SMLibrary* SMLibLoad(const char* name);
void SMLibUnLoad(SMLibrary* library);
void* SMLibLinkToExportFN(SMLibrary* library, const char* name);

// The private settings file. `size` is the buffer's on the way in and the text's, terminator
// included, on the way out. An absent key (263) or a value that does not fit leaves the buffer
// untouched.
u32 SSGetPrivateIniValue(const char* section, const char* key, char* buffer, u32* size);
u32 SSGetPrivateIniValue2(const char* section, const char* key, char* buffer, u32* size);
u32 SSSetPrivateIniValue(const char* section, const char* key, const char* value);
u32 SSSetPrivateIniValue2(const char* section, const char* key, const char* value);

// Directories, without a trailing slash; `size` as for the settings.
u32 GetInstallPath2(char* buffer, u32* size);
u32 GetLoggingPath(char* buffer, u32* size);
u32 GetIniFilePath(char* buffer, u32* size);

// True on a hypervisor host, where the plug-in keeps no log copies.
bool IsiEsx();

// Moves the file at `path` aside, keeping `keep` older copies.
u32 PushLog(const char* path, u32 keep);

// Texts, changed in place. The first removes blanks, the second any white space, from both ends.
void StripLeadingTrailingSpaces(char* text);
void SMUTF8trim(char* text);
void StripNonAsciiCharacters(char* text);

// Writes a value of a property type as text; `size` as for the settings.
u32 SMXLTTypeValueToUTF8(const void* value, u32 valueSize, char* buffer, u32* size, u8 type);

// The debug log. Nothing is written while the debug state is off.
bool GetDebugState();
[[gnu::format(printf, 1, 2)]] void DebugPrint(const char* format, ...);
[[gnu::format(printf, 3, 4)]] void DebugPrint2(u32 facility, u32 level, const char* format, ...);

}  // extern "C"
