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
    if (!reply.bytes || reply.bytes->size() != sizeof(u16)) return false;
    *machineId = kSeeExtendedId;
    *systemIdExt = Received<u16>(*reply.bytes);
    *productClass = kServerClass;
    return true;
}
