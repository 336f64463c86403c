// The checks that hold the declarations of this folder to the host's binary layout.
//
// Every record, function table and constant that crosses the module's boundary is asserted at the
// foot of the header that declares it, one row per fact, in the order of the host's published
// layout for Windows x64: a record's size and alignment, a member's offset and size, a function's
// slot in its table, a constant's value. The same declarations give the same layout on Linux
// x86-64 (no `long`, no bit fields, no packing), so both builds compile the same rows, and a
// member that drifts stops the build of the module and of the embedded host alike.
#pragma once

#include <cstddef>
#include <utility>

// sizeof and alignof of a whole record.
#define SOLVANE_HOST_RECORD(record, size, alignment)                        \
  static_assert(sizeof(record) == (size) && alignof(record) == (alignment), \
                #record " has the host's size and alignment")

// A member's offset and size; member may name a member of a nested record or union ("uu.id").
#define SOLVANE_HOST_MEMBER(record, member, offset, size)                                       \
  static_assert(                                                                                \
      offsetof(record, member) == (offset) && sizeof(std::declval<record&>().member) == (size), \
      #record "." #member " sits at the host's offset with the host's size")

// A function pointer's slot in a table: its offset divided by the size of a pointer (8).
#define SOLVANE_HOST_SLOT(table, function, slot)                                             \
  static_assert(                                                                             \
      offsetof(table, function) == (slot)*8 && sizeof(std::declval<table&>().function) == 8, \
      #table "::" #function " sits in the host's slot")

// A constant's value.
#define SOLVANE_HOST_VALUE(name, value) \
  static_assert((name) == (value), #name " has the host's value")
