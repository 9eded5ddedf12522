/*
 * Rewrites driver versions, key ids and product names into text that can be published, and logs
 * single words bit by bit. sasFormatDriverVersion cuts a version at its dots and has
 * FormatComponent treat each piece. ReplaceJunkcharPresent uses IsNonASCIIcharPresent to decide
 * between replacing a key id whole and mending single characters. The functions share no state,
 * and only UpdateVrothControllerInfo writes to a property set.
 */
#include "sasmok/properties/controller_texts.h"

#include <algorithm>
#include <limits>

#include "sasmok/core/bounds.h"
#include "sasmok/core/log.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/core/text.h"
#include "sasmok/models/properties.h"

namespace sasmok {
namespace {

// Must be shorter than MR_CTRL_LOCK_KEY_ID_SIZE, as it is copied into the key id's own buffer and
// needs a zero after it.
constexpr std::string_view kUnknownKeyId = "UNKNOWNKEYID";
constexpr size_t kMaxNameLength = 99;
// The host gives the chassis slot in the tens of a slot number, and the controller in the units.
constexpr u32 kInstancesPerChassisSlot = 10;

// `dots` counts those up to the end of the component. A number is handled as text, so that no
// length of it can overflow.
std::string FormatComponent(std::string component, size_t dots) {
    // A piece with anything but digits keeps its zeros and loses only line breaks. An empty piece
    // passes as a number and becomes "00".
    if (component.find_first_not_of("0123456789") != std::string::npos) {
        std::erase(component, '\n');
        return component;
    }
    // Only a single digit next to the first dot stays short, on either side if no second dot
    // follows. A lone "7" has no dot and becomes "07".
    const size_t width = dots == 1 && component.size() == 1 ? 1 : 2;
    // Zeros go before the padding is added: "007" shrinks to "7" and ends as "07", while "0"
    // shrinks to nothing and ends as "00".
    component.erase(0, component.find_first_not_of('0'));
    if (component.size() < width) component.insert(0, width - component.size(), '0');
    return component;
}

}  // namespace

std::string sasFormatDriverVersion(std::string_view version) {
    std::string formatted;
    size_t dots = 0;
    for (size_t start = 0; start < version.size();) {
        const size_t end = std::min(version.find('.', start), version.size());
        const bool endsAtDot = end < version.size();
        // Counted before the piece is formatted, so the first piece already sees 1.
        if (endsAtDot) ++dots;
        const std::string component =
            FormatComponent(std::string(version.substr(start, end - start)), dots);
        formatted += component;
        if (endsAtDot && !component.empty()) formatted += '.';
        start = end + 1;
    }
    DebugPrint("SASMOK:sasFormatDriverVersion: %.*s becomes %s", TEXT_ARG(version),
               formatted.c_str());
    return formatted;
}

bool IsNonASCIIcharPresent(std::string_view text) {
    // Bytes above 127 are caught whether char is signed or not: they are either negative and below
    // the space, or above the tilde.
    return std::ranges::any_of(text, [](char c) { return c < ' ' || c > '~'; });
}

void ReplaceJunkcharPresent(std::span<char, MR_CTRL_LOCK_KEY_ID_SIZE> keyId) {
    const std::string_view text = FixedText(keyId);
    if (IsNonASCIIcharPresent(text)) {
        // Clears the whole buffer first, so that no rest of the old id stays behind the shorter
        // replacement.
        std::ranges::fill(keyId, '\0');
        std::ranges::copy(kUnknownKeyId, keyId.begin());
        return;
    }
    for (char& c : keyId.first(text.size())) {
        if (c == '\\' || c == '\'') c = '_';
    }
}

// Slot 23 gives controller 3 in chassis slot 2. The model is looked up from `controller`, so it
// must be identified before this call.
void UpdateVrothControllerInfo(SDOConfig* controller, u32 slot, std::string_view productName) {
    const u32 chassisSlot = slot / kInstancesPerChassisSlot;
    const u32 instance = slot % kInstancesPerChassisSlot;
    const u32 model = ModelOf(controller);
    const char* kind = VROTH_NON_RAID_MODELS.Contains(model) ? "Non-RAID" : "Integrated RAID";
    const std::string name = Format("%.*s(%s Controller %u in Front Chassis Slot %u)",
                                    TEXT_ARG(productName), kind, instance, chassisSlot);
    PutString(controller, SSPROP_NAME_STRING, name.substr(0, kMaxNameLength));
    PutU32(controller, SSPROP_FRONT_CHASSIS_SLOT_U32, chassisSlot);
    PutU32(controller, SSPROP_CONTROLLER_INSTANCE_U32, instance);
}

void printbitset(u32 value) {
    constexpr int bits = std::numeric_limits<u32>::digits;
    DebugPrint("SASMOK: printbitset: printing bitset of %d = ", static_cast<int>(value));
    // Number 1 is the top bit and number 32 the lowest, so for the value 1 only the last line
    // shows a 1.
    for (int number = 1; number <= bits; ++number) {
        DebugPrint("bit number %d is %u", number, (value >> (bits - number)) & 1U);
    }
}

}  // namespace sasmok
