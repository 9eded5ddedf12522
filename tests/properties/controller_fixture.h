// Runs the controller reader on one simulated controller.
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

    Set Read(u32 expectedStatus = 0, u32 index = 0) {
        const HostSet set({{SSPROP_CONTROLLERNUM_U32, rig.controller(index).id()},
                           {SSPROP_GLOBAL_CONTROLLERNUM_U32, index}});
        EXPECT_EQ(sasmok::GetControllerProps(set), expectedStatus);
        return set.Read();
    }

    void Store(const Set& controller) { rig.Plant(SS_OBJ_CONTROLLER, controller); }

    void Check(const std::vector<Rule>& rules, const std::string& host = "") {
        for (const Rule& rule : rules) {
            Start(rule.controller, host);
            EXPECT_THAT(Read(), testing::AllOf(HasProperties(rule.published), Lacks(rule.absent)))
                << rule.controller;
        }
    }
};

}  // namespace standin
