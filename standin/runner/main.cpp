// Plays a scenario file on the rig. docs/scenarios.md describes the format.
#include <iostream>

#include <CLI/CLI.hpp>

#include "standin/rig/files.h"
#include "standin/runner/scenario.h"

namespace standin {
namespace {

// The scenario was read and the rig built, but a step threw.
constexpr int kStepFailed = 1;
// For a bad command line, or an error before the first step, such as a scenario that cannot be
// read.
constexpr int kNothingRun = 2;

struct Request {
    std::string scenario = ExamplePath("tour.json");
    std::string folder;
    bool json = false;
    bool clock = false;
    bool data = false;
};

int Complain(const std::exception& error, int exitCode) {
    std::cerr << error.what() << '\n';
    return exitCode;
}

// Empties the rig's queue: each notification is reported, and its result sets are kept in
// `offered`, which lasts for the whole play.
void Receive(Stage& stage, const Report& report) {
    for (const Notification& next : stage.rig.TakeNotifications()) {
        report.notification(next);
        for (const Set& result : next.Results()) stage.offered.push_back(result);
    }
}

int Play(const Scenario& scenario, Rig& rig, const Report& report, bool data) {
    Stage stage{rig, {}, data};
    try {
        for (const Step& step : scenario.steps) {
            step(stage, report);
            // The rig has to be idle before its notifications are taken, or those a step causes
            // late would be reported under the next one.
            rig.WaitUntilIdle();
            Receive(stage, report);
            // A closed pipe or a full disk shows up here and ends the play as a failed step.
            if (!std::cout.flush()) throw std::runtime_error("cannot write to standard output");
        }
        return EXIT_SUCCESS;
    } catch (const std::exception& error) {
        // What arrived before the failure is still reported, ahead of the error text.
        Receive(stage, report);
        return Complain(error, kStepFailed);
    }
}

// Without a folder the rig keeps no debug log.
int Run(const Request& request) {
    const Scenario scenario = ReadScenario(request.scenario);
    Rig rig(scenario.machine,
            {.settings = scenario.settings,
             .folder = request.folder,
             .log = request.folder.empty() ? DebugLog::Off : DebugLog::InMemoryAndFile});
    if (!request.json) return Play(scenario, rig, TEXT_REPORT, request.data);
    return Play(scenario, rig, request.clock ? JSON_REPORT_WITH_CLOCK : JSON_REPORT, request.data);
}

}  // namespace
}  // namespace standin

// The try covers the whole body, so an error from reading the scenario or building the rig also
// ends in an exit code.
int main(int argc, char** argv) try {
    standin::Request request;
    CLI::App app("Plays a scenario against the plug-in on simulated hardware.", "scripts/run");
    CLI::Option* json = app.add_flag("--json", request.json, "Print one JSON object a line");
    app.add_flag("--clock", request.clock, "Add the rig's clock to each line")->needs(json);
    app.add_flag("--data", request.data, "Show every request with its records, field by field");
    app.add_option("--folder", request.folder, "Keep settings and logs in this folder")
        ->type_name("DIR");
    app.add_option("scenario", request.scenario, "The scenario file; by default, the tour")
        ->type_name("FILE");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11 reports a request for help as a parse error too, with code 0; every other one
        // becomes kNothingRun.
        return app.exit(error) == 0 ? EXIT_SUCCESS : standin::kNothingRun;
    }
    return standin::Run(request);
} catch (const std::exception& error) {
    return standin::Complain(error, standin::kNothingRun);
}
