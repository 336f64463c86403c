// Files written whole or not at all: a write replaces the file in one step, and a failed one
// leaves the folder as it was, with a message that names the file.
#include "atomic_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "scratch_dir.h"
#include "system_error.h"

namespace solvane::sys {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public testing::ScratchDirTest {};

// How the child ended; a child still running after 30 s is killed, and its status says so.
int end_status(pid_t child) {
  int status = 0;
  for (int waited_ms = 0; waited_ms < 30000; waited_ms += 10) {
    if (::waitpid(child, &status, WNOHANG) == child) return status;
    ::usleep(10000);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  return status;
}

TEST_F(AtomicFileTest, WriteReplacesWholeOrNotAtAll) {
  const std::string target = path("out.bin");
  const auto bytes = [](const std::string& text) {
    return [text](const std::string& temp) { std::ofstream(temp, std::ios::binary) << text; };
  };
  write_file_atomically(target, bytes("\1\2\3"));
  write_file_atomically(target, bytes("\4\5"));
  std::ifstream in(target, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string("\4\5"));
  EXPECT_EQ(entries(), std::vector<std::string>{"out.bin"});
  // A folder in the way of the rename: the temporary file goes, the folder stays.
  fs::create_directory(path("taken.png"));
  fs::create_directory(path("taken.png/inside"));
  EXPECT_THROW(write_file_atomically(path("taken.png"), bytes("\1")), SystemError);
  EXPECT_EQ(entries().size(), 2u);
  EXPECT_THROW(write_file_atomically(path("no/such/dir.png"), bytes("\1")), SystemError);
  // A writer that fails: its message names the output, and its half-written file goes.
  try {
    write_file_atomically(path("half.png"), [](const std::string& temp) {
      std::ofstream(temp) << "partial";
      throw std::runtime_error("the disk is full");
    });
    ADD_FAILURE() << "a failed write was reported as done";
  } catch (const SystemError& e) {
    EXPECT_EQ(std::string(e.what()), "cannot write '" + path("half.png") + "': the disk is full");
  }
  EXPECT_EQ(entries().size(), 2u);
  EXPECT_THROW(check_output_folder(path("no/such/dir.png")), SystemError);
  EXPECT_NO_THROW(check_output_folder(path("fine.png")));
}

// A stop request in the middle of a write: the process ends by the signal sent, and the write's
// temporary file goes first. A signal the process was started with ignored (as nohup ignores
// SIGHUP) stays ignored: the signal after it ends the process.
TEST_F(AtomicFileTest, StopRequestRemovesUnfinishedFiles) {
  struct Case {
    int ignored;  // 0: none; else ignored from the start and sent first
    int sent;
  };
  for (const Case& test :
       {Case{0, SIGTERM}, Case{0, SIGINT}, Case{0, SIGHUP}, Case{SIGHUP, SIGTERM}}) {
    SCOPED_TRACE(::testing::Message() << "ignored " << test.ignored << ", sent " << test.sent);
    int writing[2];
    ASSERT_EQ(::pipe(writing), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (test.ignored != 0) std::signal(test.ignored, SIG_IGN);
      remove_unfinished_files_when_stopped();
      write_file_atomically(path("frame.png"), [&](const std::string& temp) {
        std::ofstream(temp) << "half";
        if (::write(writing[1], "w", 1) != 1) ::_exit(3);
        ::pause();  // the writer never finishes: only the request ends the process
      });
      ::_exit(0);
    }
    ::close(writing[1]);  // so that a child that ends early ends the read
    char byte = 0;
    EXPECT_EQ(::read(writing[0], &byte, 1), 1) << "the child ended before it began to write";
    ::close(writing[0]);
    EXPECT_EQ(entries().size(), 1u) << "no temporary file while the child writes";
    if (test.ignored != 0) ::kill(child, test.ignored);
    ::kill(child, test.sent);
    const int status = end_status(child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == test.sent) << "status " << status;
    EXPECT_EQ(entries(), std::vector<std::string>{});
    for (const std::string& name : entries()) fs::remove(path(name));
  }
}

}  // namespace
}  // namespace solvane::sys
