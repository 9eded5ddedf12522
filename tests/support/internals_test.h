// The fixture for tests that call the plug-in's own functions.
#pragma once

#include "sasmok/core/sasmain.h"
#include "tests/support/plugin_test.h"

namespace standin {

// The rig drives the copy of the plug-in that is linked into the test program, so after Initialize
// or Boot the test sees sasmok::cache. A HostSet passes wherever a function takes an SDOConfig*.
class InternalsTest : public PluginTest {
  protected:
    InternalsTest() : PluginTest(libqmb_sm_sasmok_entry) {}
};

}  // namespace standin
