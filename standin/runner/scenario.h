// A scenario file, read and checked as a whole before any of it runs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "standin/runner/steps.h"

namespace standin {

struct Scenario {
    std::shared_ptr<const nlohmann::json> document;  // the steps point into it
    Machine machine;
    std::vector<SettingEntry> settings;
    std::vector<Step> steps;
};

// Throws an exception whose message names the file and the place.
Scenario ReadScenario(const std::string& path);

}  // namespace standin
