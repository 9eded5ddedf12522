// Has one simulated controller read.
#pragma once

#include "sasmok/properties/controller.h"
#include "tests/support/internals_test.h"

namespace standin {

class ControllerReader : public InternalsTest {
  protected:
    // `controller` is the keys of a controller's description, without the braces.
    struct Rule {
        std::string controller;
        Set published;
        std::vector<PropertyId> absent;
    };

    void Start(const std::string& controller, const std::string& host = "") {
        Initialize(R"({"host": {)" + host + R"(}, "controllers": [{)" + controller + "}]}");
    }

    // The controller as the host sees it.
    Set Discover() {
        EXPECT_EQ(rig.Discover().status, 0U);
        return rig.Controller(0);
    }

    // The reader alone: for a set that is never stored, or what the walks go over again.
    Set Read(u32 expectedStatus = 0) {
        const HostSet set({{SSPROP_CONTROLLERNUM_U32, rig.controller(0).id()},
                           {SSPROP_GLOBAL_CONTROLLERNUM_U32, 0}});
        EXPECT_EQ(sasmok::GetControllerProps(set), expectedStatus);
        return set.Read();
    }

    void Check(const std::vector<Rule>& rules, const std::string& host = "") {
        for (const Rule& rule : rules) {
            Start(rule.controller, host);
            EXPECT_THAT(Discover(),
                        testing::AllOf(HasProperties(rule.published), Lacks(rule.absent)))
                << rule.controller;
        }
    }
};

}  // namespace standin
