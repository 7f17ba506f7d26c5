// platform/: the machine interface and the value types every layer above shares.
//
// The interfaces between the program and the world outside it.
//
// Everything that is not the cell screen goes through here, one small
// interface for each concern: the display with its pauses and keys, the
// clock, the speaker, standard output and the data files. The terminal and
// the host implement them for real; the in-memory machine implements them
// all for tests.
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

// Who owns a file and its permission bits (0644, a directory's sticky
// bit 01000).
struct FileAccess {
  std::uint32_t owner = 0;
  std::uint32_t mode = 0644;
};

// A file opened for reading. Read returns the number of bytes read, 0 at the
// physical end, or minus an error number when the read fails.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual long Read(char* buffer, std::size_t size) = 0;
  virtual FileIdentity Identity() const = 0;
  // As the open file has them, whatever its name leads to by now.
  virtual FileAccess Access() const = 0;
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

// Why a file could not be opened or read: the run time's error number (0
// for none) and, where the machine can tell, the reason in plain words
// ("no such file", "is a directory", ...). The reason is static text or
// lives as long as the machine.
struct FileError {
  int number = 0;
  std::string_view reason;
  explicit operator bool() const { return number != 0; }
};

// The data files, by name.
class Files {
 public:
  virtual ~Files() = default;
  // Opens a data file for reading; on failure returns null and says why.
  virtual std::unique_ptr<ByteSource> OpenForReading(std::string_view name, FileError& error) = 0;
  // The user the files are read for.
  virtual std::uint32_t User() = 0;
};

// The time of day and the date.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimeOfDay Now() = 0;
  virtual CalendarDate Today() = 0;
};

// The screen the user sees, the pauses between its frames, and the keyboard
// in front of it.
class Display {
 public:
  virtual ~Display() = default;

  // Shows the cell screen and the cursor as they are now. The screen is not
  // kept past the call.
  virtual void Present(const CellScreen& screen, const CursorState& cursor) = 0;
  virtual void Pause(int milliseconds) = 0;
  // Sleeps until a key waits, the break key is pressed or the keyboard is
  // gone, or for `milliseconds` at most, on the pauses' schedule.
  virtual void AwaitKey(int milliseconds) = 0;
  // A monochrome display: window calls take their monochrome attribute.
  virtual bool Monochrome() = 0;
  // The row where the cursor rests when the program ends, at column 1; the
  // display may take a nearer row when it has fewer.
  virtual void RestCursorOnRow(int row) = 0;
  // False for a display that cannot place its cursor (a dumb terminal): it
  // shows no screen, only lines of plain text.
  virtual bool Addressable() = 0;
  // One line of plain text (code page 437) on a display that is not addressable.
  virtual void WriteTextLine(std::string_view line) = 0;

  // True when a key waits to be read. The break key is not a key: it only
  // sets the break flag.
  virtual bool KeyWaiting() = 0;
  virtual char TakeKey() = 0;
  virtual bool BreakFlag() = 0;
  virtual void EmptyKeyboard() = 0;
};

class Speaker {
 public:
  virtual ~Speaker() = default;
  // A tone of the given frequency until the next call; 0 is silence.
  virtual void Sound(int hertz) = 0;
};

class StandardOutput {
 public:
  virtual ~StandardOutput() = default;
  // The run-time error line, on standard output where the cursor stands.
  virtual void WriteStandardOutput(std::string_view line) = 0;
  // A message for the user on standard output, where the cursor rests; what
  // is written next follows it.
  virtual void WriteMessage(std::string_view message) = 0;
  // A line for the administrator, in the system log; the user sees nothing.
  virtual void LogToSystem(std::string_view line) = 0;
};

// What a run is given of the world: each part by itself, so that a machine
// implements the parts it has, and a reader of files needs only files.
struct Machine {
  Display& display;
  Clock& clock;
  Speaker& speaker;
  StandardOutput& output;
  Files& files;
};

}  // namespace greetpad
