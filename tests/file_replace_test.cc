#include "platform/host/file_replace.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/scratch_directory.h"

namespace greetpad {
namespace {

using Directory = testing::Scratch;

FileRewrite::Producer Writing(const std::string& bytes, const std::function<void()>& meanwhile = [] {}) {
  return [=](const std::function<bool(std::string_view)>& write) {
    meanwhile();
    return write(bytes);
  };
}

TEST(FileRewrite, ReplacesTheFileWhole) {
  Directory directory;
  directory.Write("F", "old");
  FileRewrite rewrite;
  std::string reason;
  ASSERT_TRUE(rewrite.Open(directory.path + "/F", reason)) << reason;
  EXPECT_EQ(rewrite.Replace(Writing("new"), reason), FileRewrite::Outcome::kRewritten) << reason;
  EXPECT_EQ(directory.Read("F"), "new");
  EXPECT_EQ(directory.Entries(), 1u);
}

// What an administrator saves while the fix runs stays: whether the editor
// renames a new file over the old or writes the old in place.
TEST(FileRewrite, AFileChangedAfterItWasReadIsLeftAsItWasSaved) {
  const struct {
    const char* name;
    std::function<void(const Directory&)> save;
  } cases[] = {
      {"renamed over", [](const Directory& d) {
         d.Write("saved", "the administrator's");
         std::filesystem::rename(d.path + "/saved", d.path + "/F");
       }},
      {"written in place", [](const Directory& d) { std::ofstream(d.path + "/F", std::ios::app) << " and more"; }},
  };
  for (const auto& c : cases) {
    Directory directory;
    directory.Write("F", "old");
    FileRewrite rewrite;
    std::string reason;
    ASSERT_TRUE(rewrite.Open(directory.path + "/F", reason)) << reason;
    const std::string before = directory.Read("F");
    EXPECT_EQ(rewrite.Replace(Writing("fixed", [&] { c.save(directory); }), reason), FileRewrite::Outcome::kChanged)
        << c.name;
    EXPECT_NE(directory.Read("F"), "fixed") << c.name;
    EXPECT_NE(directory.Read("F"), before) << c.name;
    EXPECT_EQ(directory.Entries(), 1u) << c.name;
  }
}

TEST(FileRewrite, AnEndingSignalRemovesTheTemporaryFile) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    Directory directory;
    directory.Write("F", "old");
    const pid_t child = fork();
    if (child == 0) {
      FileRewrite rewrite;
      std::string reason;
      if (!rewrite.Open(directory.path + "/F", reason)) _exit(3);
      rewrite.Replace(Writing("new", [&] { raise(signal_number); }), reason);
      _exit(4);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << signal_number;
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_EQ(directory.Read("F"), "old");
    EXPECT_EQ(directory.Entries(), 1u) << signal_number;
  }
}

}  // namespace
}  // namespace greetpad
