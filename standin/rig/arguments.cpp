#include "standin/rig/arguments.h"

#include <cstring>

namespace standin {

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
