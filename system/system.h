// What the command and its image files ask of the operating system, one implementation per
// system (system_posix.cpp, system_windows.cpp). Paths are UTF-8 strings throughout; only these
// functions turn them into what the system takes. Failures that raise are SystemErrors
// (system_error.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace solvane::sys {

// The command's arguments after the program name, as UTF-8.
std::vector<std::string> arguments(int argc, char** argv);

// Where the file name of path starts: just past its last folder separator ('/'; on Windows
// also '\' and the ':' of a drive), 0 when it has none.
size_t name_start(const std::string& path);

// std::fopen for a UTF-8 path; nullptr with errno set when it fails.
std::FILE* open_file(const std::string& path, const char* mode);

// The size in bytes of an open file, as the system holds it (not the stream's position); raises
// a SystemError with the reason when the system cannot tell.
std::uint64_t file_size(std::FILE* file);

// Empty when folder names an existing folder, else why it does not.
std::string folder_problem(const std::string& folder);

// Creates a new, empty file in path's folder, named "." + path's file name + a part unique among
// concurrent frames and processes + ".tmp", and returns its path; raises a SystemError with the
// reason when it cannot.
std::string create_temp_file(const std::string& path);

// Moves the file from onto to in one step, replacing any file there: readers see the old file
// or the new one, never a part. Empty on success, else the reason.
std::string replace_file(const std::string& from, const std::string& to);

// Removes a file, ignoring failure (used to clean up).
void remove_file(const std::string& path);

// Calls stop, on a thread of its own, when the process is asked to stop, then ends the process
// as that request would have: on POSIX SIGINT, SIGTERM or SIGHUP (each unless the process was
// started with it ignored, as nohup does), on Windows Ctrl+C, Ctrl+Break or the console
// closing. Call before any other thread starts: on POSIX threads inherit the signal mask that
// keeps those signals for the thread that calls stop.
void on_stop_request(void (*stop)());

// The running executable's own path, links resolved.
std::string executable_path();

// Whether stderr is an interactive terminal able to redraw a line in place.
bool stderr_is_terminal();

// The process's peak resident memory so far, in MB (2^20 bytes).
double peak_resident_mb();

#ifdef _WIN32
// A UTF-8 path as Windows' own UTF-16, for the *W functions of the system and of libtiff.
std::wstring wide(const std::string& utf8);
#endif

}  // namespace solvane::sys
