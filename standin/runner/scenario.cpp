/*
 * Turns a scenario file into a machine, its settings and a list of playable steps. The machine is
 * read first, because the steps are tried on a copy of it in file order, each meeting the drives
 * as the earlier ones left them.
 */
#include "standin/runner/scenario.h"

#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

#include "standin/controllers/description.h"
#include "standin/rig/files.h"

namespace standin {
namespace {

Machine ReadMachine(const JsonValue& machine, const std::filesystem::path& scenarioFile) {
    if (!machine.IsText()) return ParseMachine(machine);
    try {
        // The path is relative to the scenario file's folder, not to the working directory.
        return ReadMachineFile(scenarioFile.parent_path() / machine.Text());
    } catch (const std::system_error& unreadable) {
        machine.Fail(unreadable.what());
    }
}

std::vector<SettingEntry> ReadSettings(const JsonValue& sections) {
    std::vector<SettingEntry> settings;
    for (const auto& [section, keys] : sections.Members()) {
        for (const auto& [key, value] : keys.Members()) {
            // An integer becomes its JSON digits, so 5 and "5" both give the text 5.
            const bool number = value.Raw().is_number_integer();
            settings.push_back({section, key, number ? value.Raw().dump() : value.Text()});
        }
    }
    return settings;
}

}  // namespace

Scenario ReadScenario(const std::string& path) {
    Scenario scenario;
    scenario.document = std::make_shared<nlohmann::json>(ParseJson(ReadFile(path), path));
    JsonValue(*scenario.document, path).ReadObject([&](JsonObject& top) {
        scenario.machine = ReadMachine(top.Require("machine"), path);
        if (const auto settings = top.Find("settings")) scenario.settings = ReadSettings(*settings);
        // A copy, so that the tried changes stay out of scenario.machine.
        Machine rehearsal = scenario.machine;
        for (const JsonValue& step : top.Require("steps").Items()) {
            scenario.steps.push_back(ReadStep(step, rehearsal));
        }
    });
    return scenario;
}

}  // namespace standin
