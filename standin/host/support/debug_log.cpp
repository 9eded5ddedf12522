#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/host/support.h"
#include "standin/host/control.h"

using namespace standin;

namespace {

std::atomic<DebugLog> logMode{DebugLog::Off};
std::mutex mutex;
std::vector<std::string> lines;

[[gnu::format(printf, 1, 0)]] std::string Format(const char* format, va_list arguments) {
    char* formatted = nullptr;
    if (vasprintf(&formatted, format, arguments) < 0) return format;
    std::string text = formatted;
    std::free(formatted);
    return text;
}

void Append(const std::string& text) {
    const std::lock_guard lock(mutex);
    std::ofstream file;
    if (logMode == DebugLog::InMemoryAndFile && !LogDirectory().empty()) {
        file.open(LogDirectory() + "/debug.log", std::ios::app);
    }
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (file.is_open()) file << line << '\n';
        lines.push_back(line);
    }
}

}  // namespace

namespace standin {

void SetDebugLog(DebugLog mode) { logMode = mode; }

std::vector<std::string> DebugLines() {
    const std::lock_guard lock(mutex);
    return lines;
}

void ClearDebugLines() {
    const std::lock_guard lock(mutex);
    lines.clear();
}

}  // namespace standin

bool GetDebugState() { return logMode != DebugLog::Off; }

void DebugPrint(const char* format, ...) {
    if (!GetDebugState()) return;
    va_list arguments;
    va_start(arguments, format);
    Append(Format(format, arguments));
    va_end(arguments);
}

void DebugPrint2(u32 /*facility*/, u32 /*level*/, const char* format, ...) {
    if (!GetDebugState()) return;
    va_list arguments;
    va_start(arguments, format);
    Append(Format(format, arguments));
    va_end(arguments);
}
