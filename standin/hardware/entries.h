// The entries of the management controller's two libraries: the arguments that each takes, by
// their names in platform/hardware/access.h, and what it gives back. The call log shows calls by
// it, and the scenario runner checks its alterations against it.
#pragma once

#include <string_view>
#include <vector>

#include "standin/hardware/control.h"

namespace standin {

struct EntryArgument {
    const char* name;
    s64 (*value)(const HardwareCall& call);
    s64 least;  // of the type that the entry declares
    s64 most;
};

// What an entry gives back besides its status.
enum class Gives : u8 {
    Status,     // nothing else
    Bytes,      // a reply and its length
    AsAsked,    // a reply without a length: the caller reads as many bytes as it asked for
    Number,     // a reply that the entry reads as a u16, and no status: only whether it wrote it
    Pieces,     // a piece of a value, its length and where the next piece starts
    KeyPieces,  // that, and the exchange id of the key request
};

struct EntryShape {
    std::vector<EntryArgument> arguments;
    const char* data = nullptr;  // the name of what it sends, if it sends anything
    Gives gives = Gives::Status;
};

// Null for a name that is no entry of the two libraries.
const EntryShape* FindEntryShape(std::string_view entry);

bool GivesBytes(Gives gives);
bool GivesStatus(Gives gives);
bool GivesOffset(Gives gives);
bool GivesCommand(Gives gives);
// The longest reply whose length the entry can give back.
size_t MostReplyBytes(Gives gives);

// A reply that the caller reads without its length is cut, or filled with zeros, to what the
// caller reads, so that no alteration makes it read past the reply.
void FitReply(const HardwareCall& call, HardwareReply& reply);

}  // namespace standin
