// The machine, its host and platform, and the outline of each controller.
#include <algorithm>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/caching/caching.h"
#include "platform/hardware/access.h"
#include "platform/storelib/enclosure.h"
#include "standin/controllers/description/parts.h"

namespace standin {
namespace {

constexpr Word kKinds[] = {
    {"raid", static_cast<s64>(ControllerKind::Raid)},
    {"integrated", static_cast<s64>(ControllerKind::IntegratedRaid)},
    {"adapter", static_cast<s64>(ControllerKind::Adapter)},
};
constexpr Word kSplitCapabilities[] = {{"none", 0}, {"split", 1}, {"zones", 2}};

// The external adapter is the one board that shows as many connectors as its firmware lists; every
// other board shows at most two, and a device on a third would turn up under one of those two.
constexpr u16 kWideAdapterModel = 0x200D;
constexpr size_t kMostConnectorsShown = 2;

std::vector<std::string> Texts(const JsonValue& list) {
    std::vector<std::string> texts;
    for (const JsonValue& item : list.Items()) texts.push_back(item.Text());
    return texts;
}

// A list that is given replaces the default as a whole, even if it is empty; a missing key leaves
// the default.
void ReadTexts(JsonObject& object, const char* key, std::vector<std::string>& texts) {
    if (const std::optional<JsonValue> list = object.Find(key)) texts = Texts(*list);
}

void ReadHost(JsonObject& object, Host& host) {
    object.Read("teb", host.teb);
    object.Read("esx", host.esx);
    object.Read("minimumFirmware", host.minimumFirmware);
    object.Read("minimumDriver", host.minimumDriver);
    if (const auto files = object.Find("settingsFiles")) {
        for (const auto& [name, content] : files->Members()) {
            // The name stands for a file directly in the folder. A slash would lead to another
            // folder, and the two dot names are folders themselves.
            if (name.empty() || name == "." || name == ".." ||
                name.find('/') != std::string::npos) {
                content.Fail("a file of the settings folder has a plain name");
            }
            host.settingsFiles[name] = content.Text();
        }
    }
}

// The match serves as a check alone and its value is dropped. A misspelt library is thus reported
// at its place in the description instead of quietly being absent from nothing.
std::string LibraryFile(const JsonValue& name) {
    std::vector<Word> files{{IPMI_LIBRARY}, {HOST_INFO_LIBRARY}, {CACHING_LIBRARY}};
    for (const Library library : SL_LIBRARIES) files.push_back({NamesOf(library).file});
    name.OneOf(files);
    return name.Text();
}

void ReadKeyServerProfile(JsonObject& object, KeyServerProfile& profile) {
    object.Read("timeOut", profile.timeOut);
    object.Read("address", profile.address);
    object.Read("port", profile.port);
    object.Read("deviceGroup", profile.deviceGroup);
    object.Read("connection", profile.connection);
}

void ReadKeyServer(JsonObject& object, KeyServer& server) {
    const std::vector<JsonValue> profiles = object.Items("profiles");
    // Checked before the loop, which writes by index into the server's fixed set of profiles.
    // Fewer profiles than that leave the rest at their defaults.
    if (profiles.size() > server.profiles.size()) {
        object.Require("profiles").Fail("a key server has two profiles");
    }
    for (size_t i = 0; i < profiles.size(); ++i) {
        profiles[i].ReadObject(
            [&](JsonObject& profile) { ReadKeyServerProfile(profile, server.profiles[i]); });
    }
    if (const std::optional<JsonValue> keys = object.Find("keys")) {
        for (const auto& [id, key] : keys->Members()) server.keys[id] = KeyBytes(key);
    }
    object.Read("refusal", server.refusal);
    object.Read("pending", server.pending);
}

void ReadRemoteAccess(JsonObject& object, RemoteAccess& remote) {
    object.Read("enterpriseNumber", remote.enterpriseNumber);
    // 0xFFFFFF is the largest number that fits in 3 bytes. The complaint is placed at the key
    // itself.
    if (remote.enterpriseNumber > 0xFFFFFF) {
        object.Require("enterpriseNumber").Fail("an enterprise number has 3 bytes");
    }
    object.Read("refusal", remote.refusal);
}

void ReadPlatform(JsonObject& object, Platform& platform) {
    object.Read("systemId", platform.systemId);
    READ_FIELD(object, platform, lockdown);
    object.Read("bay", platform.bay);
    object.ReadObject("split", [&](JsonObject& split) {
        split.Read("capability", platform.split.capability, kSplitCapabilities);
        split.Read("mode", platform.split.mode);
    });
    // Library names are checked against the known files, while the entries below are taken as they
    // are written.
    for (const JsonValue& name : object.Items("absentLibraries")) {
        platform.absentLibraries.push_back(LibraryFile(name));
    }
    ReadTexts(object, "absentEntries", platform.absentEntries);
    object.ReadObject("keyServer",
                      [&](JsonObject& server) { ReadKeyServer(server, platform.keyServer); });
    object.ReadObject("remoteAccess",
                      [&](JsonObject& remote) { ReadRemoteAccess(remote, platform.remoteAccess); });
}

// Pairs each library's name with its enum value. ReadLibrary turns the value back into a Library,
// and ReadLibraries uses it as an index.
std::vector<Word> LibraryNames() {
    std::vector<Word> names;
    for (const Library library : SL_LIBRARIES) {
        names.push_back({NamesOf(library).name, static_cast<s64>(library)});
    }
    return names;
}

Library ReadLibrary(JsonObject& object) {
    const std::optional<JsonValue> value = object.Find("library");
    if (!value) return Library::Storelib;
    return static_cast<Library>(value->OneOf(LibraryNames()));
}

// What each library does of its own, by its name.
void ReadLibraries(JsonObject& object, Machine& machine) {
    for (const Word& name : LibraryNames()) {
        object.ReadObject(std::string(name.text), [&](JsonObject& library) {
            // Indexed by the library's enum value, which LibraryNames put into the word. The ids
            // are queued in the order of the description.
            std::deque<u32>& ids = machine.registrationIds[name.value];
            for (const JsonValue& id : library.Items("registrationIds"))
                ids.push_back(id.As<u32>());
        });
    }
}

// The machine's next controller, as its library and kind make it.
Controller NewController(JsonObject& object, Machine& machine) {
    const Library library = ReadLibrary(object);
    // Stays empty when the description names no kind, and the constructor is told so.
    std::optional<ControllerKind> kind;
    if (const auto word = object.Find("kind")) kind = ControllerKind(word->OneOf(kKinds));
    // Counts the controllers of the same library that are already there, which gives the new one
    // its number within that library. After two of Storelib and one of another, the next Storelib
    // controller gets 2.
    const u32 siblings = std::ranges::count(machine.controllers, library,
                                            [](const Controller& c) { return LibraryOf(c.id); });
    if (siblings == SL_MAX_CONTROLLERS) object.Fail("more controllers than a library can list");
    Controller controller(library, siblings, kind);
    object.Read("id", controller.id);
    // The count above finds a controller's library by its id, so an id from another library would
    // spoil both counts.
    if (LibraryOf(controller.id) != library) object.Fail("the id belongs to another library");
    // The new controller is not in the machine yet, so it cannot be found here as its own
    // duplicate.
    if (FindController(machine, controller.id)) object.Fail("the id is taken");
    return controller;
}

// `position` counts the controllers of all libraries, unlike the number in NewController. It gives
// each a bus and a slot of its own by default: the first gets slot 1, the second the next bus and
// slot 2.
void ReadPci(JsonObject& object, Controller& controller, u32 position) {
    PciLocation& pci = controller.pci;
    pci.bus += position;
    pci.slot = position + 1;
    pci.slotName = "PCIe Slot " + std::to_string(position + 1);
    object.ReadObject("pci", [&](JsonObject& fields) {
        fields.Read("bus", pci.bus);
        fields.Read("device", pci.device);
        fields.Read("function", pci.function);
        fields.Read("slot", pci.slot);
        // The name follows a slot that was just read, and "slotName" can still replace it
        // afterwards. A controller without a slot keeps the name it had.
        if (pci.slot) pci.slotName = "PCIe Slot " + std::to_string(*pci.slot);
        fields.Read("slotName", pci.slotName);
        fields.Read("vendorId", controller.info.pci.vendorId);
        fields.Read("deviceId", controller.info.pci.deviceId);
        fields.Read("subVendorId", controller.info.pci.subVendorId);
        fields.Read("linkSpeed", controller.info.hostInterface.pciLinkSpeed);
    });
}

// The connectors cannot lead to more phys than the capability bits say the controller has.
void CheckPhys(JsonObject& object, const Controller& controller) {
    // Every connector counts with its full number of phys, whether or not devices hang on them.
    if (controller.connectors.size() * PHYS_PER_CONNECTOR > PhysClaimed(controller.info).most) {
        object.Require("connectors").Fail("more phys than the flags claim");
    }
}

void CheckConnectorCount(JsonObject& object, const Controller& controller) {
    const u16 model = controller.info.pci.subDevId;
    // The count is free for the wide adapter, and for other models up to the limit. The model must
    // have been read by now, so this runs after ReadFirmware.
    if (model == kWideAdapterModel || controller.connectors.size() <= kMostConnectorsShown) return;
    std::ostringstream complaint;
    complaint << "model 0x" << std::hex << std::uppercase << model << " has at most "
              << kMostConnectorsShown << " connectors";
    object.Require("connectors").Fail(complaint.str());
}

// The order is fixed by what each step needs. Devices come first because layouts look up their
// drives; firmware supplies the model and flags for the two checks. The controller's own virtual
// disks come before the foreign configurations, whose drives must not be in use by them.
void ReadController(JsonObject& object, Machine& machine) {
    Controller& controller = machine.controllers.emplace_back(NewController(object, machine));
    // The controller has just been added, so its position is one less than the size.
    ReadPci(object, controller, machine.controllers.size() - 1);
    ReadTexts(object, "connectors", controller.connectors);
    if (controller.connectors.size() > MR_MAX_SAS_CONNECTORS) {
        object.Require("connectors").Fail("more than a controller can list");
    }
    object.Read("reversedPorts", controller.reversedPorts);
    const std::vector<u16> pulled = ReadDevices(object, controller);
    ReadFirmware(object, controller);
    CheckConnectorCount(object, controller);
    CheckPhys(object, controller);
    ReadVirtualDisks(object, controller, machine);
    ReadForeignConfigurations(object, controller, machine);
    // Pulled drives stay until all the layouts are read, since a virtual disk or a foreign
    // configuration may name them as members.
    for (const u16 deviceId : pulled) PullDrive(controller, deviceId);
    ReadEventLog(object, controller);
}

}  // namespace

Machine ParseMachine(const JsonValue& description) {
    Machine machine;
    description.ReadObject([&](JsonObject& object) {
        // The result is dropped: this text has no effect on the machine.
        object.Get<std::string>("about", "");
        object.ReadObject("host", [&](JsonObject& host) { ReadHost(host, machine.host); });
        object.ReadObject("platform",
                          [&](JsonObject& platform) { ReadPlatform(platform, machine.platform); });
        object.ReadObject("libraries",
                          [&](JsonObject& libraries) { ReadLibraries(libraries, machine); });
        for (const JsonValue& item : object.Items("controllers")) {
            // Controllers are added one by one, and NewController relies on the earlier ones for
            // its number and for the check of ids.
            Repeat(item, [&](JsonObject& controller, u32) { ReadController(controller, machine); });
        }
    });
    return machine;
}

Machine ParseMachine(const nlohmann::json& description, const std::string& where) {
    return ParseMachine(JsonValue(description, where));
}

// `where` is passed to both the parser and the reader, so bad JSON and bad content are reported
// under the same name.
Machine ParseMachineText(const std::string& text, const std::string& where) {
    return ParseMachine(ParseJson(text, where), where);
}

}  // namespace standin
