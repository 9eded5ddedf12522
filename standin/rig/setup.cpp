#include "standin/rig/setup.h"

#include <link.h>

#include <cstdlib>
#include <ctime>

#include "platform/caching/caching.h"
#include "platform/hardware/access.h"
#include "standin/caching/control.h"
#include "standin/hardware/control.h"
#include "standin/rig/files.h"

namespace standin {
namespace {

void UseUniversalTime() {
    setenv("TZ", "UTC", 1);
    tzset();
}

void HideWhatIsAbsent(const Platform& platform) {
    for (const std::string& library : platform.absentLibraries) HideLibrary(library);
    for (const std::string& entry : platform.absentEntries) {
        HideEntry(IPMI_LIBRARY, entry);
        HideEntry(HOST_INFO_LIBRARY, entry);
    }
}

bool OpenedByPlugin(std::string_view file) {
    for (const Library library : SL_LIBRARIES) {
        if (file == NamesOf(library).file) return true;
    }
    return file == CACHING_LIBRARY;
}

int NoteLibrary(dl_phdr_info* library, size_t, void* names) {
    const std::string_view path = library->dlpi_name;
    const std::string_view file = path.substr(path.rfind('/') + 1);
    if (OpenedByPlugin(file)) static_cast<std::vector<std::string>*>(names)->emplace_back(file);
    return 0;
}

}  // namespace

void SetUpPlatform(const Machine& machine, const RigOptions& options, const std::string& folder) {
    // The simulator goes first: its event thread may be using the host's clock.
    LoadMachine({});
    UseUniversalTime();
    ResetHost(folder);
    ResetCaching();
    ResetHardware();
    LoadMachine(machine);
    DescribeMachineToHost(machine);
    HideWhatIsAbsent(machine.platform);
    // The settings that the rig is given go into a settings file that the machine may have.
    for (const auto& [name, content] : machine.host.settingsFiles) {
        WriteFile(SettingsDirectory() + "/" + name, content);
    }
    for (const auto& [section, key, value] : options.settings) SetSetting(section, key, value);
    SetDebugLog(options.log);
}

void DescribeMachineToHost(const Machine& machine) {
    SetTebMode(machine.host.teb ? 1 : 0);
    SetHypervisor(machine.host.esx);
    SetMinimumRevisions(machine.host.minimumFirmware, machine.host.minimumDriver);
    for (const Controller& controller : machine.controllers) {
        const PciLocation& pci = controller.pci;
        if (pci.slot) AddPciSlot({pci.bus, pci.device, pci.function, *pci.slot, pci.slotName});
    }
}

std::vector<std::string> OpenLibraries() {
    std::vector<std::string> names;
    dl_iterate_phdr(NoteLibrary, &names);
    return names;
}

}  // namespace standin
