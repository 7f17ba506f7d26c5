// Rewriting a data file safely. The new bytes go to a temporary file in the
// same directory, are flushed to the disk, take the old file's mode (less
// set-user-ID and set-group-ID) and owner, and take its place by one rename,
// so the file is at every moment either wholly the old or wholly the new. A
// symbolic link stays a link: the file it leads to is rewritten.
//
// Nothing an administrator saved meanwhile is lost: the rewrite goes ahead
// only while the file is still the one that was read, and the file that the
// rename put aside is checked to be that one, else put back. A file with
// other hard links, or one its user may not write, is refused unless forced.
// The temporary file is removed when SIGINT, SIGTERM or SIGHUP ends the
// program. Paths of any length work: the directory is opened once and every
// step is taken relative to it.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>
#include <string_view>

namespace greetpad {

class FileRewrite {
 public:
  enum class Outcome { kRewritten, kChanged, kDeleted, kFailed };
  // Hands the new contents to `write` a piece at a time; false stops it.
  using Producer = std::function<bool(const std::function<bool(std::string_view)>& write)>;

  FileRewrite() = default;
  ~FileRewrite();
  FileRewrite(const FileRewrite&) = delete;
  FileRewrite& operator=(const FileRewrite&) = delete;

  // Opens the file for reading; false with the reason.
  bool Open(const std::string& path, std::string& reason);
  // Reads the file from its beginning, a block at a time; false with the
  // reason when a read fails.
  bool ReadAll(const std::function<void(std::string_view)>& take, std::string& reason);

  // Why the file must not be rewritten, in plain words; empty when it may.
  // A symbolic link is followed only to a file that the link's owner owns
  // too, or where root owns the link: --force does not change that.
  std::string Refusal(bool forced) const;
  // The file rewritten where the path given is a link to it; empty otherwise.
  const std::string& LinkTarget() const { return target_; }
  // The mode bits that the rewritten file will not have.
  bool DropsSpecialBits() const { return (read_.st_mode & (S_ISUID | S_ISGID)) != 0; }

  // Writes what `produce` hands over in the file's place. kChanged, with the
  // other version left in place, when the file changed after it was read.
  Outcome Replace(const Producer& produce, std::string& reason);

 private:
  bool StillAsRead() const;
  bool Gone() const;
  static std::string DirectoryPath(int directory);
  bool SameFile(const struct stat& status) const;
  Outcome PutInPlace(const std::string& temporary, std::string& reason);

  int directory_ = -1, file_ = -1;
  std::string name_;
  struct stat read_ {};
  bool through_link_ = false;
  uid_t link_owner_ = 0;
  std::string target_;
};

}  // namespace greetpad
