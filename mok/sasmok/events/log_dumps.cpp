// The periodic dumps of the controllers' console logs and of their enclosure modules' logs, and
// the console-log write that the event translators also ask for when something goes wrong.
#include "sasmok/events/log_dumps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/storelib/diagnostics.h"
#include "sasmok/core/admission.h"
#include "sasmok/core/byte_order.h"
#include "sasmok/core/console_log.h"
#include "sasmok/core/log.h"
#include "sasmok/core/requests.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/core/store.h"
#include "sasmok/events/sasaen.h"
#include "sasmok/models/events.h"
#include "sasmok/properties/passthrough.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

constexpr size_t kDirectoryBufferSize = 512;
constexpr size_t kMostHeaderLength = 511;
constexpr mode_t kFileMode = 0664;

// The module's page as far as it is asked for; the record keeps the whole buffer.
constexpr u16 kModuleLogRequested = 1020;

// Two bytes more than is read, so that the text is always followed by zeros.
constexpr size_t kTtyReplySize = sizeof(MR_TTY_DATA) + 2;

// A periodic and an immediate write of the same console log must not mix in one file.
std::mutex ttyDumpMutex;

// ---- Files

using File = std::unique_ptr<FILE, ReleaseWith<std::fclose>>;

File Open(const std::string& path, int flags, const char* mode) {
    const int descriptor = ::open(path.c_str(), flags, kFileMode);
    if (descriptor < 0) return nullptr;
    File file(::fdopen(descriptor, mode));
    if (!file) ::close(descriptor);
    return file;
}

File OpenTruncated(const std::string& path) { return Open(path, O_RDWR | O_CREAT | O_TRUNC, "w+"); }

File OpenForAppending(const std::string& path) {
    return Open(path, O_WRONLY | O_CREAT | O_APPEND, "a");
}

