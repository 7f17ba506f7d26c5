// platform/: the machine interface and the value types every layer above shares.
//
// The one interface between the program and the world outside it.
//
// Everything that is not the cell screen goes through here: showing the
// screen, pauses, the keyboard and the break key, the clock and the date,
// the speaker, the standard-output line and the data files. The terminal
// implements it for real; the in-memory machine implements it for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/cell_screen.h"

namespace greetpad {

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

struct CalendarDate {
  int year = 2000;
  int month = 1;
  int day = 1;
};

struct CursorState {
  int column = 1;  // absolute screen position
  int row = 1;
  bool visible = true;
};

// What tells one state of a file from another, taken at the open: a file
// replaced, truncated or written since has another identity.
struct FileIdentity {
  std::uint64_t device = 0, inode = 0;
  std::int64_t size = -1, modified_nanoseconds = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// A file opened for reading. Read returns the number of bytes read, 0 at the
// physical end, or minus an error number when the read fails.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual long Read(char* buffer, std::size_t size) = 0;
  virtual FileIdentity Identity() const = 0;
};

// Error numbers of the file operations, in the numbering of the PC's run time.
namespace io_error {
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;  // also a directory, FIFO, socket or device in the file's place
constexpr int kFileTooLarge = 8;  // the run time's "not enough memory": larger than kLargestDataFile
constexpr int kDriveNotReady = 152;
constexpr int kReadFault = 161;
constexpr int kHardwareFailure = 162;
}  // namespace io_error

// No data file comes near this size; a larger one would hold a login while
// it is read, so it is refused unread.
constexpr long long kLargestDataFile = 1LL << 30;

class Machine {
 public:
  virtual ~Machine() = default;

  // Shows the cell screen and the cursor as they are now.
  virtual void Present(const CellScreen& screen, const CursorState& cursor) = 0;
  virtual void Pause(int milliseconds) = 0;

  // True when a key waits to be read. The break key is not a key: it only
  // sets the break flag.
  virtual bool KeyWaiting() = 0;
  virtual char TakeKey() = 0;
  virtual bool BreakFlag() = 0;
  virtual void EmptyKeyboard() = 0;

  virtual TimeOfDay Clock() = 0;
  virtual CalendarDate Today() = 0;

  // A tone of the given frequency until the next call; 0 is silence.
  virtual void Sound(int hertz) = 0;

  // The run-time error line, on standard output where the cursor stands.
  virtual void WriteStandardOutput(std::string_view line) = 0;
  // A message for the user on standard output, under the banner; what is
  // written next follows it.
  virtual void WriteMessage(std::string_view message) = 0;

  // A monochrome display: window calls take their monochrome attribute.
  virtual bool Monochrome() = 0;

  // Opens a data file by name in the current directory. On failure returns
  // null and sets `error` to its error number.
  virtual std::unique_ptr<ByteSource> OpenForReading(std::string_view name, int& error) = 0;
  // Why the last open failed in plain words ("no such file", "is a
  // directory", ...); empty where the machine can tell only the number.
  virtual std::string_view OpenFailureReason() const { return {}; }
};

}  // namespace greetpad
