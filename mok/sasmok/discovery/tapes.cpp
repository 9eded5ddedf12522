/*
 * Replaces the tape drives that the store holds for a connector. DeleteTapesOn has to run before
 * PublishTape, or the tapes just published would be deleted with the old ones. Each listed tape
 * becomes a new property set, which the walk stores under the channel of its port.
 */
#include "sasmok/discovery/tapes.h"

#include "sasmok/core/bounds.h"
#include "sasmok/core/log.h"
#include "sasmok/core/text.h"
#include "sasmok/models/discovery.h"
#include "sasmok/properties/device_values.h"

namespace sasmok {
namespace {

u32 TapeProtocol(const MR_PD_INFO& info) {
    switch (info.state.ddf.pdType.intf) {
        case MR_PD_INTERFACE_SAS: return SS_BUS_SAS;
        case MR_PD_INTERFACE_SATA: return SS_BUS_SATA;
        default: return 0;
    }
}

void AddIdentity(SDOConfig* tape, const MR_PD_INFO& info) {
    const SCSI_INQUIRY_DATA& inquiry = info.inquiryData;
    // Inquiry texts have a fixed width and are padded with blanks, so they are cut out and trimmed
    // before they are stored.
    PutString(tape, SSPROP_VENDOR_STRING,
              WithoutNonAscii(WithoutOuterBlanks(FixedText(inquiry.vendor))));
    PutString(tape, SSPROP_PRODUCT_ID_STRING, WithoutOuterBlanks(FixedText(inquiry.product)));
    const u32 protocol = TapeProtocol(info);
    PutU32(tape, SSPROP_BUS_PROTOCOL_U32, protocol);
    const std::string address = SasAddressOf(info);
    // An interface other than SAS or SATA is stored as protocol 0, and such a tape gets no SAS
    // address even when one was read.
    if (protocol != 0 && !address.empty()) PutString(tape, SSPROP_SAS_ADDRESS_STRING, address);
}

}  // namespace

void DeleteTapesOn(const DeviceWalk& walk, u32 port) {
    const SDOConfig* channel = walk.Channel(port);
    if (!channel || MODELS_KEEP_TAPES.Contains(walk.model)) return;
    for (const SDOConfig* tape : StoreList(channel, SS_OBJ_TAPE)) {
        DebugPrint("SASMOK:pdDiscoverAll: Older Tape device found,deleting ");
        DeleteWithChildren(tape);
    }
}

void PublishTape(const DeviceWalk& walk, const ListedDevice& device, u32 port) {
    const OwnedSet tape = NewSet({{SSPROP_GLOBAL_CONTROLLERNUM_U32, walk.number},
                                  {SSPROP_CONTROLLERNUM_U32, walk.cid},
                                  {SSPROP_CONTROLLER_MODEL_U32, walk.model},
                                  {SSPROP_DEVICEID_U32, device.address.deviceId},
                                  {SSPROP_SLOT_U32, device.address.slotNumber},
                                  {SSPROP_CHANNEL_U32, port},
                                  {SSPROP_MEDIA_TYPE_U32, SS_MEDIA_TAPE},
                                  {SSPROP_OBJECT_TYPE_U32, SS_OBJ_TAPE},
                                  {SSPROP_OWNER_PLUGIN_U32, SS_OWNER_SAS_PLUGIN}});
    PutMask32(tape.get(), SSPROP_CURRENT_METHOD_MASK_U32, 0);
    PutMask32(tape.get(), SSPROP_METHOD_MASK_U32, 0);
    PutMask32(tape.get(), SSPROP_ATTRIBUTES_MASK_U32, 0);
    // The tape is keyed as a directly attached device, and its set carries no enclosure id.
    PutKeyList(tape.get(), DIRECT_DEVICE_KEYS);
    if (device.info) AddIdentity(tape.get(), *device.info);
    // The channel is looked up from the SSPROP_CHANNEL_U32 put in above. If the walk has no
    // channel for that port, the tape is logged and not stored.
    walk.StoreUnderChannel(tape.get());
}

}  // namespace sasmok
