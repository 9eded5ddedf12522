// The records that cross a library boundary, read from bytes laid out by hand. The simulator shares
// the declarations with the plug-in, so only bytes written without them show a misplaced field.
#include <cstring>
#include <vector>

#include "platform/drives/nvme.h"
#include "platform/drives/scsi.h"
#include "platform/hardware/key_server.h"
#include "platform/storelib/configuration.h"
#include "platform/storelib/controller.h"
#include "platform/storelib/passthrough.h"
#include "platform/storelib/physical_disk.h"
#include "sasmok/controller/certificates.h"
#include "sasmok/controller/key_getter.h"
#include "sasmok/controller/key_server_profiles.h"
#include "tests/support/laid_record.h"

namespace standin {
namespace {

using Bytes = std::vector<u8>;

// Writes `value` little-endian into `width` bytes at `at`.
void Put(Bytes* bytes, size_t at, size_t width, u64 value) {
    // Bits of `value` above `width` bytes are dropped, which ExpectBitsAt relies on when it passes
    // an inverted 64-bit value. The index is not checked, so `at + width` must stay within the
    // vector.
    for (size_t i = 0; i < width; ++i) (*bytes)[at + i] = static_cast<u8>(value >> (8 * i));
}

template <typename Record>
Record As(const Bytes& bytes) {
    // `bytes` must hold at least sizeof(Record) bytes. Copying, rather than casting the pointer,
    // avoids trouble with alignment and aliasing; the cast to void* keeps compilers from warning
    // about record types that are not trivial.
    Record record;
    std::memcpy(static_cast<void*>(&record), bytes.data(), sizeof record);
    return record;
}

template <typename Record>
using Field = FieldAt<Record>;

// The lambda captures nothing, so it converts to the plain function pointer that a table row
// holds, and the row's type settles what `record` is. The result is widened to u64, so that fields
// of different sizes fit one table. `member` may be a path or an array element.
#define READ(member) [](const auto& record) -> u64 { return record.member; }

// A bit field: the bits written, and the value that the field then holds.
template <typename Record>
struct Bits {
    const char* name;
    size_t at;
    size_t width;
    // The pattern as it stands in the `width` bytes at `at`, before any shift. For fdeType the
    // pattern is 0x0140 and the value is 5, because the field starts at bit 6.
    u64 bits;
    u64 value;
    u64 (*read)(const Record&);
};

// Each row alone, and then with every other bit of the record set, which the field must not see.
template <typename Record, size_t N>
void ExpectBitsAt(const Bits<Record> (&rows)[N]) {
    for (const Bits<Record>& row : rows) {
        // A vector of this size starts out as zeros, so the row's own pattern is all that the
        // field can pick up.
        Bytes alone(sizeof(Record));
        Put(&alone, row.at, row.width, row.bits);
        EXPECT_EQ(row.read(As<Record>(alone)), row.value) << row.name;

        Bytes others(sizeof(Record), 0xFF);
        // Inverting turns the row's own bits around and sets the rest of those bytes. A one-bit
        // field that read 1 before must now read 0; for fdeType the bits 6 to 8 change from 101 to
        // 010, which is 2 and no longer 5.
        Put(&others, row.at, row.width, ~row.bits);
        EXPECT_NE(row.read(As<Record>(others)), row.value) << row.name << " among other bits";
    }
}

// The first and last elements of an array together fix its place and length: cdb takes bytes 12 to
// 27, which is 16 bytes, and senseData bytes 28 to 59, which is 32. Bytes 5, 10 and 11 belong to
// no row.
TEST(WireRecordLayout, ScsiPassThroughHead) {
    const Field<SL_SCSI_PASSTHRU_T> fields[] = {
        {"targetId", 0, 2, 0x0123, READ(targetId)},
        {"cmd", 2, 1, 0x01, READ(cmd)},
        {"lun", 3, 1, 0x07, READ(lun)},
        {"dir", 4, 1, 0x02, READ(dir)},
        {"timeout", 6, 2, 0x0306, READ(timeout)},
        {"scsiStatus", 8, 1, 0x02, READ(scsiStatus)},
        {"cdbLength", 9, 1, 0x0A, READ(cdbLength)},
        {"cdb", 12, 1, 0x1C, READ(cdb[0])},
        {"cdb end", 27, 1, 0xC7, READ(cdb[15])},
        {"senseData", 28, 1, 0x70, READ(senseData[0])},
        {"senseData end", 59, 1, 0x5E, READ(senseData[31])},
        {"dataSize", 60, 4, 0x00000420, READ(dataSize)},
    };
    ExpectFieldsAt(fields);
}

// The frame starts at byte 8, so its command is byte 2 of the frame and lbaMid byte 5. The next
// row begins at byte 28, which leaves 20 bytes for the frame. Unlike in the SCSI record, `dir`
// follows targetId directly.
TEST(WireRecordLayout, StpPassThroughHead) {
    const Field<SL_STP_PASSTHRU_T> fields[] = {
        {"targetId", 0, 2, 0x0245, READ(targetId)},
        {"dir", 2, 1, 0x02, READ(dir)},
        {"timeout", 4, 2, 0x000A, READ(timeout)},
        {"flags", 6, 2, 0x0011, READ(flags)},
        {"fis type", 8, 1, 0x27, READ(fis.fisType)},
        {"fis command", 10, 1, 0xB0, READ(fis.command)},
        {"fis features", 11, 1, 0xD0, READ(fis.features)},
        {"fis lba mid", 13, 1, 0x4F, READ(fis.lbaMid)},
        {"fis lba high", 14, 1, 0xC2, READ(fis.lbaHigh)},
        {"connectionStatus", 28, 1, 0x33, READ(connectionStatus)},
        {"fisResponseLength", 32, 4, 20, READ(fisResponseLength)},
        {"dataLength", 36, 4, 0x00000200, READ(dataLength)},
    };
    ExpectFieldsAt(fields);
}

// Words and bytes of the mailbox are two views of the same memory from byte 16 on: word 0 covers
// bytes 16 to 19, so byte 4 of the mailbox is byte 20 of the record. A change to one view moves
// what the other one reads.
TEST(WireRecordLayout, FirmwareCommandFrame) {
    const Field<SL_DCMD_INPUT_T> fields[] = {
        {"dataTransferLength", 0, 4, 0x0000100C, READ(dataTransferLength)},
        {"opCode", 4, 4, 0x01090200, READ(opCode)},
        {"controlCode", 8, 4, 0x0A0B0C0D, READ(controlCode)},
        {"flags", 12, 1, 0x03, READ(flags)},
        {"mailbox word 0", 16, 4, 0x11223344, READ(mbox.words[0])},
        {"mailbox byte 4", 20, 1, 0x82, READ(mbox.bytes[4])},
        {"mailbox byte 11", 27, 1, 0x5A, READ(mbox.bytes[11])},
    };
    ExpectFieldsAt(fields);
}

// ldRef starts at byte 8 with its sequence number, so its target id is at 8 + 2 = 10. The
// parameter block starts at 16, and dataSize follows 8 bytes later.
TEST(WireRecordLayout, LibraryRequest) {
    const Field<SL_LIB_CMD_PARAM_T> fields[] = {
        {"cmdType", 0, 1, 6, READ(cmdType)},
        {"cmd", 1, 1, 3, READ(cmd)},
        {"AppsSupportEXTConfig", 2, 1, 1, READ(AppsSupportEXTConfig)},
        {"ctrlId", 4, 4, 0x02000001, READ(ctrlId)},
        {"reference: sequence number", 8, 2, 0x1234, READ(ldRef.seqNum)},
        {"reference: target id", 10, 1, 0x56, READ(ldRef.targetId)},
        {"cmdParam", 16, 4, 0xCAFE0001, READ(cmdParam.words[0])},
        {"dataSize", 24, 4, 228, READ(dataSize)},
    };
    ExpectFieldsAt(fields);

    // A disk's reference: device id below, sequence number above.
    const Field<MR_PD_REF> disk[] = {
        {"deviceId", 0, 2, 0x0105, READ(deviceId)},
        {"seqNum", 2, 2, 0x0042, READ(seqNum)},
    };
    ExpectFieldsAt(disk);
}

// validFields is a two-byte field at the odd offset 3, so the record must stay packed. With
// natural alignment it would move to 4.
TEST(WireRecordLayout, KeyServerToken) {
    const Field<QOB_TOKEN_HEADER> fields[] = {
        {"size", 0, 2, 0x060C, READ(size)},
        {"version", 2, 1, 0x01, READ(version)},
        {"validFields", 3, 2, 0xFE7F, READ(validFields)},
    };
    ExpectFieldsAt(fields);
}

// The item's length sits at offset 1 directly after a one-byte tag, so this record depends on
// packing too. In the profile, ipAddr takes bytes 4 to 36 and devGroup bytes 37 to 69, 33 bytes
// each with nothing between them. The port 5696 is 0x1640 and therefore lies in memory as 40 16.
TEST(WireRecordLayout, KeyServerItemAndProfile) {
    const Field<KMS_ITEM_RECORD> item[] = {
        {"item", 0, 1, KMS_ITEM_PORT, READ(item)},
        {"length", 1, 2, 0x0102, READ(length)},
    };
    ExpectFieldsAt(item);

    const Field<sasmok::_QKMConfig> profile[] = {
        {"port", 0, 2, 5696, READ(port)},
        {"timeOut", 2, 2, 0x012C, READ(timeOut)},
        {"ipAddr", 4, 1, '1', READ(ipAddr[0])},
        {"ipAddr end", 36, 1, '9', READ(ipAddr[32])},
        {"devGroup", 37, 1, 'g', READ(devGroup[0])},
        {"devGroup end", 69, 1, 'z', READ(devGroup[32])},
    };
    ExpectFieldsAt(profile);
}

// Each text follows its own length byte. With 256 bytes of text the lengths are 257 apart: 0, 257,
// 514, 771, 1028 and 1285. The country breaks the pattern with 4 bytes, 1286 to 1289, so the
// length of the email comes at 1290 and its text ends at 1546.
TEST(WireRecordLayout, CertificateSubjectAndFile) {
    const Field<sasmok::_QKMSslCfg> subject[] = {
        {"commonNameLength", 0, 1, 11, READ(commonNameLength)},
        {"commonName", 1, 1, 'c', READ(commonName[0])},
        {"organisationLength", 257, 1, 12, READ(organisationLength)},
        {"organisation", 258, 1, 'o', READ(organisation[0])},
        {"unitLength", 514, 1, 13, READ(unitLength)},
        {"localityLength", 771, 1, 14, READ(localityLength)},
        {"stateLength", 1028, 1, 15, READ(stateLength)},
        {"countryLength", 1285, 1, 2, READ(countryLength)},
        {"country", 1286, 1, 'N', READ(country[0])},
        {"country end", 1289, 1, 'L', READ(country[3])},
        {"emailLength", 1290, 1, 16, READ(emailLength)},
        {"email", 1291, 1, 'e', READ(email[0])},
        {"email end", 1546, 1, 'm', READ(email[255])},
    };
    ExpectFieldsAt(subject);

    // The buffer starts right after the two-byte length and holds 8192 bytes, from 2 to 8193.
    const Field<sasmok::_QKMCertFile> file[] = {
        {"filelen", 0, 2, 0x0BB8, READ(filelen)},
        {"buffer", 2, 1, '-', READ(buffer[0])},
        {"buffer end", 8193, 1, '=', READ(buffer[8191])},
    };
    ExpectFieldsAt(file);
}

// The pass phrase takes 33 bytes, 0 to 32, yet the next field starts at 36. The first four fields
// lie 36 bytes apart, at 0, 36, 72 and 108, so bytes 33 to 35 must not be closed up.
TEST(WireRecordLayout, LockKeyRecords) {
    const Field<MR_CTRL_LOCK_KEY_PARAMS> create[] = {
        {"lockKeyPassPhrase", 0, 1, 'p', READ(lockKeyPassPhrase[0])},
        {"lockKeyPassPhrase end", 32, 1, 'q', READ(lockKeyPassPhrase[32])},
        {"secretKey", 36, 1, 0x5C, READ(secretKey[0])},
        {"backupPassPhrase", 72, 1, 'b', READ(backupPassPhrase[0])},
        {"keyId", 108, 1, 'k', READ(keyId[0])},
        {"keyId end", 363, 1, 'z', READ(keyId[255])},
    };
    ExpectFieldsAt(create);

    // Four one-byte lengths in a row, the pair for the present key before the pair for the new
    // one. Swapping two of them would still compile, which is why the order is pinned here.
    const Field<MR_PD_LOCK_KEY_APPLY_HEAD> apply[] = {
        {"keyLength", 0, 1, 32, READ(keyLength)},
        {"keyIdLength", 1, 1, 24, READ(keyIdLength)},
        {"newKeyLength", 2, 1, 48, READ(newKeyLength)},
        {"newKeyIdLength", 3, 1, 20, READ(newKeyIdLength)},
    };
    ExpectFieldsAt(apply);

    // This pass phrase has 32 bytes, one fewer than the one in the record for creating a key.
    const Field<MR_CTRL_LOCK_KEY_PASSPHRASE> escrow[] = {
        {"passPhrase", 0, 1, 'e', READ(passPhrase[0])},
        {"passPhrase end", 31, 1, 'w', READ(passPhrase[31])},
    };
    ExpectFieldsAt(escrow);

    // The key id begins directly after the four-byte controller id and takes 256 bytes, from 4 to
    // 259.
    const Field<sasmok::_QKMPayLoad> request[] = {
        {"controllerID", 0, 4, 0x04000002, READ(controllerID)},
        {"keyID", 4, 1, 'K', READ(keyID[0])},
        {"keyID end", 259, 1, 'D', READ(keyID[255])},
    };
    ExpectFieldsAt(request);
}

// The five rates are neighbouring single bytes, 8 to 12, and differ in value. The two-byte times
// at 38 and 42 lie low byte first: 0x01E0 is stored as E0 01.
TEST(WireRecordLayout, ControllerPropertiesByOffset) {
    const Field<MR_CTRL_PROP> fields[] = {
        {"seqNum", 0, 2, 0x0203, READ(seqNum)},
        {"rebuildRate", 8, 1, 30, READ(rebuildRate)},
        {"patrolReadRate", 9, 1, 31, READ(patrolReadRate)},
        {"bgiRate", 10, 1, 32, READ(bgiRate)},
        {"ccRate", 11, 1, 33, READ(ccRate)},
        {"reconRate", 12, 1, 34, READ(reconRate)},
        {"restoreHotSpareOnInsertion", 24, 1, 1, READ(restoreHotSpareOnInsertion)},
        {"abortCCOnError", 28, 1, 1, READ(abortCCOnError)},
        {"loadBalanceMode", 29, 1, 2, READ(loadBalanceMode)},
        {"spinDownTime", 38, 2, 0x01E0, READ(spinDownTime)},
        {"defaultLdPSPolicy", 40, 1, 10, READ(defaultLdPSPolicy)},
        {"disableLdPSInterval", 41, 1, 4, READ(disableLdPSInterval)},
        {"disableLdPSTime", 42, 2, 0x0276, READ(disableLdPSTime)},
        {"diskCacheSettingForSysPDs", 60, 1, 2, READ(diskCacheSettingForSysPDs)},
    };
    ExpectFieldsAt(fields);

    // The flags share the bytes from 32 on. A row that names byte 33 with 0x10 means bit 12 of the
    // 16-bit word that starts at byte 32.
    const Bits<MR_CTRL_PROP> bits[] = {
        {"copyBackDisabled", 32, 1, 0x01, 1, READ(copyBackDisabled)},
        {"SMARTerEnabled", 32, 1, 0x02, 1, READ(SMARTerEnabled)},
        {"SSDSMARTerEnabled", 32, 1, 0x20, 1, READ(SSDSMARTerEnabled)},
        {"enableSpinDownUnconfigured", 32, 1, 0x80, 1, READ(enableSpinDownUnconfigured)},
        {"disableSpinDownHS", 33, 1, 0x10, 1, READ(disableSpinDownHS)},
    };
    ExpectBitsAt(bits);
}

// The size is worked out as 26 bytes up to the first device plus 2 for each of 4 devices, which is
// 34. The device list starts at 16 with its own size and count, and its ids begin at 26. The last
// of 256 ids is therefore at 26 + 2 * 255 = 536.
TEST(WireRecordLayout, SpanListByOffset) {
    const Field<MR_CONFIG_SPAN> fields[] = {
        {"size", 0, 4, 26 + 2 * 4, READ(size)},
        {"spanCount", 4, 4, 2, READ(spanCount)},
        {"pdPerSpan", 8, 1, 3, READ(pdPerSpan[0])},
        {"pdPerSpan end", 15, 1, 5, READ(pdPerSpan[7])},
        {"list size", 16, 4, 0x01020304, READ(pdDeviceList.size)},
        {"list count", 20, 4, 4, READ(pdDeviceList.count)},
        {"first device", 26, 2, 0x0107, READ(pdDeviceList.deviceId[0])},
        {"last device", 536, 2, 0x01FF, READ(pdDeviceList.deviceId[255])},
    };
    ExpectFieldsAt(fields);
}

// The bits that the plug-in reads of the firmware's words, where the firmware sets them.
TEST(WireRecordLayout, DiskBits) {
    // Rows with the same offset are bits of one word, so inserting a flag in the declaration
    // shifts those after it. The words at 188 and 368 are pinned by number. The row for isEPD
    // takes its offset from the declaration, so it fixes the bit within that word but not where
    // the word lies.
    const Bits<MR_PD_INFO> bits[] = {
        {"inVD", 188, 2, 0x0002, 1, READ(state.ddf.pdType.inVD)},
        {"isGlobalSpare", 188, 2, 0x0004, 1, READ(state.ddf.pdType.isGlobalSpare)},
        {"isSpare", 188, 2, 0x0008, 1, READ(state.ddf.pdType.isSpare)},
        {"isForeign", 188, 1, 0x10, 1, READ(state.ddf.pdType.isForeign)},
        {"intf", 188, 2, 0x5000, MR_PD_INTERFACE_PCIE, READ(state.ddf.pdType.intf)},
        {"fdeCapable", 368, 2, 0x0001, 1, READ(security.fdeCapable)},
        {"secured", 368, 2, 0x0004, 1, READ(security.secured)},
        {"locked", 368, 2, 0x0008, 1, READ(security.locked)},
        {"foreign", 368, 2, 0x0010, 1, READ(security.foreign)},
        {"needsEKM", 368, 2, 0x0020, 1, READ(security.needsEKM)},
        {"fdeType", 368, 2, 0x0140, 5, READ(security.fdeType)},
        {"fdeNotSupported", 368, 2, 0x0200, 1, READ(security.fdeNotSupported)},
        {"isEPD", offsetof(MR_PD_INFO, properties), 2, 0x8000, 1, READ(properties.isEPD)},
    };
    ExpectBitsAt(bits);
}

TEST(WireRecordLayout, ControllerBits) {
    // These two offsets come from the declaration itself, so their rows check the order of the
    // bits and not the place of the words. The rows for adapterStatus name byte 1528 outright and
    // check both.
    const size_t raidLevels = offsetof(MR_CTRL_INFO, raidLevels);
    const size_t mix = offsetof(MR_CTRL_INFO, pdMixSupport);
    const Bits<MR_CTRL_INFO> bits[] = {
        {"raidLevel_1E_RLQ0", raidLevels, 4, 1U << 10, 1, READ(raidLevels.raidLevel_1E_RLQ0)},
        {"raidLevel_1E0_RLQ0", raidLevels, 4, 1U << 11, 1, READ(raidLevels.raidLevel_1E0_RLQ0)},
        {"allowSSDMixInLD", mix, 4, 1U << 5, 1, READ(pdMixSupport.allowSSDMixInLD)},
        {"allowMixSSDHDDInLD", mix, 4, 1U << 6, 1, READ(pdMixSupport.allowMixSSDHDDInLD)},
        {"lockKeyAssigned", 1528, 2, 0x02, 1, READ(adapterStatus.lockKeyAssigned)},
        {"lockKeyFailed", 1528, 2, 0x04, 1, READ(adapterStatus.lockKeyFailed)},
        {"lockKeyRebootRequired", 1528, 2, 0x40, 1, READ(adapterStatus.lockKeyRebootRequired)},
    };
    ExpectBitsAt(bits);

    const Bits<MR_AUTO_CFG_PARAMETER> autoConfig[] = {
        {"autoSecureSED", 12, 1, 0x02, 1, READ(autoSecureSED)},
        {"disableSESManagement", 12, 1, 0x04, 1, READ(disableSESManagement)},
    };
    ExpectBitsAt(autoConfig);
}

TEST(WireRecordLayout, ConfigurationBits) {
    const Bits<MR_SPARE> spare[] = {
        {"isDedicated", 4, 1, 0x1, 1, READ(spareType.isDedicated)},
        {"isRevertible", 4, 1, 0x2, 1, READ(spareType.isRevertible)},
        {"isEnclAffinity", 4, 1, 0x4, 1, READ(spareType.isEnclAffinity)},
    };
    ExpectBitsAt(spare);

    // The offset is that of progInfo, while the rows read progInfo.active, so they also require
    // `active` to come first in it. Where progInfo lies in the record is not checked here.
    const size_t active = offsetof(MR_LD_INFO, progInfo);
    const Bits<MR_LD_INFO> progress[] = {
        {"cc", active, 4, 0x1, 1, READ(progInfo.active.cc)},
        {"bgi", active, 4, 0x2, 1, READ(progInfo.active.bgi)},
        {"fgi", active, 4, 0x4, 1, READ(progInfo.active.fgi)},
        {"recon", active, 4, 0x8, 1, READ(progInfo.active.recon)},
    };
    ExpectBitsAt(progress);
}

TEST(WireRecordLayout, DeviceAnswerBits) {
    const Bits<FIS_DEVICE_TO_HOST> fis[] = {
        {"err", 2, 1, 0x01, 1, READ(status.err)},
        {"deviceFault", 2, 1, 0x20, 1, READ(status.deviceFault)},
    };
    ExpectBitsAt(fis);

    // Both fields share one 32-bit word. The page id is in its low byte, and lastDword starts at
    // bit 16: 0x0ABC0000 shifted right by 16 gives 0xABC.
    const Bits<NVME_LOG_SELECTOR> selector[] = {
        {"pageId", 0, 4, 0x000000C2, 0xC2, READ(pageId)},
        {"lastDword", 0, 4, 0x0ABC0000, 0xABC, READ(lastDword)},
    };
    ExpectBitsAt(selector);

    // The status starts at bit 1 of its word, so 0x1234 is written as 0x2468. Bit 0 is not part of
    // it, and reading the whole word would give twice the value.
    const Bits<NVME_ERROR_ENTRY> error[] = {
        {"status", 12, 2, 0x1234 << 1, 0x1234, READ(status)},
        {"bitInCommand", 15, 1, 0x05, 5, READ(bitInCommand)},
    };
    ExpectBitsAt(error);

    // Both fields share byte 0, with the device type in the low five bits and the qualifier in the
    // top three: 0xA0 shifted right by 5 is 5.
    const Bits<_ZARN_UVPD_DC> page[] = {
        {"device_type", 0, 1, 0x03, 3, READ(device_type)},
        {"qualifier", 0, 1, 0xA0, 5, READ(qualifier)},
    };
    ExpectBitsAt(page);
}

}  // namespace
}  // namespace standin
