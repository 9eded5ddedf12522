#include "sasmok/core/slots.h"

#include "sasmok/core/property_sets.h"

namespace sasmok {

s64 SubCommandOf(const _mokmulti* block) {
    return static_cast<s64>(U64OrZero(CommandSetOf(block), SSPROP_SUB_COMMAND_U64));
}

}  // namespace sasmok
