/*
 * Rewrites a file through a temporary one beside it. Open must succeed first: it keeps descriptors
 * for the directory and the old file, and the stat snapshot in read_ that the later checks compare
 * against. Replace fills the temporary file and gives it the old mode and owner, then PutInPlace
 * swaps the names. Meanwhile globals tell the signal handler what to remove, so only one rewrite
 * can be pending at a time.
 */
#include "platform/host/file_replace.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/host/data_files.h"
#include "platform/host/write_all.h"

namespace greetpad {
namespace {

std::string Failed(const std::string& what) { return what + ": " + std::strerror(errno); }

// The temporary file, where a signal handler can remove it.
volatile sig_atomic_t pending_directory = -1;
// The longest name fits: 215 characters of base, up to 10 digits of process number, a hyphen and 6
// random digits make 232, plus the terminating null.
char pending_name[256];
constexpr int kRemovingSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous_actions[3];

// The signal is blocked while its handler runs, so the raise takes effect on return, and the
// default action then ends the program by that same signal.
void RemovePendingAndEnd(int signal_number) {
  if (pending_directory >= 0) unlinkat(pending_directory, pending_name, 0);
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

// While a temporary file exists, the signals that end the program remove it first.
class PendingTemporary {
 public:
  PendingTemporary(int directory, const std::string& name) {
    // The name is copied before the directory is set, because the handler takes a directory of 0
    // or more to mean that the name is complete.
    std::memcpy(pending_name, name.c_str(), name.size() + 1);
    pending_directory = directory;
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    for (int signal_number : kRemovingSignals) sigaddset(&action.sa_mask, signal_number);
    action.sa_handler = RemovePendingAndEnd;
    for (int i = 0; i < 3; ++i) sigaction(kRemovingSignals[i], &action, &previous_actions[i]);
  }
  ~PendingTemporary() {
    for (int i = 0; i < 3; ++i) sigaction(kRemovingSignals[i], &previous_actions[i], nullptr);
    pending_directory = -1;
  }
  PendingTemporary(const PendingTemporary&) = delete;
  PendingTemporary& operator=(const PendingTemporary&) = delete;
};

// A name for the temporary file beside the file, made by the directory's
// own exclusive create.
int CreateTemporary(int directory, const std::string& name, std::string& temporary) {
  const std::string base = "." + name.substr(0, 200) + ".greetpad-fix-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = base + std::to_string(getpid()) + "-" + std::to_string(std::rand() % 1000000);
    const int fd = openat(directory, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    // Only a name already taken is worth another attempt; any other error would meet the next name
    // too.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool Exchange(int directory, const std::string& one, const std::string& other) {
  return renameat2(directory, one.c_str(), directory, other.c_str(), RENAME_EXCHANGE) == 0;
}

}  // namespace

FileRewrite::~FileRewrite() {
  if (file_ >= 0) close(file_);
  if (directory_ >= 0) close(directory_);
}

bool FileRewrite::Open(const std::string& path, std::string& reason) {
  struct stat link {};
  if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) through_link_ = true, link_owner_ = link.st_uid;
  directory_ = OpenDirectoryOf(path, true, name_);
  if (directory_ < 0) {
    reason = Failed("cannot open the file's directory");
    return false;
  }
  // O_NONBLOCK keeps the open from waiting on a FIFO without a writer, and O_NOCTTY keeps a
  // terminal from becoming the controlling one; the type check below then refuses both.
  file_ = openat(directory_, name_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (file_ < 0 || fstat(file_, &read_) != 0) {
    reason = Failed("cannot open the file");
    return false;
  }
  if (!S_ISREG(read_.st_mode)) {
    reason = "not a regular file";
    return false;
  }
  if (through_link_) target_ = DirectoryPath(directory_) + "/" + name_;
  return true;
}

bool FileRewrite::ReadAll(const std::function<void(std::string_view)>& take, std::string& reason) {
  std::vector<char> block(256 * 1024);
  for (off_t offset = 0;;) {
    // Reading at an explicit offset leaves the descriptor's own position alone, so a second call
    // starts at the beginning again.
    const ssize_t count = pread(file_, block.data(), block.size(), offset);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      reason = Failed("a read of the file failed");
      return false;
    }
    if (count == 0) return true;
    take(std::string_view(block.data(), static_cast<std::size_t>(count)));
    offset += count;
  }
}

std::string FileRewrite::Refusal(bool forced) const {
  if (read_.st_nlink > 1) {
    return "it has " + std::to_string(read_.st_nlink) +
           " hard links, and a rewrite would split them (the other names would keep the old text)";
  }
  // A link of user 1000 to a file of user 0 is refused, while a link of user 0 may lead to
  // anyone's file. Like the hard link check, this comes before `forced` is looked at.
  if (through_link_ && link_owner_ != 0 && link_owner_ != read_.st_uid) {
    return "it is a symbolic link of user " + std::to_string(link_owner_) + " to " + target_ + ", a file of user " +
           std::to_string(read_.st_uid) + ": a link is followed only to a file its owner owns too";
  }
  if (forced) return "";
  // The mode is tested by itself because root passes the access check even on a file of mode 0444,
  // where 0444 & 0222 is 0.
  if ((read_.st_mode & 0222) == 0 || faccessat(directory_, name_.c_str(), W_OK, AT_EACCESS) != 0) {
    return "it is read-only; --force rewrites it all the same";
  }
  return "";
}

// A save in place shows in the size or time, a save by rename in the inode. A change of mode or
// owner alone does not count.
bool FileRewrite::SameFile(const struct stat& status) const {
  return status.st_dev == read_.st_dev && status.st_ino == read_.st_ino && status.st_size == read_.st_size &&
         status.st_mtim.tv_sec == read_.st_mtim.tv_sec && status.st_mtim.tv_nsec == read_.st_mtim.tv_nsec;
}

// The name leads to nothing any more: the file was deleted.
bool FileRewrite::Gone() const {
  struct stat now {};
  return fstatat(directory_, name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
}

// The path of an open directory, as the system names it.
std::string FileRewrite::DirectoryPath(int directory) {
  const std::string link = "/proc/self/fd/" + std::to_string(directory);
  char path[4096];
  const ssize_t length = readlink(link.c_str(), path, sizeof path);
  return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string("?");
}

// The name still leads to the file that was read, and nothing was written to it since.
bool FileRewrite::StillAsRead() const {
  struct stat now {};
  // Links are not followed, so a symbolic link put in the file's place has its own inode and
  // counts as a change.
  return fstatat(directory_, name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(now);
}

FileRewrite::Outcome FileRewrite::Replace(const Producer& produce, std::string& reason) {
  std::string temporary;
  const int fd = CreateTemporary(directory_, name_, temporary);
  if (fd < 0) {
    reason = Failed("cannot make a temporary file beside it");
    return Outcome::kFailed;
  }
  PendingTemporary pending(directory_, temporary);
  bool written = produce([&](std::string_view bytes) { return WriteAll(fd, bytes); });
  if (!written) reason = Failed("cannot write the new contents");
  // The flush comes before the names are swapped; otherwise a crash could leave the file's name on
  // contents that never reached the disk.
  if (written && fsync(fd) != 0) written = false, reason = Failed("cannot flush the new contents to the disk");
  // The file was created with 0600, so the old permissions are set here: 04755 becomes 0755.
  if (written && fchmod(fd, read_.st_mode & 0777 & ~S_ISUID & ~S_ISGID) != 0) {
    written = false, reason = Failed("cannot keep the file's mode");
  }
  if (written && fchown(fd, read_.st_uid, read_.st_gid) != 0) {
    written = false, reason = Failed("cannot keep the file's owner");
  }
  close(fd);
  const Outcome outcome = written ? PutInPlace(temporary, reason) : Outcome::kFailed;
  if (outcome != Outcome::kRewritten) unlinkat(directory_, temporary.c_str(), 0);
  return outcome;
}

// Exchanges the new file with the old and checks that the old is the file
// that was read; where the file system cannot exchange, renames after the
// same check.
FileRewrite::Outcome FileRewrite::PutInPlace(const std::string& temporary, std::string& reason) {
  if (!StillAsRead()) return Gone() ? Outcome::kDeleted : Outcome::kChanged;
  if (!Exchange(directory_, temporary, name_)) {
    // These three errors mean that the kernel or file system has no exchange, and a plain rename
    // takes over; others, such as a lack of permission, end the rewrite.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
      reason = Failed("cannot put the new file in the old one's place");
      return Outcome::kFailed;
    }
    if (renameat(directory_, temporary.c_str(), directory_, name_.c_str()) != 0) {
      reason = Failed("cannot rename the new file over the old");
      return Outcome::kFailed;
    }
    fsync(directory_);
    return Outcome::kRewritten;
  }
  struct stat put_aside {}, file_now {};
  // After the exchange the temporary name leads to whatever stood in the file's place. If inode 70
  // was read and an editor renamed inode 71 over it just before, 71 turns up here and is no match.
  // The old descriptor still leads to inode 70 and shows whether that was written to meanwhile.
  const bool same = fstatat(directory_, temporary.c_str(), &put_aside, AT_SYMLINK_NOFOLLOW) == 0 &&
                    fstat(file_, &file_now) == 0 && put_aside.st_ino == read_.st_ino && SameFile(file_now);
  if (!same) {
    Exchange(directory_, temporary, name_);  // the administrator's version goes back
    return Outcome::kChanged;
  }
  unlinkat(directory_, temporary.c_str(), 0);
  // Flushing the directory makes the change of names itself last through a crash.
  fsync(directory_);
  return Outcome::kRewritten;
}

}  // namespace greetpad
