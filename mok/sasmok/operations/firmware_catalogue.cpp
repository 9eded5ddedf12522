/*
 * Loads comma-separated rows and finds the one that fits a drive, then tells whether its firmware
 * is newer than the installed one. Loading keeps short and empty lines, so columns that may be
 * absent are read through Field, which gives an empty string for them. Versions are compared as
 * text, after a prefix has been cut from one side where only that side has a dot.
 */
#include "sasmok/operations/firmware_catalogue.h"

#include <istream>

#include "sasmok/core/log.h"

namespace sasmok {
namespace {

using Row = VectorOfListOfStrings::value_type;

// Positions within a row, so the order must follow that of the fields in the file.
enum Column : u8 {
    kSpeed,
    kModel,
    kPartNumber,
    kVersion,
    kDosUtility,
    kEfiUtility,
    kPackage,
    kNeedsReboot,
};

constexpr u32 kNoColumns = 0xFFFFFFFF;

// When two rows fit a drive, either package could be the wrong one.
constexpr char kAmbiguousPackage[] = "No KVX";

Row Fields(std::string_view line) {
    Row fields;
    // On the last round `comma` is npos, and npos + 1 wraps to 0, so nothing is removed before the
    // loop ends. "a,,b" gives three fields, "a," gives two and an empty line gives one empty
    // field.
    for (size_t comma = 0; comma != std::string_view::npos; line.remove_prefix(comma + 1)) {
        comma = line.find(',');
        fields.emplace_back(line.substr(0, comma));
    }
    return fields;
}

std::string Field(const Row& row, Column column) { return column < row.size() ? row[column] : ""; }

// A version with a dot has a prefix that one without leaves out: "1.B002" beside "B001".
bool DropPrefix(std::string_view& version, std::string_view other) {
    const auto dotted = [](std::string_view text) { return text.find('.') != text.npos; };
    // The length test keeps the subtraction below from wrapping. For "1.B002" beside "B001", 6 - 4
    // = 2 characters go and "B002" is left.
    if (!dotted(version) || dotted(other) || version.size() < other.size()) return false;
    version.remove_prefix(version.size() - other.size());
    return true;
}

int CompareVersions(std::string_view offered, std::string_view installed) {
    if (DropPrefix(offered, installed)) {
        DebugPrint("SASMOK:findModel: Trimmed version string from the file = %.*s",
                   TEXT_ARG(offered));
    } else if (DropPrefix(installed, offered)) {
        DebugPrint("SASMOK:findModel: trimmed version string from the driver = %.*s",
                   TEXT_ARG(installed));
    }
    return offered.compare(installed);
}

const char* Verdict(int order) {
    if (order == 0) return "firmwares match, no upgrade needed";
    return order > 0 ? "firmware old, upgrade needed"
                     : "ERROR unusual case driver has more latest version";
}

FirmwareOffer OfferOf(const Row& row, std::string_view installed, bool ambiguous) {
    const std::string offered = Field(row, kVersion);
    const int order = CompareVersions(offered, installed);
    DebugPrint("SASMOK:findModel: %s", Verdict(order));
    return {.cpn = Field(row, kPartNumber),
            .firmwareAvailable = order < 0 ? std::string(installed) : offered,
            .quilfen_dos = Field(row, kDosUtility),
            .quilfen_efi = Field(row, kEfiUtility),
            .kvx = ambiguous ? kAmbiguousPackage : Field(row, kPackage),
            .kvx_reboot_req = Field(row, kNeedsReboot),
            .isUpgradeNeeded = order > 0};
}

}  // namespace

void loadHDDFWDataCache(VectorOfListOfStrings& HDDFWDataCache, std::istream& inFile,
                        u32& noOfColumns) {
    noOfColumns = kNoColumns;
    for (std::string line; std::getline(inFile, line);) {
        const Row& row = HDDFWDataCache.emplace_back(Fields(line));
        // Only the first line sets the count; later rows of another width are kept as they are.
        if (noOfColumns == kNoColumns) noOfColumns = static_cast<u32>(row.size());
    }
}

std::optional<FirmwareOffer> findModel(const VectorOfListOfStrings& HDDFWDataCache,
                                       std::string_view modelNumber,
                                       std::string_view firmwareVersion,
                                       std::string_view capableSpeed) {
    // An empty model would match the rows that have no model, because Field gives an empty string
    // for those.
    if (modelNumber.empty() || firmwareVersion.empty()) return std::nullopt;

    std::vector<const Row*> matches;
    for (const Row& row : HDDFWDataCache) {
        const std::string model = Field(row, kModel);
        if (model.empty()) DebugPrint("SASMOK:findModel: Skipping ....invalid data....");
        if (model != modelNumber) continue;
        // Indexing the speed directly is sound here: a row that matched a non-empty model has at
        // least two fields.
        if (capableSpeed.empty() || row[kSpeed] == capableSpeed) matches.push_back(&row);
    }
    if (matches.empty()) return std::nullopt;
    DebugPrint("SASMOK:findModel: instanceCount %zu", matches.size());
    return OfferOf(*matches.front(), firmwareVersion, matches.size() > 1);
}

}  // namespace sasmok
