// The embedded host's guard over the bytes of in_data and out_data that belong to the host: a
// module linked into the test writes where a faulty module would, and the command's report
// names the bytes; a module that keeps to its members leaves the report clean, and the caller
// gets its out_data back with only those members changed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "minihost.h"

namespace solvane {
namespace test {
namespace {

using minihost::CallReport;
using minihost::Host;

// What the test module does to the records of the command it gets.
using Scribble = void (*)(PF_InData*, PF_OutData*);
Scribble g_scribble = nullptr;

PF_Err scribbling_entry(PF_Cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef**,
                        PF_LayerDef*, void*) {
  g_scribble(in_data, out_data);
  return PF_Err_NONE;
}

char* byte_of(void* record, std::size_t offset) {
  return static_cast<char*>(record) + offset;
}

void own_members(PF_InData*, PF_OutData* out) {
  out->my_version = 0x12345678;
  out->num_params = 13;
  out->out_flags = -1;
  out->out_flags2 = -1;
  std::memset(out->return_msg, 'x', sizeof out->return_msg);
}

struct GuardCase {
  const char* name;
  Scribble scribble;
  const char* damage;  // what the report names; null: nothing
};

void PrintTo(const GuardCase& c, std::ostream* os) {
  *os << c.name;
}

class RecordGuardTest : public ::testing::TestWithParam<GuardCase> {};

TEST_P(RecordGuardTest, ReportsWritesOutsideTheModulesMembers) {
  const GuardCase& c = GetParam();
  g_scribble = c.scribble;
  Host host(minihost::Module::from_entry(scribbling_entry, "scribbling"));
  PF_OutData out = {};
  CallReport report;

  ASSERT_EQ(host.send(PF_Cmd_GLOBAL_SETUP, &out, nullptr, nullptr, nullptr, {}, &report),
            PF_Err_NONE);

  if (c.damage) {
    EXPECT_NE(report.balance.describe().find(c.damage), std::string::npos)
        << report.balance.describe();
    EXPECT_FALSE(host.balance().balanced());
  } else {
    EXPECT_TRUE(report.balance.balanced()) << report.balance.describe();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordGuardTest,
    ::testing::Values(
        GuardCase{"OwnMembersOnly", own_members, nullptr},
        GuardCase{"OneBytePastNumParams",
                  [](PF_InData*, PF_OutData* out) { *byte_of(&out->num_params, 4) = 1; },
                  "of PF_OutData: bytes 52\n"},
        GuardCase{"MessageRunsPastItsField",
                  [](PF_InData*, PF_OutData* out) {
                    const std::string text(299, 'm');
                    std::memcpy(out->return_msg, text.c_str(), text.size() + 1);
                  },
                  "of PF_OutData: bytes 356-399\n"},
        GuardCase{"ClearsTheWholeOutData",
                  [](PF_InData*, PF_OutData* out) { std::memset(out, 0, sizeof *out); },
                  "of PF_OutData: bytes 4-47, 52-95, 356-399, 404-407\n"},
        GuardCase{"WritesAHostMemberOfInData",
                  [](PF_InData* in, PF_OutData*) { std::memset(byte_of(in, 192), 0, 4); },
                  "of PF_InData: bytes 192-195\n"},
        GuardCase{"ClearsACallbackSlotItDoesNotUse",
                  [](PF_InData* in, PF_OutData*) { std::memset(byte_of(in, 24), 0, 8); },
                  "of PF_InData: bytes 24-31\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordGuard, GivesTheCallerItsOutDataBackWithTheModulesMembersChanged) {
  g_scribble = own_members;
  Host host(minihost::Module::from_entry(scribbling_entry, "scribbling"));
  PF_OutData out;
  std::memset(&out, 0x77, sizeof out);

  ASSERT_EQ(host.send(PF_Cmd_GLOBAL_SETUP, &out, nullptr, nullptr, nullptr), PF_Err_NONE);

  PF_OutData expected;
  std::memset(&expected, 0x77, sizeof expected);
  own_members(nullptr, &expected);
  EXPECT_EQ(std::memcmp(&out, &expected, sizeof out), 0);
  EXPECT_TRUE(host.balance().balanced()) << host.balance().describe();
}

}  // namespace
}  // namespace test
}  // namespace solvane
