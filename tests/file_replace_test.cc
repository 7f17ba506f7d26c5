/*
 * Rewrites real files in a fresh scratch directory for each case and checks what is left on disk.
 * A test opens a file and hands Replace a producer that yields the new bytes; the producer is also
 * the hook by which a save, a deletion or a signal falls in the middle of the rewrite. Counting
 * the directory's entries afterwards shows a temporary file left behind.
 */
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

// `meanwhile` runs before the new bytes are handed over, so its event falls after Open and inside
// Replace. The capture is by copy because the arguments, often temporaries, may be gone when the
// producer is called.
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
  // F alone: no temporary file stays beside it.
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
         // The rename puts another file under the same name and takes "saved" away again, so the
         // directory still ends with one entry.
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
    // Different from "fixed" means the rewrite did not win; different from `before` means the save
    // really took place. Together they hold for both cases without naming either content.
    EXPECT_NE(directory.Read("F"), "fixed") << c.name;
    EXPECT_NE(directory.Read("F"), before) << c.name;
    EXPECT_EQ(directory.Entries(), 1u) << c.name;
  }
}

// A file deleted while it is fixed is told as deleted, and nothing is made
// in its place.
TEST(FileRewrite, AFileDeletedMeanwhileIsNotRecreated) {
  Directory directory;
  directory.Write("F", "old");
  FileRewrite rewrite;
  std::string reason;
  ASSERT_TRUE(rewrite.Open(directory.path + "/F", reason)) << reason;
  const std::string path = directory.path + "/F";
  EXPECT_EQ(rewrite.Replace(Writing("new", [&] { unlink(path.c_str()); }), reason), FileRewrite::Outcome::kDeleted);
  EXPECT_EQ(directory.Entries(), 0u);
}

// A link is followed only to a file its owner owns too (or a link of
// root's); the file rewritten is named.
TEST(FileRewrite, ALinkIsFollowedOnlyToAFileItsOwnerOwns) {
  // Only root may give the link to another user with lchown below.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the link another owner";
  Directory directory;
  directory.Write("target", "old");
  const std::string link = directory.path + "/LINK", target = directory.path + "/target";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  {
    FileRewrite rewrite;
    std::string reason;
    ASSERT_TRUE(rewrite.Open(link, reason)) << reason;
    EXPECT_EQ(rewrite.Refusal(false), "");
    // The scratch directory's own path may run through links, so the expected name is made
    // canonical too.
    EXPECT_EQ(rewrite.LinkTarget(), std::filesystem::canonical(target).string());
  }
  // lchown changes the link itself, where chown would follow it and change the target. From here
  // the link's owner and the target's differ.
  ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0);
  // Open still succeeds on such a link; it is Refusal that reports it, and forcing does not lift
  // it.
  for (const bool forced : {false, true}) {
    FileRewrite rewrite;
    std::string reason;
    ASSERT_TRUE(rewrite.Open(link, reason)) << reason;
    EXPECT_NE(rewrite.Refusal(forced).find("a link is followed only to a file its owner owns too"), std::string::npos);
  }
  EXPECT_EQ(directory.Read("target"), "old");
}

TEST(FileRewrite, AnEndingSignalRemovesTheTemporaryFile) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    Directory directory;
    directory.Write("F", "old");
    // The signal has to end a whole process, so each rewrite runs in a child and the parent looks
    // at the directory afterwards.
    const pid_t child = fork();
    if (child == 0) {
      FileRewrite rewrite;
      std::string reason;
      // Both exits are ordinary ones, so either makes WIFSIGNALED fail below: 3 if Open failed, 4
      // if the child outlived the signal. _exit also skips the destructors of objects copied from
      // the parent.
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
