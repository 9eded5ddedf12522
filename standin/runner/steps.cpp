/*
 * Turns each JSON step into a closure that is played later on a stage and a report. A table leads
 * from the key that names a step's kind to its reader, which checks what it can while the scenario
 * is being read and then returns the closure. Drive changes are tried on the rehearsal machine
 * first, so the steps must be read in the order in which they will be played. The stage carries
 * the sets offered by one command to the next send.
 */
#include "standin/runner/steps.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "standin/controllers/description.h"
#include "standin/hardware/entries.h"
#include "standin/runner/alteration.h"
#include "standin/runner/values.h"

namespace standin {
namespace {

// One step of the file: the value of the key that names its kind, and its other keys.
struct StepText {
    JsonValue subject;
    JsonObject& options;
    Machine& rehearsal;
};

// Commands

// Discover needs a first number and a counter. Any other command gets a block for each side.
Argument DefaultIn(u32 command) {
    if (command == CommandCode(mokcmds::Discover).code) return u32{0};
    return Block{};
}

Argument DefaultOut(u32 command) {
    if (command == CommandCode(mokcmds::Discover).code) return Block{.param0 = u32{0}};
    return Block{};
}

void RequireNumber(const JsonValue& pointer) {
    if (!pointer.IsNull() && !IsNumberPointer(pointer)) pointer.Fail("expected a number or null");
}

// Every scenario sends these two, and they read and write numbers through their pointers.
void CheckNumbers(u32 command, const std::optional<JsonValue>& in,
                  const std::optional<JsonValue>& out) {
    // An absent argument is not checked here, because the command's default takes its place. For
    // Discover's out only param0 has to be a number.
    if (command == CommandCode(mokcmds::Initialize).code && out) RequireNumber(*out);
    if (command != CommandCode(mokcmds::Discover).code) return;
    if (in) RequireNumber(*in);
    if (!out || out->IsNull()) return;
    out->ReadObject([](JsonObject& slots) {
        if (const auto count = slots.Find("param0")) RequireNumber(*count);
    });
}

// The arguments are read twice: Check reads them without a rig, for the errors alone, and the call
// operator reads them again with the rig, for the values to send.
struct Sending {
    u32 command;
    std::optional<JsonValue> in;
    std::optional<JsonValue> out;
    // When this is absent, any status is accepted.
    std::optional<JsonValue> expected;

    void Check() const {
        ArgumentReader reader(nullptr);
        if (in) reader.Read(*in);
        if (out) reader.Read(*out);
        CheckNumbers(command, in, out);
        if (expected) ReadCode(*expected, Vocabulary::Status);
    }

