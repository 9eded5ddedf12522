/*
 * Describes the records that storage requests carry as compile-time tables of fields, and reads
 * raw bytes by them. Decode walks a table over the bytes and gives JSON; RequestContents does so
 * for each part of a recorded request. FindField resolves a path such as `entries[1].deviceId`
 * against the same tables to an offset and a width, by which GetNumber and PutNumber read and
 * write. The tables in kAllRecords are checked as the code compiles, so a new one has to be listed
 * there. Nothing is kept between calls.
 */
#include "standin/runner/records.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>

#include "platform/drives/scsi.h"
#include "platform/storelib/battery.h"
#include "platform/storelib/configuration.h"
#include "platform/storelib/controller.h"
#include "platform/storelib/diagnostics.h"
#include "platform/storelib/enclosure.h"
#include "platform/storelib/events.h"
#include "platform/storelib/library.h"
#include "platform/storelib/passthrough.h"
#include "platform/storelib/physical_disk.h"

namespace standin {
namespace {

using Json = nlohmann::ordered_json;

constexpr u32 kBitsPerByte = 8;

using RecordOf = const RecordDescription* (*)(std::span<const u8> bytes);

// Builds a field in the member order of FieldDescription. `element` is the size of one item: equal
// to `size` for a single value, smaller for an array. An array of four u16 has size 8 and element
// 2.
constexpr FieldDescription Field(std::string_view name, std::size_t offset, std::size_t size,
                                 std::size_t element, const RecordDescription* record = nullptr,
                                 Shown shown = Shown::Number, RecordOf recordOf = nullptr,
                                 std::string_view count = {}) {
    return {name,
            static_cast<u32>(offset),
            static_cast<u32>(size),
            static_cast<u32>(element),
            record,
            shown,
            recordOf,
            count};
}

// A field's name, offset and size, from its declaration.
#define MEMBER(R, m) (std::declval<R>().m)
// Expands to three arguments. The name is the member as written, so a nested member such as
// `pathInfo.count` gets a name with a dot in it, which NextStep has to allow for.
#define PLACE(R, m) #m, offsetof(R, m), sizeof MEMBER(R, m)
// The whole member is one element. If it is not 1, 2, 4 or 8 bytes wide, it is shown in hex
// instead.
#define NUMBER(R, m) Field(PLACE(R, m), sizeof MEMBER(R, m))
// The element is the array's first item, so the number of items follows from the declaration.
#define NUMBERS(R, m) Field(PLACE(R, m), sizeof MEMBER(R, m)[0])
#define SIGNED(R, m) Field(PLACE(R, m), sizeof MEMBER(R, m), nullptr, Shown::Signed)
// For numbers that travel with the most significant byte first, as in SCSI commands.
#define WIRE(R, m) Field(PLACE(R, m), sizeof MEMBER(R, m), nullptr, Shown::BigEndian)
// One-byte elements, yet one value: IsList does not take text, hex or secrets for lists.
#define TEXT(R, m) Field(PLACE(R, m), 1, nullptr, Shown::Text)
#define HEX(R, m) Field(PLACE(R, m), 1, nullptr, Shown::Hex)
#define SECRET(R, m) Field(PLACE(R, m), 1, nullptr, Shown::Hidden)
#define POINTER(R, m) Field(PLACE(R, m), sizeof MEMBER(R, m), nullptr, Shown::Pointer)
#define FUNCTION(R, m) Field(PLACE(R, m), sizeof MEMBER(R, m), nullptr, Shown::Function)
// One record, or an array of them; of a counted array, the elements that `count` says are used.
#define NESTED(R, m, D) Field(PLACE(R, m), (D).size, &(D))
// The count is given by field name, and WellFormed refuses a name that the same record does not
// have.
#define COUNTED(R, m, D, count) Field(PLACE(R, m), (D).size, &(D), Shown::Number, nullptr, #count)
// A record at the start of a wider member.
#define HEAD(R, m, D) Field(#m, offsetof(R, m), (D).size, (D).size, &(D))
// Bit fields have no offset of their own: they are shown as the bytes between two members.
#define GAP(R, before, after) (offsetof(R, after) - offsetof(R, before) - sizeof MEMBER(R, before))
// The gap runs from the end of `before` to the start of `after`. With `before` at 8, four bytes
// long, and `after` at 16, the gap is 16 - 8 - 4 = 4 bytes and begins at 16 - 4 = 12. Padding
// between the two is part of it.
#define BITS(name, R, before, after)                                               \
    Field(name, offsetof(R, after) - GAP(R, before, after), GAP(R, before, after), \
          GAP(R, before, after))
// The further arguments are the tails and `hiddenRest`. Without them a trailing comma is left,
// which a braced list allows. The type's name becomes the record's name, and so its key in the
// JSON.
#define RECORD(R, fields, ...) \
    RecordDescription { #R, sizeof(R), fields, __VA_ARGS__ }

// References

constexpr FieldDescription kPdRefFields[] = {NUMBER(MR_PD_REF, deviceId),
                                             NUMBER(MR_PD_REF, seqNum)};
constexpr auto kPdRef = RECORD(MR_PD_REF, kPdRefFields);

constexpr FieldDescription kLdRefFields[] = {NUMBER(MR_LD_REF, targetId),
                                             NUMBER(MR_LD_REF, seqNum)};
constexpr auto kLdRef = RECORD(MR_LD_REF, kLdRefFields);

// This type has the same two members as MR_LD_REF in the opposite order. Tables have to list
// fields by rising offset, so it needs one of its own.
constexpr FieldDescription kRequestLdRefFields[] = {NUMBER(SL_LD_REF_T, seqNum),
                                                    NUMBER(SL_LD_REF_T, targetId)};
constexpr auto kRequestLdRef = RECORD(SL_LD_REF_T, kRequestLdRefFields);

// The request record names its object by the kind of its command.
#define REQUEST_FIELDS(reference, parameter)                                                  \
    NUMBER(SL_LIB_CMD_PARAM_T, cmdType), NUMBER(SL_LIB_CMD_PARAM_T, cmd),                     \
        NUMBER(SL_LIB_CMD_PARAM_T, AppsSupportEXTConfig), NUMBER(SL_LIB_CMD_PARAM_T, ctrlId), \
        reference, parameter(SL_LIB_CMD_PARAM_T, cmdParam), NUMBER(SL_LIB_CMD_PARAM_T, dataSize)

// The variants that follow cover the same request record. They differ in the member they read
// between `ctrlId` and `cmdParam`, and in whether `cmdParam` is shown as bytes or as a pointer.
constexpr FieldDescription kDiskRequestFields[] = {
    REQUEST_FIELDS(NESTED(SL_LIB_CMD_PARAM_T, pdRef, kPdRef), HEX)};
constexpr FieldDescription kDriveRequestFields[] = {
    REQUEST_FIELDS(NESTED(SL_LIB_CMD_PARAM_T, ldRef, kRequestLdRef), HEX)};
constexpr FieldDescription kEnclosureRequestFields[] = {
    REQUEST_FIELDS(NUMBER(SL_LIB_CMD_PARAM_T, enclRef.deviceId), HEX)};
constexpr FieldDescription kEventRequestFields[] = {
    REQUEST_FIELDS(NUMBER(SL_LIB_CMD_PARAM_T, evtRef.seqNum), HEX)};
constexpr FieldDescription kOtherRequestFields[] = {
    REQUEST_FIELDS(HEX(SL_LIB_CMD_PARAM_T, reference), HEX)};
constexpr FieldDescription kPointingRequestFields[] = {
    REQUEST_FIELDS(HEX(SL_LIB_CMD_PARAM_T, reference), POINTER)};
// All the variants bear the type's name, so a request's head has the same key in the JSON
// whichever one is chosen.
constexpr auto kDiskRequest = RECORD(SL_LIB_CMD_PARAM_T, kDiskRequestFields);
constexpr auto kDriveRequest = RECORD(SL_LIB_CMD_PARAM_T, kDriveRequestFields);
constexpr auto kEnclosureRequest = RECORD(SL_LIB_CMD_PARAM_T, kEnclosureRequestFields);
constexpr auto kEventRequest = RECORD(SL_LIB_CMD_PARAM_T, kEventRequestFields);
constexpr auto kOtherRequest = RECORD(SL_LIB_CMD_PARAM_T, kOtherRequestFields);
// Of a request whose parameter is the address of a record.
constexpr auto kPointingRequest = RECORD(SL_LIB_CMD_PARAM_T, kPointingRequestFields);

// The frame of a direct command, shown for SL_DCMD_PASSTHRU requests only.
constexpr FieldDescription kFrameFields[] = {
    NUMBER(SL_DCMD_INPUT_T, dataTransferLength),
    NUMBER(SL_DCMD_INPUT_T, opCode),
    NUMBER(SL_DCMD_INPUT_T, controlCode),
    NUMBER(SL_DCMD_INPUT_T, flags),
    HEX(SL_DCMD_INPUT_T, mbox),
};
constexpr auto kFrame = RECORD(SL_DCMD_INPUT_T, kFrameFields);

// The library

constexpr FieldDescription kLibraryParameterFields[] = {NUMBER(SL_LIB_PARAMETERS_T, debugLevel),
                                                        TEXT(SL_LIB_PARAMETERS_T, debugDirectory)};
constexpr auto kLibraryParameters = RECORD(SL_LIB_PARAMETERS_T, kLibraryParameterFields);

constexpr FieldDescription kControllerListFields[] = {
    NUMBER(SL_CTRL_LIST_T, count), NUMBER(SL_CTRL_LIST_T, flags), NUMBERS(SL_CTRL_LIST_T, ctrlId)};
constexpr auto kControllerList = RECORD(SL_CTRL_LIST_T, kControllerListFields);

// Controllers

constexpr FieldDescription kControllerPropertyFields[] = {
    NUMBER(MR_CTRL_PROP, seqNum),
    NUMBER(MR_CTRL_PROP, rebuildRate),
    NUMBER(MR_CTRL_PROP, patrolReadRate),
    NUMBER(MR_CTRL_PROP, bgiRate),
    NUMBER(MR_CTRL_PROP, ccRate),
    NUMBER(MR_CTRL_PROP, reconRate),
    NUMBER(MR_CTRL_PROP, restoreHotSpareOnInsertion),
    NUMBER(MR_CTRL_PROP, disableBatteryWarning),
    NUMBER(MR_CTRL_PROP, abortCCOnError),
    NUMBER(MR_CTRL_PROP, loadBalanceMode),
    BITS("onOffBits", MR_CTRL_PROP, reserved4, reserved10),
    NUMBER(MR_CTRL_PROP, spinDownTime),
    NUMBER(MR_CTRL_PROP, defaultLdPSPolicy),
    NUMBER(MR_CTRL_PROP, disableLdPSInterval),
    NUMBER(MR_CTRL_PROP, disableLdPSTime),
    NUMBER(MR_CTRL_PROP, diskCacheSettingForSysPDs),
};
constexpr auto kControllerProperties = RECORD(MR_CTRL_PROP, kControllerPropertyFields);

constexpr FieldDescription kBiosDataFields[] = {NUMBER(MR_BIOS_DATA, bootTargetId),
                                                NUMBER(MR_BIOS_DATA, doNotExpose),
                                                NUMBER(MR_BIOS_DATA, continueOnError)};
constexpr auto kBiosData = RECORD(MR_BIOS_DATA, kBiosDataFields);

// This payload is a bare u32. The struct gives the field macros a member to name.
struct LinkSpeed {
    u32 speed;
};
constexpr FieldDescription kLinkSpeedFields[] = {NUMBER(LinkSpeed, speed)};
// Written out rather than made by RECORD, which would name it LinkSpeed.
constexpr RecordDescription kLinkSpeed{"u32", sizeof(u32), kLinkSpeedFields};

constexpr FieldDescription kAutoConfigurationFields[] = {
    NUMBER(MR_AUTO_CFG_PARAMETER, allowedCfgOptions),
    NUMBER(MR_AUTO_CFG_PARAMETER, autoCfgOption),
    BITS("flags", MR_AUTO_CFG_PARAMETER, reserved1, reserved4),
};
constexpr auto kAutoConfiguration = RECORD(MR_AUTO_CFG_PARAMETER, kAutoConfigurationFields);

// Members that a table does not name appear nowhere in the decoded record: "rest" begins only
// after the record's full size. To make another member visible, add it here in order of offset.
constexpr FieldDescription kPatrolReadFields[] = {NUMBER(MR_PR_PROPERTIES_EXT, opMode)};
constexpr auto kPatrolRead = RECORD(MR_PR_PROPERTIES_EXT, kPatrolReadFields);

constexpr FieldDescription kTimeFields[] = {
    NUMBER(MR_TIME_STAMP, year), NUMBER(MR_TIME_STAMP, month), NUMBER(MR_TIME_STAMP, day),
    NUMBER(MR_TIME_STAMP, hour), NUMBER(MR_TIME_STAMP, min),   NUMBER(MR_TIME_STAMP, sec),
};
constexpr auto kTime = RECORD(MR_TIME_STAMP, kTimeFields);

constexpr FieldDescription kBatteryPropertyFields[] = {
    NUMBER(MR_BBU_PROPERTIES, nextLearnTime), NUMBER(MR_BBU_PROPERTIES, learnDelayInterval),
    NUMBER(MR_BBU_PROPERTIES, autoLearnMode)};
constexpr auto kBatteryProperties = RECORD(MR_BBU_PROPERTIES, kBatteryPropertyFields);

// Lock keys: every passphrase, key and key id is hidden.

constexpr FieldDescription kLockKeyFields[] = {
    SECRET(MR_CTRL_LOCK_KEY_PARAMS, lockKeyPassPhrase),
    SECRET(MR_CTRL_LOCK_KEY_PARAMS, secretKey),
    SECRET(MR_CTRL_LOCK_KEY_PARAMS, backupPassPhrase),
    SECRET(MR_CTRL_LOCK_KEY_PARAMS, keyId),
};
constexpr auto kLockKey = RECORD(MR_CTRL_LOCK_KEY_PARAMS, kLockKeyFields);

// The one member described is hidden; other bytes inside the record are not printed at all.
constexpr FieldDescription kRekeyFields[] = {SECRET(MR_CTRL_LOCK_KEY_REKEY_PARAMS, oldPassPhrase)};
constexpr auto kRekey = RECORD(MR_CTRL_LOCK_KEY_REKEY_PARAMS, kRekeyFields);

constexpr FieldDescription kEscrowFields[] = {SECRET(MR_CTRL_LOCK_KEY_PASSPHRASE, passPhrase)};
constexpr auto kEscrow = RECORD(MR_CTRL_LOCK_KEY_PASSPHRASE, kEscrowFields);

constexpr FieldDescription kKeyApplyFields[] = {NUMBER(MR_PD_LOCK_KEY_APPLY_HEAD, keyLength),
                                                NUMBER(MR_PD_LOCK_KEY_APPLY_HEAD, keyIdLength),
                                                NUMBER(MR_PD_LOCK_KEY_APPLY_HEAD, newKeyLength),
                                                NUMBER(MR_PD_LOCK_KEY_APPLY_HEAD, newKeyIdLength)};
// Only the four lengths are shown. The last argument hides whatever follows the head, which would
// otherwise be printed in hex as "rest".
constexpr auto kKeyApply = RECORD(MR_PD_LOCK_KEY_APPLY_HEAD, kKeyApplyFields, {}, true);

// Disks

constexpr FieldDescription kDiskAddressFields[] = {
    NUMBER(MR_PD_ADDRESS, deviceId),    NUMBER(MR_PD_ADDRESS, enclDeviceId),
    NUMBER(MR_PD_ADDRESS, enclIndex),   NUMBER(MR_PD_ADDRESS, slotNumber),
    NUMBER(MR_PD_ADDRESS, scsiDevType), NUMBER(MR_PD_ADDRESS, connectorIndex),
    NUMBERS(MR_PD_ADDRESS, sasAddr),
};
constexpr auto kDiskAddress = RECORD(MR_PD_ADDRESS, kDiskAddressFields);

// The entries begin right after the head's size and `count` says how many there are. With no
// stride field named, they lie as far apart as MR_PD_ADDRESS is long.
constexpr TailDescription kDiskListTails[] = {{"entries", &kDiskAddress, "count"}};
constexpr FieldDescription kDiskListFields[] = {NUMBER(MR_PD_LIST, size),
                                                NUMBER(MR_PD_LIST, count)};
constexpr auto kDiskList = RECORD(MR_PD_LIST, kDiskListFields, kDiskListTails);

constexpr FieldDescription kInquiryFields[] = {
    HEX(SCSI_INQUIRY_DATA, header),   TEXT(SCSI_INQUIRY_DATA, vendor),
    TEXT(SCSI_INQUIRY_DATA, product), TEXT(SCSI_INQUIRY_DATA, revision),
    TEXT(SCSI_INQUIRY_DATA, serial),
};
constexpr auto kInquiry = RECORD(SCSI_INQUIRY_DATA, kInquiryFields);

// Dotted names reach into nested structs and unions without a table for each. They count as names
// of this record, so a path gives them whole.
constexpr FieldDescription kDiskInfoFields[] = {
    NESTED(MR_PD_INFO, ref, kPdRef),
    NESTED(MR_PD_INFO, inquiryData, kInquiry),
    NUMBER(MR_PD_INFO, notSupported),
    NUMBER(MR_PD_INFO, scsiDevType),
    NUMBER(MR_PD_INFO, connectedPortBitmap),
    NUMBER(MR_PD_INFO, deviceSpeed),
    NUMBER(MR_PD_INFO, linkSpeed),
    NUMBER(MR_PD_INFO, mediaType),
    NUMBER(MR_PD_INFO, fwState),
    NUMBER(MR_PD_INFO, predFailCount),
    NUMBER(MR_PD_INFO, enclDeviceId),
    NUMBER(MR_PD_INFO, enclIndex),
    NUMBER(MR_PD_INFO, slotNumber),
    NUMBER(MR_PD_INFO, enclConnectorIndex),
    NUMBER(MR_PD_INFO, disabledForRemoval),
    NUMBER(MR_PD_INFO, unusableInCurrentConfig),
    NUMBER(MR_PD_INFO, badBlockTableFull),
    NUMBER(MR_PD_INFO, notCertified),
    NUMBER(MR_PD_INFO, powerState),
    NUMBER(MR_PD_INFO, userDataBlockSize),
    NUMBER(MR_PD_INFO, state.ddf.pdType),
    NUMBER(MR_PD_INFO, pathInfo.count),
    NUMBERS(MR_PD_INFO, pathInfo.connectorIndex),
    NUMBERS(MR_PD_INFO, pathInfo.sasAddr),
    NUMBER(MR_PD_INFO, coercedSize),
    NUMBER(MR_PD_INFO, allowedOps),
    NUMBER(MR_PD_INFO, properties),
    BITS("widths", MR_PD_INFO, properties, satBridgeExists),
    NUMBER(MR_PD_INFO, satBridgeExists),
    TEXT(MR_PD_INFO, bridgeVendor),
    TEXT(MR_PD_INFO, bridgeProductIdentification),
    TEXT(MR_PD_INFO, bridgeProductRevisionLevel),
    NUMBER(MR_PD_INFO, copyBackPartnerId),
    NUMBER(MR_PD_INFO, security),
};
constexpr auto kDiskInfo = RECORD(MR_PD_INFO, kDiskInfoFields);

constexpr FieldDescription kSpareFields[] = {
    NESTED(MR_SPARE, ref, kPdRef), NUMBER(MR_SPARE, spareType), NUMBER(MR_SPARE, spareUsable),
    NUMBER(MR_SPARE, arrayCount),  NUMBERS(MR_SPARE, arrayRef),
};
constexpr auto kSpare = RECORD(MR_SPARE, kSpareFields);

// Logical drives and the configuration

constexpr FieldDescription kDriveListEntryFields[] = {NESTED(MR_LD_LIST_ENTRY, ref, kLdRef)};
// Of each entry only the reference is decoded; its other members are left out.
constexpr auto kDriveListEntry = RECORD(MR_LD_LIST_ENTRY, kDriveListEntryFields);
constexpr TailDescription kDriveListTails[] = {{"entries", &kDriveListEntry, "ldCount"}};
constexpr FieldDescription kDriveListFields[] = {NUMBER(MR_LD_LIST, ldCount)};
constexpr auto kDriveList = RECORD(MR_LD_LIST, kDriveListFields, kDriveListTails);

constexpr FieldDescription kDrivePropertyFields[] = {
    NESTED(MR_LD_PROPERTIES, ldRef, kLdRef),      TEXT(MR_LD_PROPERTIES, name),
    NUMBER(MR_LD_PROPERTIES, defaultCachePolicy), NUMBER(MR_LD_PROPERTIES, currentCachePolicy),
    NUMBER(MR_LD_PROPERTIES, accessPolicy),       NUMBER(MR_LD_PROPERTIES, diskCachePolicy),
    NUMBER(MR_LD_PROPERTIES, defaultPSPolicy),    NUMBER(MR_LD_PROPERTIES, currentPSPolicy),
};
constexpr auto kDriveProperties = RECORD(MR_LD_PROPERTIES, kDrivePropertyFields);

constexpr FieldDescription kDriveParameterFields[] = {
    NUMBER(MR_LD_PARAMETERS, SRL),
    NUMBER(MR_LD_PARAMETERS, stripeSize),
    NUMBER(MR_LD_PARAMETERS, numDrives),
    NUMBER(MR_LD_PARAMETERS, spanDepth),
    NUMBER(MR_LD_PARAMETERS, state),
    NUMBER(MR_LD_PARAMETERS, initState),
    NUMBER(MR_LD_PARAMETERS, encryptionType),
    NUMBER(MR_LD_PARAMETERS, piType),
    NUMBER(MR_LD_PARAMETERS, isCachePinned),
    NUMBER(MR_LD_PARAMETERS, badBlocksExist),
    NUMBER(MR_LD_PARAMETERS, isSSCD),
    NUMBER(MR_LD_PARAMETERS, powerSavingOptions),
    NUMBER(MR_LD_PARAMETERS, characteristics),
};
constexpr auto kDriveParameters = RECORD(MR_LD_PARAMETERS, kDriveParameterFields);

constexpr FieldDescription kSpanFields[] = {NUMBER(MR_SPAN, startBlock), NUMBER(MR_SPAN, numBlocks),
                                            NUMBER(MR_SPAN, arrayRef)};
constexpr auto kSpan = RECORD(MR_SPAN, kSpanFields);

// These are nested by table, unlike the dotted names of kDiskInfo, so FindField goes down into
// them one step at a time.
constexpr FieldDescription kDriveConfigurationFields[] = {
    NESTED(MR_LD_CONFIG, properties, kDriveProperties),
    NESTED(MR_LD_CONFIG, params, kDriveParameters),
    NESTED(MR_LD_CONFIG, span, kSpan),
};
constexpr auto kDriveConfiguration = RECORD(MR_LD_CONFIG, kDriveConfigurationFields);

constexpr FieldDescription kDriveInfoFields[] = {NESTED(MR_LD_INFO, ldConfig, kDriveConfiguration),
                                                 NUMBER(MR_LD_INFO, size)};
constexpr auto kDriveInfo = RECORD(MR_LD_INFO, kDriveInfoFields);

constexpr FieldDescription kMemberFields[] = {
    NESTED(MR_ARRAY_MEMBER, ref, kPdRef), NUMBER(MR_ARRAY_MEMBER, fwState),
    NUMBER(MR_ARRAY_MEMBER, encl.pd), NUMBER(MR_ARRAY_MEMBER, encl.slot)};
constexpr auto kMember = RECORD(MR_ARRAY_MEMBER, kMemberFields);

constexpr FieldDescription kArrayFields[] = {NUMBER(MR_ARRAY, size), NUMBER(MR_ARRAY, numDrives),
                                             NUMBER(MR_ARRAY, arrayRef),
                                             NESTED(MR_ARRAY, pd, kMember)};
constexpr auto kArray = RECORD(MR_ARRAY, kArrayFields);

// The three lists follow one another after the head, and each starts where the one before it ends,
// so their order here has to be that of the bytes. The fourth string names the head's field that
// holds the distance between entries, which may exceed the size of the record known here.
constexpr TailDescription kConfigurationTails[] = {
    {"arrays", &kArray, "arrayCount", "arraySize"},
    {"logicalDrives", &kDriveConfiguration, "logDrvCount", "logDrvSize"},
    {"spares", &kSpare, "sparesCount", "sparesSize"},
};
// The counts and sizes have to stay in this table even if nobody reads them in the output: the
// tails look them up by name.
constexpr FieldDescription kConfigurationFields[] = {
    NUMBER(MR_CONFIG_DATA, size),       NUMBER(MR_CONFIG_DATA, arrayCount),
    NUMBER(MR_CONFIG_DATA, arraySize),  NUMBER(MR_CONFIG_DATA, logDrvCount),
    NUMBER(MR_CONFIG_DATA, logDrvSize), NUMBER(MR_CONFIG_DATA, sparesCount),
    NUMBER(MR_CONFIG_DATA, sparesSize),
};
constexpr auto kConfiguration = RECORD(MR_CONFIG_DATA, kConfigurationFields, kConfigurationTails);

constexpr FieldDescription kSpanListFields[] = {
    NUMBER(MR_CONFIG_SPAN, size),
    NUMBER(MR_CONFIG_SPAN, spanCount),
    NUMBERS(MR_CONFIG_SPAN, pdPerSpan),
    NUMBER(MR_CONFIG_SPAN, pdDeviceList.size),
    NUMBER(MR_CONFIG_SPAN, pdDeviceList.count),
    NUMBERS(MR_CONFIG_SPAN, pdDeviceList.deviceId),
};
constexpr auto kSpanList = RECORD(MR_CONFIG_SPAN, kSpanListFields);

constexpr FieldDescription kReconstructionFields[] = {
    NESTED(MR_RECON, ldRef, kLdRef),    NUMBER(MR_RECON, operation),
    NUMBER(MR_RECON, newRaidLevel),     NUMBER(MR_RECON, newPdCount),
    NUMBER(MR_RECON, expansionPercent), NESTED(MR_RECON, newPd, kPdRef),
};
constexpr auto kReconstruction = RECORD(MR_RECON, kReconstructionFields);

constexpr FieldDescription kMembersFields[] = {NUMBER(SL_PD_IN_LD_T, count),
                                               NUMBERS(SL_PD_IN_LD_T, deviceId)};
constexpr auto kMembers = RECORD(SL_PD_IN_LD_T, kMembersFields);

// No tail is described, so bytes after the record appear in hex under "rest", if any of them is
// not zero.
constexpr FieldDescription kOperationsListFields[] = {NUMBER(MR_LD_ALLOWED_OPS_LIST_EXT, size),
                                                      NUMBER(MR_LD_ALLOWED_OPS_LIST_EXT, count)};
constexpr auto kOperationsList = RECORD(MR_LD_ALLOWED_OPS_LIST_EXT, kOperationsListFields);

// Events and enclosures

constexpr FieldDescription kEventFields[] = {
    NUMBER(MR_EVT_DETAIL, seqNum),    NUMBER(MR_EVT_DETAIL, timeStamp), NUMBER(MR_EVT_DETAIL, code),
    NUMBER(MR_EVT_DETAIL, cl),        NUMBER(MR_EVT_DETAIL, argType),   HEX(MR_EVT_DETAIL, args),
    TEXT(MR_EVT_DETAIL, description),
};
constexpr auto kEvent = RECORD(MR_EVT_DETAIL, kEventFields);
constexpr TailDescription kEventListTails[] = {{"entries", &kEvent, "count"}};
constexpr FieldDescription kEventListFields[] = {NUMBER(MR_EVT_LIST, count)};
constexpr auto kEventList = RECORD(MR_EVT_LIST, kEventListFields, kEventListTails);

constexpr FieldDescription kEventLogFields[] = {
    NUMBER(MR_EVT_LOG_INFO, newestSeqNum), NUMBER(MR_EVT_LOG_INFO, oldestSeqNum),
    NUMBER(MR_EVT_LOG_INFO, clearSeqNum),  NUMBER(MR_EVT_LOG_INFO, shutdownSeqNum),
    NUMBER(MR_EVT_LOG_INFO, bootSeqNum),
};
constexpr auto kEventLog = RECORD(MR_EVT_LOG_INFO, kEventLogFields);

// The class is signed: a byte of FF has to read as -1, not 255.
constexpr FieldDescription kEventMaskFields[] = {NUMBER(MR_EVT_CLASS_LOCALE, locale),
                                                 SIGNED(MR_EVT_CLASS_LOCALE, eventClass)};
constexpr auto kEventMask = RECORD(MR_EVT_CLASS_LOCALE, kEventMaskFields);

constexpr FieldDescription kRegisteredControllerFields[] = {
    NUMBER(SL_REG_AEN_INFO_T, ctrlId), NESTED(SL_REG_AEN_INFO_T, eventMask, kEventMask),
    NUMBER(SL_REG_AEN_INFO_T, evtSeqNum)};
constexpr auto kRegisteredController = RECORD(SL_REG_AEN_INFO_T, kRegisteredControllerFields);

// Of the array, only as many elements as `count` says are shown. The callback is shown just as
// NULL or not, since its address says nothing from one run to the next.
constexpr FieldDescription kRegistrationFields[] = {
    NUMBER(SL_REG_AEN_INPUT_T, count),
    COUNTED(SL_REG_AEN_INPUT_T, regAenInfo, kRegisteredController, count),
    FUNCTION(SL_REG_AEN_INPUT_T, pFunc)};
constexpr auto kRegistration = RECORD(SL_REG_AEN_INPUT_T, kRegistrationFields);

constexpr FieldDescription kEnclosureListFields[] = {NUMBER(MR_ENCL_LIST_EXT, totalSize),
                                                     NUMBER(MR_ENCL_LIST_EXT, count)};
constexpr auto kEnclosureList = RECORD(MR_ENCL_LIST_EXT, kEnclosureListFields);

// Pass-through: the head, and in it the command by field.

constexpr FieldDescription kPageCdbFields[] = {
    NUMBER(SCSI_PAGE_CDB, opcode), NUMBER(SCSI_PAGE_CDB, pageCodeValid),
    NUMBER(SCSI_PAGE_CDB, pageCode), WIRE(SCSI_PAGE_CDB, allocationLength),
    NUMBER(SCSI_PAGE_CDB, control)};
constexpr auto kPageCdb = RECORD(SCSI_PAGE_CDB, kPageCdbFields);

constexpr FieldDescription kSenseCdbFields[] = {
    NUMBER(SCSI_SENSE_CDB, opcode), NUMBER(SCSI_SENSE_CDB, flags), NUMBER(SCSI_SENSE_CDB, page),
    WIRE(SCSI_SENSE_CDB, allocationLength), NUMBER(SCSI_SENSE_CDB, control)};
constexpr auto kSenseCdb = RECORD(SCSI_SENSE_CDB, kSenseCdbFields);

// Picks the layout of a command from its first byte, the opcode. An unlisted opcode, or no bytes
// at all, gives nullptr, and the command is then shown in hex.
const RecordDescription* CdbOf(std::span<const u8> cdb) {
    switch (cdb.empty() ? 0 : cdb[0]) {
        case SCSI_INQUIRY:
        case SCSI_RECEIVE_DIAGNOSTIC_RESULTS: return &kPageCdb;
        case SCSI_LOG_SENSE:
        case SCSI_MODE_SENSE_10: return &kSenseCdb;
        default: return nullptr;
    }
}

// `cdb` has no fixed record, only a function that picks one from the bytes. Decode therefore shows
// a known command by field, while FindField looks at the fixed record alone and treats `cdb` as
// one run of bytes.
constexpr FieldDescription kScsiFields[] = {
    NUMBER(SL_SCSI_PASSTHRU_T, targetId),
    NUMBER(SL_SCSI_PASSTHRU_T, cmd),
    NUMBER(SL_SCSI_PASSTHRU_T, lun),
    NUMBER(SL_SCSI_PASSTHRU_T, dir),
    NUMBER(SL_SCSI_PASSTHRU_T, timeout),
    NUMBER(SL_SCSI_PASSTHRU_T, scsiStatus),
    NUMBER(SL_SCSI_PASSTHRU_T, cdbLength),
    Field(PLACE(SL_SCSI_PASSTHRU_T, cdb), 1, nullptr, Shown::Hex, CdbOf),
    HEX(SL_SCSI_PASSTHRU_T, senseData),
    NUMBER(SL_SCSI_PASSTHRU_T, dataSize),
};
constexpr auto kScsi = RECORD(SL_SCSI_PASSTHRU_T, kScsiFields);

constexpr FieldDescription kFisFields[] = {
    NUMBER(FIS_HOST_TO_DEVICE, fisType),  NUMBER(FIS_HOST_TO_DEVICE, command),
    NUMBER(FIS_HOST_TO_DEVICE, features), NUMBER(FIS_HOST_TO_DEVICE, lbaLow),
    NUMBER(FIS_HOST_TO_DEVICE, lbaMid),   NUMBER(FIS_HOST_TO_DEVICE, lbaHigh),
    NUMBER(FIS_HOST_TO_DEVICE, count)};
constexpr auto kFis = RECORD(FIS_HOST_TO_DEVICE, kFisFields);

constexpr FieldDescription kStpFields[] = {
    NUMBER(SL_STP_PASSTHRU_T, targetId),          NUMBER(SL_STP_PASSTHRU_T, dir),
    NUMBER(SL_STP_PASSTHRU_T, timeout),           NUMBER(SL_STP_PASSTHRU_T, flags),
    NESTED(SL_STP_PASSTHRU_T, fis, kFis),         NUMBER(SL_STP_PASSTHRU_T, connectionStatus),
    NUMBER(SL_STP_PASSTHRU_T, fisResponseLength), NUMBER(SL_STP_PASSTHRU_T, dataLength),
};
constexpr auto kStp = RECORD(SL_STP_PASSTHRU_T, kStpFields);

// Just the members named here; the rest of the command is not shown.
constexpr FieldDescription kNvmeCommandFields[] = {
    NUMBER(NVME_COMMAND, opcode), NUMBER(NVME_COMMAND, nsid), NUMBER(NVME_COMMAND, cdw10)};
constexpr auto kNvmeCommand = RECORD(NVME_COMMAND, kNvmeCommandFields);

// The command's member is wider than NVME_COMMAND, so HEAD takes only its start. The bytes of the
// member after that belong to no field.
constexpr FieldDescription kNvmeFields[] = {
    NUMBER(SL_NVME_ENCAPSULATION_T, targetId),
    NUMBER(SL_NVME_ENCAPSULATION_T, dir),
    NUMBER(SL_NVME_ENCAPSULATION_T, timeout),
    NUMBER(SL_NVME_ENCAPSULATION_T, encapsulatedCmdLength),
    HEAD(SL_NVME_ENCAPSULATION_T, encapsulatedNVMeCmd, kNvmeCommand),
    NUMBER(SL_NVME_ENCAPSULATION_T, encapsulatedNVMeFlags),
    NUMBER(SL_NVME_ENCAPSULATION_T, errorResponseAllocationLength),
    HEX(SL_NVME_ENCAPSULATION_T, errorResponseData),
    NUMBER(SL_NVME_ENCAPSULATION_T, errorResponseCount),
    NUMBER(SL_NVME_ENCAPSULATION_T, dataSize),
};
constexpr auto kNvme = RECORD(SL_NVME_ENCAPSULATION_T, kNvmeFields);

// The records that a request's parameter points to, which the simulator copies as it is sent.
struct Pointed {
    // The kind is matched whole, not by its command type alone.
    RequestKind kind;
    const RecordDescription* record;
};

// A kind listed here also gets the request head that shows `cmdParam` as a pointer, by way of
// RequestRecordOf.
constexpr Pointed kPointed[] = {{SL_REGISTER_AEN, &kRegistration}};

// What each kind of request carries. A pass-through's head goes both ways.
struct Carried {
    // nullptr stands for bytes without a described record. RequestContents then shows sent bytes
    // in hex.
    RequestKind kind;
    const RecordDescription* sent;
    const RecordDescription* reply;
};

// Looked up from the top, so of two rows with the same kind only the first would count. Rows with
// the same record twice are for requests whose data is both sent and filled in.
constexpr Carried kCarried[] = {
    {SL_INIT_LIB, nullptr, &kControllerList},
    {SL_GET_CTRL_LIST, nullptr, &kControllerList},
    {SL_SET_LIB_PARAMETERS, &kLibraryParameters, nullptr},
    {SL_GET_CTRL_PROPERTIES, nullptr, &kControllerProperties},
    {SL_SET_CTRL_PROPERTIES, &kControllerProperties, nullptr},
    {SL_GET_PATROL_READ_PROPERTIES, nullptr, &kPatrolRead},
    {MR_DCMD_CTRL_PR_GET_PROPERTIES, nullptr, &kPatrolRead},
    {MR_DCMD_CTRL_PR_SET_PROPERTIES, &kPatrolRead, nullptr},
    {MR_DCMD_CTRL_BIOS_DATA_GET, nullptr, &kBiosData},
    {MR_DCMD_CTRL_BIOS_DATA_SET, &kBiosData, nullptr},
    {MR_DCMD_CTRL_MFC_PCI_LINK_SPEED_SET, &kLinkSpeed, nullptr},
    {MR_DCMD_CFG_AUTOCFG, &kAutoConfiguration, &kAutoConfiguration},
    {MR_DCMD_CTRL_TIME_GET, nullptr, &kTime},
    {MR_DCMD_CTRL_TIME_SET, &kTime, nullptr},
    {SL_GET_BBU_PROPERTIES, nullptr, &kBatteryProperties},
    {SL_SET_BBU_PROPERTIES, &kBatteryProperties, nullptr},
    {MR_DCMD_CTRL_LOCK_KEY_CREATE, &kLockKey, nullptr},
    {MR_DCMD_CTRL_LOCK_KEY_REKEY, &kRekey, nullptr},
    {MR_DCMD_CTRL_LOCK_KEY_FROM_ESCROW, &kEscrow, nullptr},
    {MR_DCMD_PD_LOCK_KEY_APPLY, &kKeyApply, nullptr},
    {SL_GET_PD_LIST, nullptr, &kDiskList},
    {SL_GET_PD_INFO, nullptr, &kDiskInfo},
    {SL_MAKE_HOTSPARE, &kSpare, nullptr},
    {SL_GET_LD_LIST, nullptr, &kDriveList},
    {SL_GET_LD_INFO, nullptr, &kDriveInfo},
    {SL_GET_LD_PROPERTIES, nullptr, &kDriveProperties},
    {SL_SET_LD_PROPERTIES, &kDriveProperties, nullptr},
    {SL_GET_PD_IN_LD, nullptr, &kMembers},
    {SL_GET_ALL_LDS_ALLOWED_OPERATION, nullptr, &kOperationsList},
    {SL_READ_CONFIG, nullptr, &kConfiguration},
    {SL_READ_FOREIGN_CONFIG, nullptr, &kConfiguration},
    {SL_READ_CONFIG_AFTER_IMPORT, nullptr, &kConfiguration},
    {SL_ADD_CONFIG, &kConfiguration, nullptr},
    {MR_DCMD_LD_GET_SPAN_LIST, &kSpanList, &kSpanList},
    {SL_START_RECONSTRUCTION, &kReconstruction, nullptr},
    {SL_GET_RECONSTRUCTION_INFO, nullptr, &kReconstruction},
    {SL_RESIZE_ARRAY, &kArray, nullptr},
    {SL_GET_EVENT_DETAILS, nullptr, &kEventList},
    {SL_GET_EVENT_SEQUENCE_INFO, nullptr, &kEventLog},
    {SL_GET_ENCL_LIST, nullptr, &kEnclosureList},
    {SL_SCSI_PASSTHRU, &kScsi, &kScsi},
    {SL_STP_PASSTHRU, &kStp, &kStp},
    {SL_NVME_ENCAP_PASSTHRU, &kNvme, &kNvme},
};

// The compile-time check and AllRecords see only what is listed here. A table left out still works
// in Decode, but its mistakes go unnoticed.
constexpr const RecordDescription* kAllRecords[] = {
    &kPdRef,
    &kLdRef,
    &kRequestLdRef,
    &kDiskRequest,
    &kDriveRequest,
    &kEnclosureRequest,
    &kEventRequest,
    &kOtherRequest,
    &kPointingRequest,
    &kFrame,
    &kLibraryParameters,
    &kControllerList,
    &kControllerProperties,
    &kBiosData,
    &kLinkSpeed,
    &kAutoConfiguration,
    &kPatrolRead,
    &kTime,
    &kBatteryProperties,
    &kLockKey,
    &kRekey,
    &kEscrow,
    &kKeyApply,
    &kDiskAddress,
    &kDiskList,
    &kInquiry,
    &kDiskInfo,
    &kSpare,
    &kDriveListEntry,
    &kDriveList,
    &kDriveProperties,
    &kDriveParameters,
    &kSpan,
    &kDriveConfiguration,
    &kDriveInfo,
    &kMember,
    &kArray,
    &kConfiguration,
    &kSpanList,
    &kReconstruction,
    &kMembers,
    &kOperationsList,
    &kEvent,
    &kEventList,
    &kEventLog,
    &kEventMask,
    &kRegisteredController,
    &kRegistration,
    &kEnclosureList,
    &kPageCdb,
    &kSenseCdb,
    &kScsi,
    &kFis,
    &kStp,
    &kNvmeCommand,
    &kNvme,
};

// Fields in order, inside their record and apart; arrays of whole elements; nested records and
// tails that are described, with count and size fields of the head.
constexpr const FieldDescription* FieldNamed(const RecordDescription& record,
                                             std::string_view name) {
    // Gives nullptr for an unknown name. Being constexpr, it serves the check below as well as the
    // lookups at run time.
    for (const FieldDescription& field : record.fields) {
        if (field.name == name) return &field;
    }
    return nullptr;
}

// The rules that the decoding code relies on without testing them again. Gaps between fields are
// allowed.
constexpr bool WellFormed(const RecordDescription& record) {
    u32 end = 0;
    for (const FieldDescription& field : record.fields) {
        // Each field has to start at or after the end of the one before. After a field that ends
        // at 6, one at offset 4 is refused. Decode needs this order to stop at the first field
        // that a short buffer lacks.
        if (field.offset < end || field.offset + field.size > record.size) return false;
        // An element of zero would divide by zero here and never advance the loop in DecodeField.
        // A remainder would leave a last element cut short.
        if (field.element == 0 || field.size % field.element != 0) return false;
        // A nested record has to fill its element exactly, so that stepping by elements goes from
        // record to record.
        if (field.record && field.record->size != field.element) return false;
        // Without this, a misspelt count would read as 0 and the list would quietly look empty.
        if (!field.count.empty() && !FieldNamed(record, field.count)) return false;
        end = field.offset + field.size;
    }
    for (const TailDescription& tail : record.tails) {
        if (!tail.record || !FieldNamed(record, tail.count)) return false;
        if (!tail.stride.empty() && !FieldNamed(record, tail.stride)) return false;
    }
    return true;
}

constexpr bool AllWellFormed() {
    return std::ranges::all_of(kAllRecords,
                               [](const RecordDescription* record) { return WellFormed(*record); });
}
// A table that breaks a rule stops the build here.
static_assert(AllWellFormed());

// The widths that are shown as plain numbers; eight bytes are also the most that GetNumber's
// result can hold.
constexpr bool IsNumberWidth(u32 width) {
    return width == 1 || width == 2 || width == 4 || width == 8;
}

// nullptr for a kind that is not in the table, which callers treat as "nothing described".
const Carried* CarriedBy(RequestKind kind) {
    const auto* found = std::ranges::find(kCarried, kind, &Carried::kind);
    return found == std::end(kCarried) ? nullptr : found;
}

const RecordDescription* PointedRecord(RequestKind kind) {
    const auto* found = std::ranges::find(kPointed, kind, &Pointed::kind);
    return found == std::end(kPointed) ? nullptr : found->record;
}

// Picks the head's layout by command type, since that decides which member names the object.
// Pointed kinds are tested first, whatever their type: otherwise an address would be printed as
// bytes and differ between runs.
const RecordDescription& RequestRecordOf(RequestKind kind) {
    if (PointedRecord(kind)) return kPointingRequest;
    switch (kind.command.cmdType) {
        case SL_PD_CMD_TYPE: return kDiskRequest;
        case SL_LD_CMD_TYPE: return kDriveRequest;
        case SL_ENCL_CMD_TYPE: return kEnclosureRequest;
        case SL_EVENT_CMD_TYPE: return kEventRequest;
        default: return kOtherRequest;
    }
}

// Two capital digits a byte with a space between, as in "0A FF"; nothing for no bytes.
std::string Hex(std::span<const u8> bytes) {
    std::string text;
    for (const u8 byte : bytes) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02X", byte);
        if (!text.empty()) text += ' ';
        text += pair;
    }
    return text;
}

// Trailing zeros are counted rather than written out.
std::string ShortHex(std::span<const u8> bytes) {
    // Searches from the back for the last byte that is not zero; `kept` is the length up to and
    // including it. For 01 00 02 00 00 it is 3, which gives "01 00 02, then 2 zero bytes". If all
    // five are zero it is 0, which gives "5 zero bytes".
    const auto last = std::ranges::find_if(bytes.rbegin(), bytes.rend(), [](u8 b) { return b; });
    const auto kept = static_cast<std::size_t>(bytes.rend() - last);
    std::string text = Hex(bytes.first(kept));
    if (kept < bytes.size()) {
        text += (kept ? ", then " : "") + std::to_string(bytes.size() - kept) + " zero bytes";
    }
    return text;
}

// Declared ahead because elements can be records themselves.
Json Decode(const RecordDescription& record, std::span<const u8> data);

// Moves the number's sign bit to the top and shifts back arithmetically. For FF with a width of 1
// the shift is 56 bits, and the result is -1. The width has to be 1 to 8, as a shift by all 64
// bits is undefined.
s64 SignExtended(u64 number, std::size_t width) {
    const u32 unused = static_cast<u32>(kBitsPerByte * (sizeof number - width));
    return static_cast<s64>(number << unused) >> unused;
}

// Decodes a single value. The order of the tests matters: a record wins over how the field is
// shown, and a hidden field returns before its bytes are looked at.
Json DecodeElement(const FieldDescription& field, std::span<const u8> bytes) {
    const RecordDescription* record = field.recordOf ? field.recordOf(bytes) : field.record;
    if (record) return Decode(*record, bytes);
    if (field.shown == Shown::Hidden) return "(hidden)";
    // A NULL one is the same in every run, and worth seeing: the library refuses it.
    const bool null = std::ranges::all_of(bytes, [](u8 byte) { return byte == 0; });
    if (field.shown == Shown::Pointer) return null ? "(null)" : "(pointer)";
    if (field.shown == Shown::Function) return null ? "(null)" : "(function)";
    if (field.shown == Shown::Text) {
        // Stops at the first zero byte, or at the end of the field for a text that fills it and
        // has no terminator.
        const auto end = std::ranges::find(bytes, 0);
        return std::string(bytes.begin(), end);
    }
    // Numbers of an odd width, such as three or six bytes, end up in hex here. FindField applies
    // the same rule to what it returns.
    if (field.shown == Shown::Hex || !IsNumberWidth(field.element)) return Hex(bytes);
    // `bytes` is already cut down to the element, hence offset 0. Passing `shown` on keeps the
    // byte order of WIRE fields.
    const u64 number = GetNumber(bytes, {0, static_cast<u32>(bytes.size()), field.shown});
    if (field.shown == Shown::Signed) return SignExtended(number, bytes.size());
    return number;
}

// Text, hex and secrets are one value however many bytes they have.
bool IsList(const FieldDescription& field) {
    // An array of one element has `size` equal to `element`, so it counts as a single value: it is
    // shown without brackets, and FindField refuses an index on it.
    return field.size != field.element && (field.record || field.shown == Shown::Number);
}

// Reads a count or a stride from the head by name. It gives 0 when the field does not lie fully
// within `data`, so a reply cut off in its head shows no entries.
u64 HeadNumber(const RecordDescription& record, std::string_view name, std::span<const u8> data) {
    const FieldDescription* field = FieldNamed(record, name);
    if (!field || field->offset + field->size > data.size()) return 0;
    return GetNumber(data, {field->offset, field->size, field->shown});
}

// A counted array shows as many elements as its count says, as far as it holds.
Json DecodeField(const RecordDescription& record, const FieldDescription& field,
                 std::span<const u8> data) {
    // The field has to lie within `data`, as `subspan` does not check; Decode makes sure of it
    // before calling.
    const std::span<const u8> bytes = data.subspan(field.offset, field.size);
    if (!IsList(field)) return DecodeElement(field, bytes);
    const u64 shown =
        field.count.empty() ? field.size / field.element : HeadNumber(record, field.count, data);
    Json elements = Json::array();
    // Both limits are needed, as the count comes from the data. Of an array of 16, a count of 3
    // shows 3 elements and a count of 40 shows 16.
    for (u32 at = 0; at < field.size && elements.size() < shown; at += field.element) {
        elements.push_back(DecodeElement(field, bytes.subspan(at, field.element)));
    }
    return elements;
}

// Where each tail begins and how far apart its entries are, as the head in `data` says.
struct TailPlace {
    std::size_t offset;
    std::size_t stride;
    // As the head says it, so it may be more than the data holds.
    u64 count;
};

std::vector<TailPlace> TailPlaces(const RecordDescription& record, std::span<const u8> data) {
    std::vector<TailPlace> places;
    // The first tail begins where the record ends, so the record's size must not include any of
    // its entries.
    std::size_t offset = record.size;
    for (const TailDescription& tail : record.tails) {
        const u64 given = tail.stride.empty() ? 0 : HeadNumber(record, tail.stride, data);
        // A head that leaves the distance at 0, or names none, gets the size of the entry's
        // record. This also keeps the division below away from zero.
        const std::size_t stride = given != 0 ? given : tail.record->size;
        const u64 count = HeadNumber(record, tail.count, data);
        places.push_back({offset, stride, count});
        // A wild count is cut to one entry more than the data could hold, which keeps the product
        // small yet still past the end. With 100 bytes and a stride of 32, a count of a billion
        // becomes 100 / 32 + 1 = 4, so the offset moves by 128 and the next tail finds no data.
        offset += std::min<u64>(count, data.size() / stride + 1) * stride;
    }
    return places;
}

// Takes data of any length: shorter than the record, it shows the fields that fit; longer, the
// tails and then what is left over.
Json Decode(const RecordDescription& record, std::span<const u8> data) {
    Json shown = Json::object();
    for (const FieldDescription& field : record.fields) {
        // Fields are in order of offset, so once one does not fit, neither does a later one that
        // has any bytes.
        if (field.offset + field.size > data.size()) break;
        shown[std::string(field.name)] = DecodeField(record, field, data);
    }
    // `end` marks how far the bytes are accounted for. It starts after the head and moves on with
    // each entry that is decoded.
    std::size_t end = std::min<std::size_t>(record.size, data.size());
    const std::vector<TailPlace> places = TailPlaces(record, data);
    for (std::size_t i = 0; i < places.size(); ++i) {
        const auto& [offset, stride, count] = places[i];
        // An empty list gets no key at all, while a list whose entries were all cut off is shown
        // as an empty array.
        if (count == 0) continue;
        Json entries = Json::array();
        // Only whole entries are decoded. The bytes of one that is cut off fall to "rest".
        for (u64 n = 0; n < count && offset + (n + 1) * stride <= data.size(); ++n) {
            // The entry is as long as the stride. If that is more than its record, the surplus
            // appears as the entry's own "rest" when any of it is not zero.
            const auto entry = data.subspan(offset + n * stride, stride);
            entries.push_back(Decode(*record.tails[i].record, entry));
            end = offset + (n + 1) * stride;
        }
        shown[std::string(record.tails[i].name)] = std::move(entries);
    }
    // Hidden bytes are reported even when all are zero, so the output does not give away that they
    // are. Other leftovers are mentioned only if one of them is not zero.
    if (end < data.size() && record.hiddenRest) {
        shown["rest"] = "(hidden)";
    } else if (std::ranges::any_of(data.subspan(end), [](u8 b) { return b != 0; })) {
        shown["rest"] = ShortHex(data.subspan(end));
    }
    return shown;
}

// A view of the record's own memory: it is good only as long as the record lives.
template <typename Record>
std::span<const u8> BytesOf(const Record& record) {
    return {reinterpret_cast<const u8*>(&record), sizeof record};
}

// "name[3]": the name and the index.
struct PathStep {
    std::string_view name;
    // Unset when the path has no brackets, which is not the same as [0].
    std::optional<u32> index;
    std::string_view rest;  // after the dot, if any
};

}  // namespace

// nullptr has two meanings here: the kind is not in the table, or it sends nothing that is
// described.
const RecordDescription* SentRecord(RequestKind kind) {
    const Carried* carried = CarriedBy(kind);
    return carried ? carried->sent : nullptr;
}

const RecordDescription* ReplyRecord(RequestKind kind) {
    const Carried* carried = CarriedBy(kind);
    return carried ? carried->reply : nullptr;
}

std::span<const RecordDescription* const> AllRecords() { return kAllRecords; }

// Up to four parts, each under the name of its record: the head, the frame, the record pointed to
// and the bytes sent.
Json RequestContents(const RecordedRequest& request) {
    Json contents = Json::object();
    const RecordDescription& head = RequestRecordOf(request.kind);
    contents[std::string(head.name)] = Decode(head, BytesOf(request.record));
    if (request.kind.command == SL_DCMD_PASSTHRU) {
        contents[std::string(kFrame.name)] = Decode(kFrame, BytesOf(request.frame));
    }
    const RecordDescription* pointed = PointedRecord(request.kind);
    // Comes before the test for sent bytes, so that a request which only points to a record still
    // shows it.
    if (pointed && !request.pointed.empty()) {
        contents[std::string(pointed->name)] = Decode(*pointed, request.pointed);
    }
    if (request.sent.empty()) return contents;
    if (const RecordDescription* sent = SentRecord(request.kind)) {
        contents[std::string(sent->name)] = Decode(*sent, request.sent);
    } else {
        // Sent bytes without a described record are shown in hex, not left out.
        contents["bytes"] = ShortHex(request.sent);
    }
    return contents;
}

namespace {

std::optional<PathStep> NextStep(const RecordDescription& record, std::string_view path,
                                 std::string_view& name) {
    // Field names may hold dots, so the longest name that the path begins with is taken.
    std::string_view best;
    // A name counts only if the path ends there or goes on with a dot or a bracket. For "cmdType"
    // the field `cmd` is also a beginning, but a T follows it, so it is passed over.
    auto consider = [&](std::string_view candidate) {
        if (!path.starts_with(candidate) || candidate.size() <= best.size()) return;
        if (path.size() == candidate.size() || path[candidate.size()] == '.' ||
            path[candidate.size()] == '[') {
            best = candidate;
        }
    };
    for (const FieldDescription& field : record.fields) consider(field.name);
    for (const TailDescription& tail : record.tails) consider(tail.name);
    // No field or tail fits; FindField turns this into its complaint.
    if (best.empty()) return std::nullopt;
    name = best;
    PathStep step{best, std::nullopt, {}};
    std::string_view after = path.substr(best.size());
    if (after.starts_with('[')) {
        const std::size_t close = after.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        u64 index = 0;
        for (const char c : after.substr(1, close - 1)) {
            if (c < '0' || c > '9') return std::nullopt;
            // The sum is 64 bits wide and tested after each digit, so it cannot overflow itself:
            // 4294967295 is accepted, 4294967296 is refused.
            index = index * 10 + static_cast<u32>(c - '0');
            // A larger index would wrap round to another entry.
            if (index > std::numeric_limits<u32>::max()) return std::nullopt;
        }
        // "[]" has no digit; without this it would read as index 0.
        if (close == 1) return std::nullopt;
        step.index = static_cast<u32>(index);
        after = after.substr(close + 1);
    }
    if (after.starts_with('.')) {
        step.rest = after.substr(1);
        // A dot has to be followed by a field, so "ref." is refused rather than read as "ref".
        if (step.rest.empty()) return std::nullopt;
    } else if (!after.empty()) {
        // Anything else after the name or the bracket, as in "entries[0]x", makes the whole path
        // invalid.
        return std::nullopt;
    }
    return step;
}

}  // namespace

// Resolves one step of the path and calls itself for the rest. Each call returns an offset from
// the start of its own `data`, to which the caller adds where that data began. `data` serves to
// find the tails, not to limit the result: the place may lie past its end, so check that before
// reading or writing there. On failure the result is empty and `complaint` says why.
std::optional<FieldPlace> FindField(const RecordDescription& record, std::string_view path,
                                    std::span<const u8> data, std::string& complaint) {
    std::string_view name;
    const std::optional<PathStep> step = NextStep(record, path, name);
    if (!step) {
        complaint = std::string(record.name) + " has no field \"" + std::string(path) + '"';
        return std::nullopt;
    }
    const std::string named(step->name);
    for (std::size_t i = 0; i < record.tails.size(); ++i) {
        const TailDescription& tail = record.tails[i];
        if (tail.name != step->name) continue;
        if (!step->index) {
            complaint = named + " is a list: name an entry, as " + named + "[0]";
            return std::nullopt;
        }
        // Where the list begins depends on the counts and sizes in this very buffer, so the same
        // path may lead to other offsets in another reply.
        const TailPlace place = TailPlaces(record, data)[i];
        const std::span<const u8> rest =
            data.size() > place.offset ? data.subspan(place.offset) : std::span<const u8>();
        // With a stride of 24, entry 2 begins 48 bytes into the list.
        const std::size_t skipped = std::size_t{*step->index} * place.stride;
        if (step->rest.empty()) {
            complaint = named + " entries are records: name one of their fields";
            return std::nullopt;
        }
        std::optional<FieldPlace> inner =
            FindField(*tail.record, step->rest,
                      rest.size() > skipped ? rest.subspan(skipped) : rest, complaint);
        // The inner call has written its complaint already.
        if (!inner) return inner;
        // No reply is that long, and the offset would wrap round into the buffer.
        const u64 offset = u64{inner->offset} + place.offset + skipped;
        // Summed in 64 bits and tested with the width included, so that narrowing the offset below
        // loses nothing.
        if (offset + inner->width > std::numeric_limits<u32>::max()) {
            complaint = named + '[' + std::to_string(*step->index) + "] lies past any reply";
            return std::nullopt;
        }
        inner->offset = static_cast<u32>(offset);
        return inner;
    }
    // Cannot be null: NextStep returns only names of this record's fields or tails, and the loop
    // above has dealt with the tails.
    const FieldDescription& field = *FieldNamed(record, step->name);
    const bool list = IsList(field);
    u32 offset = field.offset;
    if (step->index) {
        if (!list) {
            complaint = named + " is not a list";
            return std::nullopt;
        }
        // Held against how many elements the array has room for, not against a count field, so
        // unused elements of a counted array can be named as well.
        if (*step->index >= field.size / field.element) {
            complaint = named + " has " + std::to_string(field.size / field.element) + " entries";
            return std::nullopt;
        }
        offset += *step->index * field.element;
    } else if (list) {
        complaint = named + " is a list: name an entry, as " + named + "[0]";
        return std::nullopt;
    }
    // One element of a list, but all of a text, a secret or a run of hex, which have one-byte
    // elements without being lists.
    const u32 width = list ? field.element : field.size;
    if (field.record) {
        if (step->rest.empty()) {
            complaint = named + " is a record: name one of its fields";
            return std::nullopt;
        }
        std::optional<FieldPlace> inner =
            FindField(*field.record, step->rest, data.size() > offset ? data.subspan(offset) : data,
                      complaint);
        // The inner offset counts from the start of the nested record; adding this one makes it
        // count from the start of `data`.
        if (inner) inner->offset += offset;
        return inner;
    }
    if (!step->rest.empty()) {
        complaint = named + " has no fields";
        return std::nullopt;
    }
    // A width that is no plain number is handed out as hex, so a caller can tell by `shown` not to
    // pass it to GetNumber or PutNumber.
    const Shown shown =
        field.shown == Shown::Number && !IsNumberWidth(width) ? Shown::Hex : field.shown;
    return FieldPlace{offset, width, shown};
}

namespace {

// The shift of byte `i` of a number of `width` bytes.
u32 ShiftOf(const FieldPlace& place, std::size_t i) {
    // The first of two bytes is shifted by 0 in the usual little-endian order, and by 8 in
    // big-endian order, where it weighs most.
    const std::size_t significance = place.shown == Shown::BigEndian ? place.width - 1 - i : i;
    return static_cast<u32>(8 * significance);
}

}  // namespace

// The place has to lie within `data` and be at most eight bytes wide, as neither is tested here.
// Building the number byte by byte makes alignment and the host's byte order irrelevant. A
// big-endian 01 02 gives 258, a little-endian one 513.
u64 GetNumber(std::span<const u8> data, const FieldPlace& place) {
    u64 value = 0;
    for (std::size_t i = 0; i < place.width; ++i) {
        value |= u64{data[place.offset + i]} << ShiftOf(place, i);
    }
    return value;
}

// The reverse of GetNumber, with the same demands on the place. Bits above the width are dropped:
// 0x1234 written to one byte leaves 34. A caller that must not lose them has to check the range
// first.
void PutNumber(std::span<u8> data, const FieldPlace& place, u64 value) {
    for (std::size_t i = 0; i < place.width; ++i) {
        data[place.offset + i] = static_cast<u8>(value >> ShiftOf(place, i));
    }
}

}  // namespace standin
