// The export of a controller's console log to a file in the host's logging directory.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "platform/storelib/diagnostics.h"
#include "sasmok/controller/simple_ops.h"
#include "sasmok/core/console_log.h"
#include "sasmok/core/log.h"
#include "sasmok/core/property_sets.h"
#include "sasmok/core/requests.h"
#include "sasmok/core/targets.h"
#include "sasmok/core/text.h"

namespace sasmok {
namespace {

constexpr size_t kDirectoryBufferSize = 512;
constexpr size_t kLongestDirectory = 496;  // leaves room for the longest name
constexpr size_t kLongestHeading = 510;
constexpr mode_t kFileMode = 0664;

// A piece is the head and 1024 bytes of text. The buffer has two bytes more, which stay zero, so
// that the text is always terminated.
constexpr u32 kPieceText = 1024;
constexpr u32 kPieceLength = offsetof(MR_TTY_DATA, data) + kPieceText;
constexpr size_t kReplySize = kPieceLength + 2;

std::optional<std::string> ExportPath() {
    char directory[kDirectoryBufferSize] = "";
    u32 size = sizeof directory;
    if (const u32 status = GetLoggingPath(directory, &size)) {
        DebugPrint("SASMOK:sasControllerDumpLog: no logging directory (%u)", status);
        return std::nullopt;
    }
    const std::string_view text = FixedText(std::span<const char>(directory));
    if (text.size() > kLongestDirectory) {
        DebugPrint("SASMOK:sasControllerDumpLog: logging directory too long");
        return std::nullopt;
    }
    if (IsiEsx()) return std::string(text) + "/lsiexport.log";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::string(text) + Format("/lsi_%02d%02d.log", local.tm_mon + 1, local.tm_mday);
}

bool WriteAll(int file, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = write(file, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        text.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// 0, SS_STATUS_FAILED when the file cannot be opened, or SS_STATUS_LOG_WRITE_FAILED.
u32 Append(const std::string& path, std::string_view text) {
    const int file = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, kFileMode);
    if (file < 0) {
        DebugPrint("SASMOK:sasControllerDumpLog: cannot open %s, errno %d", path.c_str(), errno);
        return SS_STATUS_FAILED;
    }
    const bool written = WriteAll(file, text);
    const bool closed = close(file) == 0;
    return written && closed ? SS_STATUS_SUCCESS : SS_STATUS_LOG_WRITE_FAILED;
}

std::optional<std::string> Heading(const SDOConfig* controller) {
    const std::optional<std::string> name = FindString(controller, SSPROP_NAME_STRING);
    if (!name) return std::nullopt;
    const u32 number = U32OrZero(controller, SSPROP_GLOBAL_CONTROLLERNUM_U32);
    const std::string title = *name + " " + std::to_string(static_cast<int>(number));
    return title.substr(0, kLongestHeading) + ":\n";
}

// The log in pieces: a piece that is not full is the last.
u32 CopyPieces(u32 cid, const std::string& path, HostBuffer& reply) {
    for (u32 offset = 0;;) {
        if (offset >= MOST_CONSOLE_LOG_SIZE) {
            DebugPrint("SASMOK:sasControllerDumpLog: the log goes on beyond %u bytes", offset);
            return SS_STATUS_FAILED;
        }
        std::ranges::fill(reply.bytes(), 0);
        SL_DCMD_MAILBOX mailbox{};
        mailbox.words[0] = offset;
        const std::span<u8> piece = reply.bytes().first(kPieceLength);
        if (const u32 status = SendDcmd(cid, MR_DCMD_CTRL_TTY_READ, SL_DIR_READ, piece, mailbox)) {
            DebugPrint("SASMOK:sasControllerDumpLog: reading at %u failed, rc=%u", offset, status);
            return SS_STATUS_FAILED;
        }
        const u32 count =
            RecordAt<u32>(reply.bytes(), offsetof(MR_TTY_DATA, actualByteCount)).value_or(0);
        // A piece that claims more than it can hold would skip part of the log unnoticed.
        if (count > kPieceText) {
            DebugPrint("SASMOK:sasControllerDumpLog: a piece at %u claims %u bytes", offset, count);
            return SS_STATUS_FAILED;
        }
        offset += count;
        const std::string_view text = FixedText(Slice(reply.bytes(), offsetof(MR_TTY_DATA, data)));
        if (const u32 status = Append(path, text)) return status;
        if (count < kPieceText) return SS_STATUS_SUCCESS;
    }
}

}  // namespace

u32 sasControllerDumpLog(const SDOConfig* controller) {
    HostBuffer reply = HostBuffer::Allocate(kReplySize);
    const std::optional<u32> cid = ControllerIdOf(controller);
    if (!reply || !cid) return SS_STATUS_FAILED;
    const std::optional<std::string> path = ExportPath();
    if (!path) return SS_STATUS_FAILED;
    if (const std::optional<std::string> heading = Heading(controller)) {
        if (const u32 status = Append(*path, *heading)) return status;
    }
    return CopyPieces(*cid, *path, reply);
}

}  // namespace sasmok
