#include "standin/rig/arguments.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/host/codes.h"
#include "platform/host/mokdefs.h"

namespace standin {
namespace {

// A slot that a handler takes over, for every call of its command or only for one operation.
struct TakenSlot {
    mokcmds command;
    Slot slot;
    Slot operationSlot = nullptr;
    s32 operation = 0;
};

constexpr TakenSlot kTakenSlots[] = {
    // The reliability log's export frees the set that names its file.
    {mokcmds::DiskSimpleOperation, &Block::param3, &Block::param2, SS_CMD_EXPORT_RELIABILITY_LOG},
};

// The number that a slot points to, when the rig holds it.
std::optional<u32> NumberIn(const Argument& argument) {
    const auto* bytes = std::get_if<Argument::Bytes>(&argument.content);
    if (!bytes || bytes->size() < sizeof(u32)) return std::nullopt;
    u32 number = 0;
    std::memcpy(&number, bytes->data(), sizeof number);
    return number;
}

bool Applies(const TakenSlot& row, const Block& block) {
    return !row.operationSlot ||
           NumberIn(block.*row.operationSlot) == static_cast<u32>(row.operation);
}

}  // namespace

bool TakesOver(u32 command, const Block& block, Slot slot) {
    return std::ranges::any_of(kTakenSlots, [&](const TakenSlot& row) {
        return static_cast<u32>(row.command) == command && row.slot == slot && Applies(row, block);
    });
}

Argument::Argument(const std::string& text) : content(PropertyValue(text).bytes()) {}

Argument::Argument(const Block& block) : content(std::make_shared<const Block>(block)) {}

Argument::Bytes Argument::Encode(u64 number, bool wide) {
    Bytes bytes(wide ? sizeof(u64) : sizeof(u32));
    std::memcpy(bytes.data(), &number, bytes.size());
    return bytes;
}

Set CommandSet() { return {{SSPROP_COMMAND_TAG, COMMAND_TAG}}; }

Set CommandSet(s64 subCommand) { return CommandSet().With({{SSPROP_SUB_COMMAND_U64, subCommand}}); }

}  // namespace standin
