// Takes libraries and their entries away from the plug-in. A library is named by its file name,
// whatever directory it is opened with.
#pragma once

#include <string>

#include "platform/types.h"

namespace standin {

// SMLibLoad and dlopen both fail for it.
void HideLibrary(const std::string& library);

// SMLibLinkToExportFN does not find that entry.
void HideEntry(const std::string& library, const std::string& entry);

// SMLibLoad and dlopen both give a library that has none of its entries.
void HideAllEntries(const std::string& library);

// Undoes the three above.
void RestoreLibrary(const std::string& library);

// Attempts through SMLibLoad or dlopen, successful or not.
u32 TimesOpened(const std::string& library);

void ResetLoader();

// For dlopen: counts the attempt and gives the path to open in its place, which may be `path`.
const char* RedirectLibrary(const char* path);

}  // namespace standin
