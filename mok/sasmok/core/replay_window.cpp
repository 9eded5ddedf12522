#include "sasmok/core/replay_window.h"

#include <algorithm>

#include "sasmok/core/log.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

struct Verdict {
    u32 playback;
    const char* logText;
};

Verdict Close(AEN_BOOT_TRACKING& window, const char* logText) {
    window.regSeqNum = window.lastSeqNum + 1;
    return {PLAYBACK_INACTIVE, logText};
}

Verdict JudgePlainWindow(AEN_BOOT_TRACKING& window, u32 sequence) {
    if (sequence > window.lastSeqNum) return {PLAYBACK_INACTIVE, "exit (2): playback inactive"};
    if (sequence < window.regSeqNum) return Close(window, "exit (0): playback inactive + reset");
    return {PLAYBACK_ACTIVE, "exit (1): playback active"};
}

Verdict JudgeWrappingWindow(AEN_BOOT_TRACKING& window, u32 sequence) {
    if (sequence <= window.lastSeqNum) return {PLAYBACK_ACTIVE, "exit (3): playback active"};
    if (sequence >= window.regSeqNum) return {PLAYBACK_ACTIVE, "exit (2): playback active"};
    return Close(window, "exit (3): playback inactive + reset");
}

Verdict Judge(AEN_BOOT_TRACKING& window, u32 sequence) {
    const u32 next = window.lastSeqNum + 1;
    if (window.regSeqNum < next) return JudgePlainWindow(window, sequence);
    if (window.regSeqNum > next) return JudgeWrappingWindow(window, sequence);
    return {PLAYBACK_INACTIVE, "exit: playback inactive (never)"};
}

}  // namespace

u32 CheckForPlayBackMode(u32 controllerId, u32 sequenceNumber) {
    const Library library = LibraryOf(controllerId);
    if (library != Library::Storelib && library != Library::StorelibIr2) return PLAYBACK_INACTIVE;

    const auto verdict = cache->abt.Change([&](ReplayWindows& windows) -> std::optional<Verdict> {
        const auto window =
            std::ranges::find(windows, controllerId, &AEN_BOOT_TRACKING::controllerId);
        if (window == windows.end()) return std::nullopt;
        return Judge(*window, sequenceNumber);
    });
    if (!verdict) {
        DebugPrint("SASMOK:CheckForPlayBackMode: exit, Not Found ");
        return PLAYBACK_NO_WINDOW;
    }
    DebugPrint("SASMOK: CheckForPlayBackMode: %s\n", verdict->logText);
    return verdict->playback;
}

}  // namespace sasmok
