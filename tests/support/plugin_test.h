// The fixture of the plug-in tests: a fresh embedded host over the built module per test, and
// after every test nothing left behind (no live or locked handle, no suite or checkout held, no
// effect handle, no misuse of a callback).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "minihost.h"

namespace solvane {
namespace test {

// The module built by the Solvane target, loaded once for the whole run.
std::shared_ptr<minihost::Module> plugin_module();

class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Global setup and params setup, both required to succeed.
  void set_up_effect();

  minihost::Host& host() { return *host_; }

 private:
  std::unique_ptr<minihost::Host> host_;
};

}  // namespace test
}  // namespace solvane
