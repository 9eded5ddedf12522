// What the controller commands hand to the event thread, read from the debug log.
#pragma once

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/plugin_test.h"

namespace standin {

struct Posted {
    u32 status;
    u32 alert;

    friend bool operator==(const Posted&, const Posted&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Posted& posted) {
        return out << "{" << posted.status << ", " << posted.alert << "}";
    }
};

// The methods that were submitted, in order, since the rig last forgot.
inline std::vector<Posted> PostedMethods(const Rig& rig) {
    std::vector<Posted> posted;
    for (const std::string& line : rig.LogLines("AenMethodSubmit: code = ")) {
        Posted method{};
        const char* text = line.c_str() + line.find("code = ");
        if (std::sscanf(text, "code = %u; alert= %u", &method.status, &method.alert) == 2) {
            posted.push_back(method);
        }
    }
    return posted;
}

// The completions that the host received.
inline std::vector<Notification> Completions(Rig& rig) {
    std::vector<Notification> completions = rig.Notifications();
    std::erase_if(completions, [](const Notification& sent) { return !sent.IsCompletion(); });
    return completions;
}

// The command posted `alert` with `status`, the host heard of its end once, and the command set
// came back.
inline void ExpectOutcome(Rig& rig, u32 alert, u32 status) {
    EXPECT_TRUE(
        rig.Logged("code = " + std::to_string(status) + "; alert= " + std::to_string(alert)))
        << alert << " " << status;
    EXPECT_THAT(Completions(rig), testing::ElementsAre(Completion(status)));
    EXPECT_EQ(rig.UnreturnedCommandSets(), 0u);
}

}  // namespace standin
