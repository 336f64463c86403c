#include "record_guard.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace solvane {
namespace minihost {
namespace {

struct Span {
  std::size_t offset;
  std::size_t size;
};

#define SOLVANE_MEMBER_SPAN(record, member)                          \
  Span {                                                             \
    offsetof(record, member), sizeof(std::declval<record&>().member) \
  }

// The members a module may read from in_data: the three callbacks of inter, not the whole table.
constexpr Span kInDataMembers[] = {
    SOLVANE_MEMBER_SPAN(PF_InData, inter.checkout_param),
    SOLVANE_MEMBER_SPAN(PF_InData, inter.checkin_param),
    SOLVANE_MEMBER_SPAN(PF_InData, inter.add_param),
    SOLVANE_MEMBER_SPAN(PF_InData, utils),
    SOLVANE_MEMBER_SPAN(PF_InData, effect_ref),
    SOLVANE_MEMBER_SPAN(PF_InData, current_time),
    SOLVANE_MEMBER_SPAN(PF_InData, time_step),
    SOLVANE_MEMBER_SPAN(PF_InData, time_scale),
    SOLVANE_MEMBER_SPAN(PF_InData, width),
    SOLVANE_MEMBER_SPAN(PF_InData, height),
    SOLVANE_MEMBER_SPAN(PF_InData, downsample_x),
    SOLVANE_MEMBER_SPAN(PF_InData, downsample_y),
    SOLVANE_MEMBER_SPAN(PF_InData, pica_basicP),
};

// The members a module may write into out_data.
constexpr Span kOutDataMembers[] = {
    SOLVANE_MEMBER_SPAN(PF_OutData, my_version), SOLVANE_MEMBER_SPAN(PF_OutData, num_params),
    SOLVANE_MEMBER_SPAN(PF_OutData, out_flags),  SOLVANE_MEMBER_SPAN(PF_OutData, return_msg),
    SOLVANE_MEMBER_SPAN(PF_OutData, out_flags2),
};

#undef SOLVANE_MEMBER_SPAN

// Never 0 or 0xFF, and different from its neighbours, so that a stray zero, a stray all-ones
// and a copy shifted by a byte all show.
std::uint8_t pattern_at(std::size_t offset) {
  return static_cast<std::uint8_t>(0xE0 | offset % 31);
}

// Which bytes of a record its members cover, worked out as the host compiles: every call
// fills, checks and restores the other bytes, and searching the member list for each byte
// took a third of the entry fuzzer's time.
template <typename Record>
using MemberBytes = std::array<bool, sizeof(Record)>;

template <typename Record, std::size_t N>
constexpr MemberBytes<Record> member_bytes(const Span (&members)[N]) {
  MemberBytes<Record> covered{};
  for (const Span& member : members) {
    for (std::size_t i = 0; i < member.size; ++i) covered[member.offset + i] = true;
  }
  return covered;
}

constexpr auto kInDataMemberBytes = member_bytes<PF_InData>(kInDataMembers);
constexpr auto kOutDataMemberBytes = member_bytes<PF_OutData>(kOutDataMembers);

template <typename Record>
void fill(Record& record, const MemberBytes<Record>& members) {
  auto* bytes = reinterpret_cast<std::uint8_t*>(&record);
  for (std::size_t offset = 0; offset < sizeof(Record); ++offset) {
    if (!members[offset]) bytes[offset] = pattern_at(offset);
  }
}

template <typename Record>
void restore(Record& record, const Record& saved, const MemberBytes<Record>& members) {
  auto* bytes = reinterpret_cast<std::uint8_t*>(&record);
  const auto* saved_bytes = reinterpret_cast<const std::uint8_t*>(&saved);
  for (std::size_t offset = 0; offset < sizeof(Record); ++offset) {
    if (!members[offset]) bytes[offset] = saved_bytes[offset];
  }
}

// "bytes 52-55 of PF_OutData": each run of changed bytes, in order.
template <typename Record>
std::string damage(const Record& record, const MemberBytes<Record>& members, const char* name) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
  std::string runs;
  std::size_t offset = 0;
  while (offset < sizeof(Record)) {
    if (members[offset] || bytes[offset] == pattern_at(offset)) {
      ++offset;
      continue;
    }
    const std::size_t first = offset;
    while (offset < sizeof(Record) && !members[offset] && bytes[offset] != pattern_at(offset)) {
      ++offset;
    }
    runs += (runs.empty() ? "" : ", ") + std::to_string(first);
    if (offset - first > 1) runs += "-" + std::to_string(offset - 1);
  }
  if (runs.empty()) return "";
  return std::string("the module wrote outside its members of ") + name + ": bytes " + runs;
}

}  // namespace

void fill_guard(PF_InData& in_data) {
  fill(in_data, kInDataMemberBytes);
}

void fill_guard(PF_OutData& out_data) {
  fill(out_data, kOutDataMemberBytes);
}

std::string guard_damage(const PF_InData& in_data) {
  return damage(in_data, kInDataMemberBytes, "PF_InData");
}

std::string guard_damage(const PF_OutData& out_data) {
  return damage(out_data, kOutDataMemberBytes, "PF_OutData");
}

void restore_guard(PF_OutData& out_data, const PF_OutData& saved) {
  restore(out_data, saved, kOutDataMemberBytes);
}

}  // namespace minihost
}  // namespace solvane
