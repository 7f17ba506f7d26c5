#include "platform/host/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace greetpad {
namespace {

std::string Failed(const std::string& what) { return what + ": " + std::strerror(errno); }

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The new contents in the temporary file, as the old file was: false with
// the reason.
bool FillLikeOriginal(int fd, std::string_view bytes, const struct stat& original, std::string& reason) {
  if (!WriteAll(fd, bytes) || fsync(fd) != 0) {
    reason = Failed("cannot write the new contents");
    return false;
  }
  if (fchmod(fd, original.st_mode & 07777) != 0) {
    reason = Failed("cannot keep the file's mode");
    return false;
  }
  if (fchown(fd, original.st_uid, original.st_gid) != 0) {
    reason = Failed("cannot keep the file's owner");
    return false;
  }
  return true;
}

void SyncDirectory(const std::string& directory) {
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // the rename stands; only its flush to the disk is left to the system
  fsync(fd);
  close(fd);
}

}  // namespace

bool ReplaceFileContents(const std::string& path, std::string_view bytes, std::string& reason) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) {
    reason = Failed("cannot find the file");
    return false;
  }
  const std::string target = resolved;
  struct stat original {};
  if (stat(target.c_str(), &original) != 0) {
    reason = Failed("cannot read the file's mode");
    return false;
  }
  const std::size_t slash = target.find_last_of('/');
  const std::string directory = slash == 0 ? "/" : target.substr(0, slash);
  std::string temporary = directory + "/." + target.substr(slash + 1) + ".greetpad-fix-XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) {
    reason = Failed("cannot make a temporary file in " + directory);
    return false;
  }
  const bool filled = FillLikeOriginal(fd, bytes, original, reason);
  close(fd);
  if (filled && rename(temporary.c_str(), target.c_str()) == 0) {
    SyncDirectory(directory);
    return true;
  }
  if (filled) reason = Failed("cannot rename the new file over the old");
  unlink(temporary.c_str());
  return false;
}

}  // namespace greetpad