    void operator()(Stage& stage, const Report& report) const {
        // The exchange hands the offered sets to this reader and leaves the stage's list empty, so
        // they serve one send only.
        ArgumentReader reader(&stage.rig, std::exchange(stage.offered, {}));
        const Argument first = in ? reader.Read(*in) : DefaultIn(command);
        const Argument second = out ? reader.Read(*out) : DefaultOut(command);
        const u32 status = stage.rig.Send(command, first, second);
        // The status and the outputs are reported before the comparison, so they are still shown
        // when an unexpected status ends the step with an error.
        report.command(command, status);
        for (const u32 output : reader.outputs()) report.output(output);
        if (expected && ReadCode(*expected, Vocabulary::Status) != status) {
            expected->Fail("the status was " + NameOf(Vocabulary::Status, status));
        }
    }
};

Step ReadSend(const StepText& step) {
    const Sending sending{ReadCode(step.subject, Vocabulary::Command), step.options.Find("in"),
                          step.options.Find("out"), step.options.Find("expect")};
    sending.Check();
    return sending;
}

// Hardware

Controller& ReadController(const StepText& step) {
    // Without the key, index 0 is taken. With two controllers 0 and 1 pass, and 2 fails at the
    // key; with no controllers at all the error falls on the step's subject. The result refers
    // into the rehearsal, so a change made through it is met by the later steps.
    const std::optional<JsonValue> chosen = step.options.Find("controller");
    const u64 index = chosen ? chosen->Unsigned() : 0;
    if (index >= step.rehearsal.controllers.size()) {
        chosen.value_or(step.subject).Fail("there is no controller " + std::to_string(index));
    }
    return step.rehearsal.controllers[index];
}

// The change is tried on the rehearsal; the step makes it happen to the simulated hardware, whose
// firmware logs its events.
Step ChangeDrive(const StepText& step, Controller& rehearsed, const std::string& note,
                 const std::function<void(Controller&)>& rehearse,
                 const std::function<void(u32)>& act) {
    // An impossible change fails here, at its place in the file, before the simulated hardware is
    // touched.
    try {
        rehearse(rehearsed);
    } catch (const std::invalid_argument& impossible) {
        step.subject.Fail(impossible.what());
    }
    // The closure keeps the controller's id and not a reference, because the rehearsal is a local
    // of ReadScenario and is gone when the step is played.
    return [ctrlId = rehearsed.id, note, act](Stage&, const Report& report) {
        report.action(note);
        act(ctrlId);
    };
}

// Callers pass the same function name twice, and the parameter types choose the overload: the one
// taking a Controller changes the rehearsal, the one taking an id acts on the simulated hardware.
Step ReadDriveStep(const StepText& step, const std::string& verb,
                   void (*rehearse)(Controller&, u16), void (*act)(u32, u16)) {
    const auto deviceId = step.subject.As<u16>();
    return ChangeDrive(
        step, ReadController(step), verb + " drive " + std::to_string(deviceId),
        [=](Controller& controller) { rehearse(controller, deviceId); },
        [=](u32 ctrlId) { act(ctrlId, deviceId); });
}

Step ReadPull(const StepText& step) { return ReadDriveStep(step, "Pull", PullDrive, PullDrive); }

Step ReadFail(const StepText& step) { return ReadDriveStep(step, "Fail", FailDrive, FailDrive); }

Step ReadInsert(const StepText& step) {
    // A subject that is not an object is the device id of a drive to put back; an object describes
    // a drive to insert, parsed against the controller that will receive it.
    if (!step.subject.IsObject()) {
        return ReadDriveStep(step, "Put back", ReinsertDrive, ReinsertDrive);
    }
    Controller& rehearsed = ReadController(step);
    const Drive drive = ParseDrive(step.subject, rehearsed);
    return ChangeDrive(
        step, rehearsed, "Insert drive " + std::to_string(drive.deviceId),
        [=](Controller& controller) { InsertDrive(controller, drive); },
        [=](u32 ctrlId) { InsertDrive(ctrlId, drive); });
}

Step ReadEmit(const StepText& step) {
    // The rehearsal only supplies the id here; an event changes nothing on it.
    const u32 ctrlId = ReadController(step).id;
    return [ctrlId, event = ParseEvent(step.subject)](Stage&, const Report& report) {
        report.action("Emit event " + std::to_string(event.code));
        EmitEvent(ctrlId, event);
    };
}

RequestMatch ReadRequestMatch(const StepText& step) {
    const std::optional<RequestKind> kind = RequestNamed(step.subject.Text());
    if (!kind) step.subject.Fail("unknown request \"" + step.subject.Text() + '"');
    RequestMatch match(*kind);
    // The key is tested first because ReadController falls back to index 0, which would tie a
    // match without a controller to the first one.
    if (step.options.Find("controller")) match.ctrlId = ReadController(step).id;
    step.options.Read("target", match.target);
    return match;
}

u32 ReadLibraryStatus(const JsonValue& status) {
    // A status is given by name or as a number; only a name has to be a known one.
    if (!IsName(status)) return status.As<u32>();
    const std::optional<u32> named = LibraryStatusNamed(status.Text());
    if (!named) status.Fail("unknown status \"" + status.Text() + '"');
    return *named;
}

Step ReadRefuse(const StepText& step) {
    const RequestMatch match = ReadRequestMatch(step);
    const u32 status = ReadLibraryStatus(step.options.Require("status"));
    const u32 times = step.options.Get("times", EVERY_TIME);
    const u32 skip = step.options.Get("skip", u32{0});
    return [=](Stage&, const Report& report) {
        report.action("Refuse " + RequestName(*match.kind) + " with " + LibraryStatusName(status));
        Refuse(match, status, times, skip);
    };
}

// A management-controller entry's name chooses the form of its own.
Step ReadAlter(const StepText& step) {
    const std::string name = step.subject.Text();
    // Entries are looked up before requests, so a name known as both would take the entry's form.
    if (FindEntryShape(name)) return ReadHardwareAlteration(step.subject, step.options);
    // ReadRequestMatch would reject the name too, but its message speaks of requests alone.
    if (!RequestNamed(name)) {
        step.subject.Fail("unknown request or management-controller entry \"" + name + '"');
    }
    std::optional<u32> status;
    if (const auto given = step.options.Find("status")) status = ReadLibraryStatus(*given);
    return ReadAlteration(ReadRequestMatch(step), status, step.options);
}

Step ReadEvents(const StepText& step) {
    constexpr Word kHolds[] = {{"hold", true}, {"release", false}};
    return [hold = step.subject.OneOf(kHolds)](Stage&, const Report& report) {
        report.action(hold ? "Hold events" : "Release events");
        hold ? HoldEvents() : ReleaseEvents();
    };
}

// Time and views

Step ReadAdvance(const StepText& step) {
    return [seconds = step.subject.As<u32>()](Stage& stage, const Report& report) {
        report.action("Advance the clock by " + std::to_string(seconds) + " s");
        stage.rig.Advance(std::chrono::seconds(seconds));
    };
}

// Each step of a task is a wake-up of its own, so that the notifications show in their order.
constexpr int kMostSteps = 100000;

Step ReadWait(const StepText& step) {
    constexpr Word kWaits[] = {{"tasks", true}};
    // There is one word to choose, so the value it yields is dropped.
    step.subject.OneOf(kWaits);
    return [](Stage& stage, const Report& report) {
        report.action("Advance the clock until the controllers' tasks are done");
        // Ends when no task has a step due, or after kMostSteps wake-ups, so a task that keeps
        // scheduling itself cannot hold the run forever.
        for (int steps = 0; steps < kMostSteps; ++steps) {
            const std::optional<Duration> due = NextTaskStep();
            if (!due) return;
            // The due time is measured on the uptime clock: due at 500 with an uptime of 420
            // advances by 80 ticks. For a step already due the difference is zero or negative, and
            // the minimum of one tick keeps the clock moving.
            stage.rig.Advance(std::max(*due - Uptime(), Duration(1)));
        }
    };
}

// The controller requests and the other calls, each list in the order of its stamps, merged. With
// `data`, each request shows its records too.
void ShowRequests(bool data, const Report& report) {
    const auto show = data ? report.requestContents : report.request;
    const std::vector<LoggedCall> calls = TakeLoggedCalls();
    auto call = calls.begin();
    for (const RecordedRequest& request : TakeRequests()) {
        // Calls 1 and 4 with requests 2 and 3 come out as 1, 2, 3, 4. The iterator keeps its place
        // from one request to the next, and the loop after this one shows the calls that follow
        // the last request. Both lists must already be in stamp order.
        for (; call != calls.end() && call->stamp.sequence < request.stamp.sequence; ++call) {
            report.call(*call);
        }
        show(request);
    }
    for (; call != calls.end(); ++call) report.call(*call);
}

Step ReadShow(const StepText& step) {
    constexpr Word kShowsStore[] = {{"store", true}, {"requests", false}};
    if (!step.subject.OneOf(kShowsStore)) {
        return [data = step.options.Get("data", false)](Stage& stage, const Report& report) {
            // The stage's flag is looked at when the step is played, and it adds to the step's own
            // key: either is enough to show the contents.
            ShowRequests(data || stage.requestContents, report);
        };
    }
    return [properties = step.options.Get("properties", false)](
               Stage& stage, const Report& report) { report.store(stage.rig.Tree(), properties); };
}

struct StepKind {
    const char* key;
    Step (*read)(const StepText&);
};

// Keys are tried in this order, whatever their order in the step.
constexpr StepKind kStepKinds[] = {
    {"send", ReadSend}, {"pull", ReadPull},     {"insert", ReadInsert}, {"fail", ReadFail},
    {"emit", ReadEmit}, {"refuse", ReadRefuse}, {"events", ReadEvents}, {"advance", ReadAdvance},
    {"wait", ReadWait}, {"show", ReadShow},     {"alter", ReadAlter},
};

// Empty for a step that only says something.
Step ReadAction(JsonObject& step, Machine& rehearsal) {
    Step action;
    for (const StepKind& kind : kStepKinds) {
        const std::optional<JsonValue> subject = step.Find(kind.key);
        if (!subject) continue;
        // The error is placed at the later key of the table: a step with both pull and send fails
        // at pull.
        if (action) subject->Fail("a step does one thing only");
        action = kind.read({*subject, step, rehearsal});
    }
    return action;
}

}  // namespace

Step ReadStep(const JsonValue& step, Machine& rehearsal) {
    std::optional<std::string> narration;
    Step action;
    step.ReadObject([&](JsonObject& keys) {
        keys.Read("say", narration);
        // The readers take their options from this object, so they have to run inside the
        // callback, while it is alive.
        action = ReadAction(keys, rehearsal);
    });
    if (!narration && !action) step.Fail("the step is empty");
    // The closure holds copies of the text and the action. Narration goes first, so that it stands
    // above the lines of the action it introduces.
    return [=](Stage& stage, const Report& report) {
        if (narration) report.narration(*narration);
        if (action) action(stage, report);
    };
}

}  // namespace standin