bool WriteAll(FILE* file, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

// The low 32 bits of the size, or none when the file cannot be opened for reading.
std::optional<u32> SizeOf(const std::string& path) {
    const File file(std::fopen(path.c_str(), "r"));
    struct stat status {};
    if (!file || ::fstat(::fileno(file.get()), &status) != 0) return std::nullopt;
    return static_cast<u32>(status.st_size);
}

std::optional<std::string> LoggingDirectory(const char* function) {
    char directory[kDirectoryBufferSize] = "";
    u32 size = sizeof directory;
    if (const u32 status = GetLoggingPath(directory, &size)) {
        DebugPrint("SASMOK:%s: no logging directory (%u)", function, status);
        return std::nullopt;
    }
    return std::string(directory, strnlen(directory, sizeof directory));
}

std::optional<std::string> PathOf(const char* function, std::string_view prefix, u32 ctrlId) {
    const std::optional<std::string> directory = LoggingDirectory(function);
    if (!directory) return std::nullopt;
    std::optional<std::string> path = DumpPath(*directory, prefix, ctrlId);
    if (!path) DebugPrint("SASMOK:%s: logging directory too long", function);
    return path;
}

std::string FileName(std::string_view prefix, u32 ctrlId) {
    char name[32];
    std::snprintf(name, sizeof name, "_%08X.log", ctrlId);
    return std::string(prefix) + name;
}

void Rotate(const char* function, const std::string& path, u32 keep) {
    if (const u32 status = PushLog(path.c_str(), keep)) {
        LOG_DETAIL("SASMOK:%s: PushLog returns %u", function, status);
    }
}

// ---- The console log

std::string HeaderOf(const SDOConfig* controller, u32 ctrlId) {
    const std::optional<std::string> name = FindString(controller, SSPROP_NAME_STRING);
    if (!name) return FileName("TTY", ctrlId);
    std::string header =
        *name + " " + std::to_string(U32OrZero(controller, SSPROP_GLOBAL_CONTROLLERNUM_U32));
    if (header.size() > kMostHeaderLength) header.resize(kMostHeaderLength);
    return header;
}

struct TtyDump {
    u32 ctrlId;
    std::string path;
    std::string header;
    u32 overwrite;
    bool endsAtStop;  // a periodic dump, which the stop waits for
};

// The text of a piece, up to its first zero, or none when its count cannot be believed.
std::optional<std::string_view> TextOf(const MR_TTY_DATA& piece) {
    if (piece.actualByteCount > sizeof piece.data) return std::nullopt;
    return std::string_view(piece.data, strnlen(piece.data, piece.actualByteCount));
}

// Only now is the last dump replaced: a controller that cannot be read leaves it alone.
void StartFile(const TtyDump& dump) {
    if (dump.overwrite == 0) {
        Rotate("ControllerDumpLogWrite", dump.path, cache->autologmask[TTY_LOG]);
    }
    const File file = OpenTruncated(dump.path);
    if (!file || !WriteAll(file.get(), dump.header + ":\n")) {
        DebugPrint("SASMOK:ControllerDumpLogWrite: no header written");
    }
}

u32 AppendPiece(const std::string& path, std::string_view text) {
    const File file = OpenForAppending(path);
    if (!file) return SS_STATUS_FAILED;
    if (!WriteAll(file.get(), text)) return SS_STATUS_LOG_WRITE_FAILED;
    return std::fflush(file.get()) == 0 ? SS_STATUS_SUCCESS : SS_STATUS_LOG_WRITE_FAILED;
}

// Whether the dump goes on to the piece at `offset`.
bool ReadsOn(const TtyDump& dump, u32 offset) {
    if (offset >= MOST_CONSOLE_LOG_SIZE) {
        DebugPrint("SASMOK:ControllerDumpLogWrite: the log goes on beyond %u bytes", offset);
        return false;
    }
    if (dump.endsAtStop && StopBegun()) {
        DebugPrint("SASMOK:ControllerDumpLogWrite: a stop ends the dump at %u", offset);
        return false;
    }
    return true;
}

u32 WriteConsoleLog(const TtyDump& dump, std::span<u8> reply) {
    const std::span<u8> read = reply.first(sizeof(MR_TTY_DATA));
    const auto& piece = *reinterpret_cast<const MR_TTY_DATA*>(reply.data());
    bool started = false;
    for (u32 offset = 0;; offset += piece.actualByteCount) {
        if (!ReadsOn(dump, offset)) return SS_STATUS_FAILED;
        std::ranges::fill(reply, 0);
        SL_DCMD_MAILBOX mailbox{};
        mailbox.words[0] = offset;
        if (const u32 status =
                SendDcmd(dump.ctrlId, MR_DCMD_CTRL_TTY_READ, SL_DIR_READ, read, mailbox)) {
            DebugPrint("SASMOK:ControllerDumpLogWrite: TTY read at %u failed (%u)", offset, status);
            return SS_STATUS_FAILED;
        }
        const std::optional<std::string_view> text = TextOf(piece);
        if (!text) return SS_STATUS_FAILED;
        if (!std::exchange(started, true)) StartFile(dump);
        if (const u32 status = AppendPiece(dump.path, *text)) return status;
        if (piece.actualByteCount < MR_TTY_PIECE_SIZE) return SS_STATUS_SUCCESS;
    }
}

u32 DumpConsoleLog(u32 ctrlId, u32 overwrite, bool endsAtStop) {
    const HostBuffer reply = HostBuffer::Allocate(kTtyReplySize);
    if (!reply) return SS_STATUS_FAILED;
    OwnedSet controller;
    if (GetControllerObject(nullptr, ctrlId, &controller) != SS_STATUS_SUCCESS) return 0;
    if (!MODELS_TTY_LOG_DUMP.Contains(ModelOf(controller.get()))) return 0;
    std::optional<std::string> path = PathOf("ControllerDumpLogWrite", "TTY", ctrlId);
    if (!path) return SS_STATUS_FAILED;
    const TtyDump dump{.ctrlId = ctrlId,
                       .path = std::move(*path),
                       .header = HeaderOf(controller.get(), ctrlId),
                       .overwrite = overwrite,
                       .endsAtStop = endsAtStop};
    const std::lock_guard lock(ttyDumpMutex);
    return WriteConsoleLog(dump, reply.bytes());
}

// The scheduler thread's dumps end at a stop, which waits for that thread. The translators' keep
// on, so that the console log is there when a stop's own log clear asks for it.
u32 PeriodicConsoleLogWrite(u32 ctrlId, u32 overwrite) {
    return DumpConsoleLog(ctrlId, overwrite, true);
}

// ---- Enclosure modules

std::optional<ZARN_80_PAGE> ReadModuleLog(u32 ctrlId, u16 deviceId) {
    const SCSI_PAGE_CDB cdb{.opcode = SCSI_RECEIVE_DIAGNOSTIC_RESULTS,
                            .pageCodeValid = 1,
                            .pageCode = SES_EMM_LOG_PAGE,
                            .allocationLength = swap_uint16(kModuleLogRequested)};
    ZARN_80_PAGE page{};
    if (SendScsi({ctrlId, deviceId}, {.cdb = BytesOf(cdb)}, BytesOf(page)).status != 0) {
        DebugPrint("SASMOK: EMM Page80 SCSI PASS THRU FAILED");
        return std::nullopt;
    }
    return page;
}

struct EmmFile {
    std::string path;
    u32 size = 0;  // as last seen
    u32 overwrite;
};

u32 AppendRecord(EmmFile* file, const ZARN_EMM_PAGE_80& record) {
    if (const std::optional<u32> size = SizeOf(file->path)) {
        file->size = *size;
    } else {
        DebugPrint("SASMOK: EMM Page80 ssfopen failed in read mode");
    }
    if (file->size > EMM_LOG_ROTATION_SIZE || file->overwrite == 0) {
        file->overwrite = 1;
        if (file->size != 0) {
            Rotate("EMMDumpLogWrite", file->path, cache->autologmask[ENCLOSURE_LOG]);
        }
    }
    const File output = OpenForAppending(file->path);
    if (!output) {
        DebugPrint("SASMOK: NO FILE");
        return SS_STATUS_FAILED;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(&record), sizeof record);
    if (!WriteAll(output.get(), bytes) || std::fflush(output.get()) != 0) return SS_STATUS_FAILED;
    return SS_STATUS_SUCCESS;
}

u32 DumpModule(u32 ctrlId, const SDOConfig* module, std::optional<EmmFile>* file, u32 overwrite) {
    const std::optional<u32> deviceId = FindU32(module, SSPROP_DEVICEID_U32);
    if (!deviceId) return SS_STATUS_SUCCESS;
    const std::optional<ZARN_80_PAGE> page = ReadModuleLog(ctrlId, static_cast<u16>(*deviceId));
    if (!page) return SS_STATUS_SUCCESS;
    if (!*file) {
        std::optional<std::string> path = PathOf("EMMDumpLogWrite", "EMM", ctrlId);
        if (!path) return SS_STATUS_FAILED;
        file->emplace(EmmFile{.path = std::move(*path), .overwrite = overwrite});
    }
    return AppendRecord(&**file, {.Controllerid = ctrlId,
                                  .EMMID = U32OrZero(module, SSPROP_ENCLOSUREID_U32),
                                  .Deviceid = *deviceId,
                                  .page80 = *page});
}

// ---- The items

using DumpWrite = u32 (*)(u32 ctrlId, u32 overwrite);

int RunDump(void* context, s32* nextInterval, const ModelSet& models, DumpWrite write) {
    if (!context) return WORK_ITEM_END;
    auto& item = *static_cast<_BTM_IFUNCTION_PKT*>(context);
    if (nextInterval) *nextInterval = item.timeSetting;
    const StoreList controllers(nullptr, SS_OBJ_CONTROLLER);
    if (controllers.status() != SS_STATUS_SUCCESS || controllers.empty()) return WORK_ITEM_END;

    u32 dumped = 0;
    for (const SDOConfig* controller : controllers) {
        if (StopBegun()) break;  // the stop waits for this thread
        const std::optional<u32> ctrlId = FindU32(controller, SSPROP_CONTROLLERNUM_U32);
        if (!IsOurs(controller) || !ctrlId || !models.Contains(ModelOf(controller))) continue;
        ++dumped;
        write(*ctrlId, item.fStarted);
    }
    item.fStarted = 1;
    return dumped > 0 ? WORK_ITEM_KEEP : WORK_ITEM_END;
}

int StartDump(WorkItemFunction dump) {
    const bool submitted =
        Schedule(LOG_DUMP_INTERVAL, dump,
                 _BTM_IFUNCTION_PKT{.fStarted = 0, .timeSetting = LOG_DUMP_INTERVAL});
    return submitted ? 0 : -1;
}

}  // namespace

