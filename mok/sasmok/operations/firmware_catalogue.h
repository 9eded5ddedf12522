// The drive-firmware catalogue: comma-separated rows, without quoting or trimming, that say which
// firmware there is for each model of drive.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace sasmok {

using VectorOfListOfStrings = std::vector<std::vector<std::string>>;

// Appends every line as a row, the header included. `noOfColumns` becomes the first line's number
// of fields, or all ones for an empty file.
void loadHDDFWDataCache(VectorOfListOfStrings& HDDFWDataCache, std::istream& inFile,
                        u32& noOfColumns);

// What the catalogue has for one drive. A column that its row lacks is empty.
struct FirmwareOffer {
    std::string cpn;                // the current part number
    std::string firmwareAvailable;  // the newer of the offered and the installed version
    std::string quilfen_dos;        // the update utilities
    std::string quilfen_efi;
    std::string kvx;  // the update package
    std::string kvx_reboot_req;
    bool isUpgradeNeeded = false;
};

// From the first row of that model and speed. An empty speed matches any.
std::optional<FirmwareOffer> findModel(const VectorOfListOfStrings& HDDFWDataCache,
                                       std::string_view modelNumber,
                                       std::string_view firmwareVersion,
                                       std::string_view capableSpeed);

}  // namespace sasmok
