/*
 * Opens data files for reading, turns system errors into run-time error numbers with plain
 * reasons, and answers questions about paths. Both OpenForReading methods end in OpenPlainFile,
 * which checks the opened descriptor and passes it to a FileSource that owns it from then on. The
 * current-directory variant retries a missing name in another letter case; the path variant walks
 * to the last directory with OpenDirectoryOf and opens the last part relative to it. Nothing is
 * kept between calls, so what matters is which function owns a descriptor and that errno is read
 * before another call can change it.
 */
#include "platform/host/data_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace greetpad {
namespace {

// Returns only string literals, because FileError keeps a string_view that must outlive the call.
std::string_view ReasonOf(int error_number) {
  switch (error_number) {
    case ENOENT: return "no such file";
    case ENOTDIR: return "a part of the path is not a directory";
    case ENAMETOOLONG: return "the name is too long";
    case ELOOP: return "too many symbolic links";
    case EMFILE: case ENFILE: return "too many open files";
    case EACCES: case EPERM: return "permission denied";
    case EISDIR: return "is a directory";
    case EIO: return "a read of the device failed";
    default: return "cannot be opened";
  }
}

// Several causes share one number, and ReasonOf keeps them apart: ENOTDIR and ELOOP both give 3.
// Only ENOENT gives 2, which CurrentDirectoryFiles relies on to decide whether to look for another
// letter case.
int DosErrorOf(int error_number) {
  switch (error_number) {
    case ENOENT: return io_error::kFileNotFound;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return io_error::kPathNotFound;
    case EMFILE: case ENFILE: return io_error::kTooManyOpenFiles;
    case EACCES: case EPERM: case EISDIR: case EROFS: return io_error::kAccessDenied;
    case ENXIO: case ENODEV: case ENOMEDIUM: return io_error::kDriveNotReady;
    case EIO: return io_error::kReadFault;
    default: return io_error::kHardwareFailure;
  }
}

// Reads a regular file, and no more of it than a data file can hold: a file
// that grows while it is read is cut off with the same error as one that was
// too large at the open.
class FileSource : public ByteSource {
 public:
  // Takes over the descriptor. Identity and access are fixed here from the status at the open, so
  // later changes to the file do not show in them. The mask 07777 drops the file type: 0100644
  // becomes 0644. A time of 5 s and 7 ns becomes 5000000007.
  FileSource(int fd, const struct stat& status)
      : fd_(fd),
        identity_{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
                  static_cast<std::int64_t>(status.st_size),
                  static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec},
        access_{static_cast<std::uint32_t>(status.st_uid), static_cast<std::uint32_t>(status.st_mode & 07777)} {}
  ~FileSource() override { close(fd_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  long Read(char* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t count = read(fd_, buffer, size);
      // A signal arrived before any byte was read, so the read is repeated; passed to DosErrorOf,
      // EINTR would end the file with error 162.
      if (count < 0 && errno == EINTR) continue;
      if (count < 0) return -DosErrorOf(errno);
      read_ += count;
      // Counts the total over all reads. Exactly 1 GiB still passes; the block that goes beyond it
      // is not reported to the caller.
      if (read_ > kLargestDataFile) return -io_error::kFileTooLarge;
      return static_cast<long>(count);
    }
  }
  FileIdentity Identity() const override { return identity_; }
  FileAccess Access() const override { return access_; }

 private:
  int fd_;
  FileIdentity identity_;
  FileAccess access_;
  long long read_ = 0;
};

// A name in the current directory that differs from `name` only in letter
// case, for files written on systems that ignore case. Where there are
// several, the first in byte order, so the choice does not hang on the
// order in which the directory lists them.
std::string NameIgnoringCase(std::string_view name, const std::string& in = ".") {
  // Stays empty both when nothing matches and when the directory cannot be listed.
  std::string found;
  DIR* directory = opendir(in.c_str());
  if (directory == nullptr) return found;
  const std::string wanted(name);
  while (const dirent* entry = readdir(directory)) {
    if (strcasecmp(entry->d_name, wanted.c_str()) != 0) continue;
    // With DATA.TXT and data.txt both present, DATA.TXT is kept, since 'D' (68) sorts before 'd'
    // (100).
    if (found.empty() || found.compare(entry->d_name) > 0) found = entry->d_name;
  }
  closedir(directory);
  return found;
}

// Only a regular file is a data file. The open does not wait (a FIFO
// without a writer would hold it for ever) and fstat refuses a FIFO, a socket
// or a device (/dev/zero never ends) before a byte is read.
FileError RefusalOf(const struct stat& status) {
  // Tested before the general check only for the more exact reason; both give error 5.
  if (S_ISDIR(status.st_mode)) return {io_error::kAccessDenied, "is a directory"};
  if (!S_ISREG(status.st_mode)) return {io_error::kAccessDenied, "not a regular file"};
  if (status.st_size > kLargestDataFile) return {io_error::kFileTooLarge, "larger than 1 GiB, which the programs refuse"};
  return {};
}

FileError SystemError(int error_number) { return {DosErrorOf(error_number), ReasonOf(error_number)}; }

std::unique_ptr<ByteSource> OpenPlainFile(const std::string& name, FileError& error, int directory = AT_FDCWD) {
  // Without O_NOCTTY, opening a terminal by this name could make it the controlling terminal
  // before the type check refuses it.
  const int fd = openat(directory, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    error = SystemError(errno);
    return nullptr;
  }
  struct stat status {};
  // The check is made on the descriptor, not the name, so it concerns the very file that will be
  // read. Success also clears an error left by an earlier attempt.
  error = fstat(fd, &status) == 0 ? RefusalOf(status) : SystemError(errno);
  if (error.number != 0) {
    close(fd);
    return nullptr;
  }
  return std::make_unique<FileSource>(fd, status);
}

}  // namespace

std::unique_ptr<ByteSource> CurrentDirectoryFiles::OpenForReading(std::string_view name, FileError& error) {
  std::unique_ptr<ByteSource> source = OpenPlainFile(std::string(name), error);
  // Only a missing file leads to a second try: an exact name that exists but is refused keeps its
  // own error. If the second open fails, its error replaces the first.
  if (!source && error.number == io_error::kFileNotFound) {
    const std::string other = NameIgnoringCase(name);
    if (!other.empty()) source = OpenPlainFile(other, error);
  }
  return source;
}

std::uint32_t CurrentDirectoryFiles::User() { return RunningUser(); }
std::uint32_t PathFiles::User() { return RunningUser(); }

// The real user ID, which in a set-user-ID program is the user who started it, not the file's
// owner.
std::uint32_t RunningUser() { return static_cast<std::uint32_t>(getuid()); }

namespace {

std::string OwnerName(uid_t owner) {
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[4096];
  // An unknown user is a return of 0 with a null result, so both are tested. The name points into
  // the local buffer and is copied into the string before that goes away.
  return getpwuid_r(owner, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr ? found->pw_name : "";
}

// The parts of an absolute path, "." and ".." taken as written.
std::vector<std::string> PartsOf(std::string_view path) {
  std::vector<std::string> parts;
  for (std::size_t at = 0; at < path.size();) {
    // The last part has no slash after it, so its end is the size of the path, and the next start
    // lies past the end and stops the loop. "/a//b/../c" gives a, c; a ".." at the root is
    // dropped.
    const std::size_t end = std::min(path.find('/', at), path.size());
    const std::string_view part = path.substr(at, end - at);
    at = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.emplace_back(part);
  }
  return parts;
}

}  // namespace

std::vector<PathAccess> AccessAlong(std::string_view path) {
  std::string whole(path);
  // A relative path, the empty one included, is put behind the current directory.
  if (whole.empty() || whole.front() != '/') {
    char here[4096];
    whole = std::string(getcwd(here, sizeof here) ? here : "") + "/" + whole;
  }
  std::vector<PathAccess> along;
  std::vector<std::string> paths{"/"};
  // The root already ends in a slash, so the first name is joined to an empty string: "/etc/motd"
  // gives "/", "/etc", "/etc/motd", not "//etc".
  for (const std::string& name : PartsOf(whole)) paths.push_back((paths.size() == 1 ? "" : paths.back()) + "/" + name);
  for (const std::string& part : paths) {
    struct stat status {};
    if (stat(part.c_str(), &status) != 0) continue;
    along.push_back({part, S_ISDIR(status.st_mode),
                     {static_cast<std::uint32_t>(status.st_uid), static_cast<std::uint32_t>(status.st_mode & 07777)},
                     OwnerName(status.st_uid)});
  }
  return along;
}

std::unique_ptr<ByteSource> PathFiles::OpenForReading(std::string_view path, FileError& error) {
  std::string name;
  // Links at the last part need no following here, since the open in OpenPlainFile follows them
  // itself.
  const int directory = OpenDirectoryOf(path, false, name);
  if (directory < 0) {
    error = SystemError(errno);
    return nullptr;
  }
  std::unique_ptr<ByteSource> source = OpenPlainFile(name, error, directory);
  // The directory must stay open until the name has been opened relative to it.
  close(directory);
  return source;
}

namespace {

int OpenDirectoryAt(int from, const std::string& name) {
  return openat(from, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Walks `path` from `directory` (which it takes over) through every part
// but the last, which it leaves in `name`.
int WalkToLastPart(int directory, std::string_view path, std::string& name) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  // Each step opens one part relative to the last, so the length limit applies to a part and not
  // to the whole path. A ".." is opened like any other name and leads to the real parent, even
  // behind a link, unlike in PartsOf.
  for (std::size_t slash; (slash = path.find('/')) != std::string_view::npos;) {
    const std::string part(path.substr(0, slash));
    path.remove_prefix(slash + 1);
    if (part.empty() || part == ".") continue;
    const int next = OpenDirectoryAt(directory, part);
    close(directory);
    if (next < 0) return -1;
    directory = next;
  }
  // For "/" or an empty path no part is left, and "." names the directory itself.
  name = path.empty() ? "." : std::string(path);
  return directory;
}

int Start(std::string_view path) { return OpenDirectoryAt(AT_FDCWD, !path.empty() && path[0] == '/' ? "/" : "."); }

}  // namespace

std::vector<std::string> NamesIgnoringCase(const std::string& directory, std::string_view name) {
  std::vector<std::string> names;
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return names;
  const std::string wanted(name);
  while (const dirent* entry = readdir(listing)) {
    if (strcasecmp(entry->d_name, wanted.c_str()) == 0) names.emplace_back(entry->d_name);
  }
  closedir(listing);
  // The directory lists its entries in no fixed order; sorting makes the result repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

std::string DataFileIn(const std::string& directory, std::string_view name) {
  const std::string exact = directory + "/" + std::string(name);
  // Tests existence only, so an exact name that cannot be read still wins over one in another
  // letter case.
  if (access(exact.c_str(), F_OK) == 0) return exact;
  const std::string other = NameIgnoringCase(name, directory);
  return other.empty() ? "" : directory + "/" + other;
}

bool IsDirectory(std::string_view path) {
  struct stat status {};
  return stat(std::string(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool IsRegularFile(std::string_view path) {
  struct stat status {};
  return stat(std::string(path).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool PathExists(std::string_view path) {
  struct stat status {};
  return lstat(std::string(path).c_str(), &status) == 0;
}

// The caller owns the returned descriptor and must close it. A last part that does not exist is no
// failure here: the loop stops and the name is returned as it stands.
int OpenDirectoryOf(std::string_view path, bool follow_link, std::string& name) {
  int directory = Start(path);
  if (directory >= 0) directory = WalkToLastPart(directory, path, name);
  // The count ends a ring of links; after 40 the name reached so far is returned.
  for (int links = 0; follow_link && directory >= 0 && links < 40; ++links) {
    struct stat status {};
    if (fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(status.st_mode)) break;
    std::string target(static_cast<std::size_t>(status.st_size) + 1, '\0');
    const ssize_t length = readlinkat(directory, name.c_str(), target.data(), target.size());
    if (length < 0) break;
    // readlinkat writes no terminating zero, so its return value alone sets the length.
    target.resize(static_cast<std::size_t>(length));
    // An absolute target starts again from the root. A relative one goes on from the directory the
    // link stands in: for a/l leading to "../b/f", the walk goes from a through ".." and b and
    // leaves "f".
    if (!target.empty() && target[0] == '/') {
      close(directory);
      directory = Start(target);
    }
    if (directory >= 0) directory = WalkToLastPart(directory, target, name);
  }
  return directory;
}

}  // namespace greetpad
