// What the host learns about Solvane from the PiPL resource before it loads the module, and
// what Global setup reports again once it has. pipl.cmake builds the resource from this file;
// the string table and the adapter's version and flags are checked against it when they compile,
// so the resource and the code cannot disagree.
//
// pipl.cmake reads the SOLVANE_PIPL_ lines as text: keep each one "#define NAME value" on a
// single line, the value a plain "string" or a decimal or 0x number, and nothing after it.
#pragma once

// Four-character code of the plug-in kind: an effect.
#define SOLVANE_PIPL_KIND "eFKT"
#define SOLVANE_PIPL_NAME "Solvane"
#define SOLVANE_PIPL_CATEGORY "Pelko Plug-ins"
// Exported name of the 64-bit Windows entry function.
#define SOLVANE_PIPL_ENTRY_POINT "entryPointFunc"
// Version of the property list layout: 2.0.
#define SOLVANE_PIPL_LIST_VERSION_MAJOR 2
#define SOLVANE_PIPL_LIST_VERSION_MINOR 0
// Version of the effect interface the plug-in is written against: 13.15.
#define SOLVANE_PIPL_INTERFACE_VERSION_MAJOR 13
#define SOLVANE_PIPL_INTERFACE_VERSION_MINOR 15
// Packed effect version 1.0.0, development stage, build 0: only bit 19 (major version 1). The
// adapter checks it against the project version when it compiles (host/effect_flags.h).
#define SOLVANE_PIPL_VERSION 0x80000
#define SOLVANE_PIPL_INFO_FLAGS 0
#define SOLVANE_PIPL_OUT_FLAGS 0x6000040
#define SOLVANE_PIPL_OUT_FLAGS2 0x1400
#define SOLVANE_PIPL_MATCH_NAME "Pelko Solvane"
#define SOLVANE_PIPL_RESERVED_INFO_FLAGS 0
