/*
 * Pairs two drives by writing the device id of each into the other's copybackPartner, and undoes
 * this on both sides. A drive's seqNum goes up with each such change.
 */
#include "standin/controllers/model/copyback.h"

namespace standin {
namespace {

void Unpair(Drive& drive) {
    drive.copybackPartner = MR_PD_INVALID;
    ++drive.seqNum;
    // The source never took this state, so it stops here and keeps its own.
    if (drive.state != MR_PD_STATE_COPYBACK) return;
    drive.state = MR_PD_STATE_UNCONFIGURED_GOOD;
    drive.progress = {};
}

}  // namespace

void StartCopyback(Drive& source, Drive& destination) {
    source.copybackPartner = destination.deviceId;
    ++source.seqNum;
    destination.copybackPartner = source.deviceId;
    destination.state = MR_PD_STATE_COPYBACK;
    destination.progress = {.active = {.copyBack = 1}};
    ++destination.seqNum;
}

void AbandonCopyback(Controller& controller, Drive& drive) {
    if (drive.copybackPartner == MR_PD_INVALID) return;
    // The partner comes first, since Unpair clears the id that leads to it.
    if (Drive* partner = FindDrive(controller, drive.copybackPartner)) Unpair(*partner);
    Unpair(drive);
}

}  // namespace standin
