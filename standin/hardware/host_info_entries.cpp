// The one entry of HOST_INFO_LIBRARY.
#include "platform/hardware/access.h"
#include "standin/controllers/firmware/requests.h"
#include "standin/hardware/queries.h"

using namespace standin;

namespace {

constexpr u8 kSeeExtendedId = 0xFE;
constexpr u16 kServerClass = 1;

}  // namespace

bool ZQHBASHostInfoEx(u8* machineId, u16* systemIdExt, u16* productClass) {
    const HardwareReply reply = AskHardware(SystemIdQuery, {__func__});
    // A reply is always a u16 long.
    if (!reply.bytes) return false;
    *machineId = kSeeExtendedId;
    *systemIdExt = Received<u16>(*reply.bytes);
    *productClass = kServerClass;
    return true;
}
