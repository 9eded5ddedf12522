#include "sasmok/capabilities/spare_rules.h"

#include "sasmok/capabilities/disk_groups.h"
#include "sasmok/core/property_sets.h"

namespace sasmok {

SpareCandidate SpareCandidateOf(const SDOConfig* disk) {
    return {.state = U64OrZero(disk, SSPROP_STATE_U64),
            .health = U32OrZero(disk, SSPROP_STATUS_U32),
            .attributes = U32OrZero(disk, SSPROP_ATTRIBUTES_MASK_U32),
            .size = U64OrZero(disk, SSPROP_SIZE_U64),
            .kinds = KindsOf(disk),
            .piCapable = FindU32(disk, SSPROP_PD_PI_CAPABLE_U32)};
}

bool SuitsVirtualDisk(PDMixCapability mix, const MemberKinds& members, const MemberKinds& spare) {
    switch (mix) {
        case MIX_NOTHING: return spare == members;
        case MIX_SAS_AND_SATA_SSD:
            return members.media == SS_MEDIA_HDD ? spare == members : spare.media == members.media;
        case MIX_HDD_AND_SSD:
            return spare.protocol == members.protocol && spare.sector == members.sector;
        case MIX_EVERYTHING: return true;
    }
    return false;
}

bool SuitsLayout(PDMixCapability mix, const MemberKinds& members, const MemberKinds& spare) {
    if (mix == MIX_SAS_AND_SATA_SSD && spare.sector != members.sector) return false;
    return SuitsVirtualDisk(mix, members, spare);
}

}  // namespace sasmok