std::optional<std::string> DumpPath(std::string_view directory, std::string_view prefix,
                                    u32 ctrlId) {
    if (directory.size() > MOST_LOG_DIRECTORY_LENGTH) return std::nullopt;
    return std::string(directory) + "/" + FileName(prefix, ctrlId);
}

u32 ControllerDumpLogWrite(u32 ControllerNum, u32 overwrite) {
    return DumpConsoleLog(ControllerNum, overwrite, false);
}

u32 EMMDumpLogWrite(u32 ControllerNum, u32 overwrite) {
    OwnedSet controller;
    if (GetControllerObject(nullptr, ControllerNum, &controller) != SS_STATUS_SUCCESS) return 0;
    if (!MODELS_EMM_LOG_DUMP.Contains(ModelOf(controller.get()))) return 0;
    const StoreList modules(controller.get(), SS_OBJ_EMM);
    std::optional<EmmFile> file;
    for (const SDOConfig* module : modules) {
        if (const u32 status = DumpModule(ControllerNum, module, &file, overwrite)) return status;
    }
    return SS_STATUS_SUCCESS;
}

int ControllerTTYLogDump(void* context, s32* nextInterval) {
    return RunDump(context, nextInterval, MODELS_TTY_LOG_DUMP, PeriodicConsoleLogWrite);
}

int EMMLogDump(void* context, s32* nextInterval) {
    return RunDump(context, nextInterval, MODELS_EMM_LOG_DUMP, EMMDumpLogWrite);
}

int ControllerTTYLogDumpStart() { return StartDump(ControllerTTYLogDump); }
int EMMLogDumpStart() { return StartDump(EMMLogDump); }

}  // namespace sasmok
