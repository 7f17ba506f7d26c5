// A compiled terminfo entry is a header of six little-endian 16-bit counts,
// the names, one byte per boolean, a pad byte to an even offset, the numbers
// (16 bits, or 32 in the newer format), 16-bit offsets into the string
// table, and the table. Capabilities are found by their place in the
// standard order; an extended section after the table is not read.
#include "platform/terminal/terminfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>

namespace greetpad {
namespace {

// Both magics are octal: 0432 is 0x011A, so such an entry starts with the bytes 1A 01.
constexpr int kLegacyMagic = 0432;  // 16-bit numbers
constexpr int kWideMagic = 01036;   // 32-bit numbers
constexpr std::size_t kHeaderBytes = 12;
constexpr long kLargestEntry = 65536;

// Places in the standard order.
constexpr int kBackColorErase = 28;  // boolean "bce"
// Places count from zero within each kind: number 13 lies 26 bytes into the 16-bit numbers, 52
// into the 32-bit ones.
constexpr int kMaxColors = 13;       // number "colors"
constexpr int kCursorAddress = 10;   // string "cup"
constexpr int kEnterAltCharset = 25;  // string "smacs"
constexpr int kExitAltCharset = 38;   // string "rmacs"
constexpr int kAcsChars = 146;        // string "acsc"
constexpr int kEnableAcs = 155;       // string "enacs"
constexpr std::size_t kLongestSwitch = 16, kLongestPairs = 128;

// Checks no bounds: the caller makes sure that at + 1 is inside. The casts to unsigned char keep a
// byte from 0x80 up from spreading its sign over the other; only the last step brings the sign
// back, so FF FF gives -1.
int Signed16(std::string_view bytes, std::size_t at) {
  const auto low = static_cast<unsigned char>(bytes[at]), high = static_cast<unsigned char>(bytes[at + 1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
}

// Builds the value from the highest byte, at + 3, down to the lowest. The sign comes back only at
// the end, as in Signed16.
long Signed32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return static_cast<std::int32_t>(value);
}

// An unset variable and an empty one look alike to the callers. The view points into the
// environment itself, so it holds only while the variable is left unchanged.
std::string_view Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

// The whole of a regular file of at most kLargestEntry bytes; empty otherwise.
std::string ReadEntryFile(const std::string& path) {
  // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer; the check for a regular
  // file then turns it down.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  std::string bytes;
  struct stat status {};
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= kLargestEntry) {
    bytes.resize(static_cast<std::size_t>(status.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
      // An error or an early end of the file leaves the bytes read so far, and ParseTerminfo
      // measures them against the header's counts.
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
  }
  close(fd);
  return bytes;
}

// An entry sits under its first letter, or on some systems under that
// letter's two hexadecimal digits.
std::string FindEntry(const std::vector<std::string>& directories, std::string_view term) {
  static const char kHex[] = "0123456789abcdef";
  const auto first = static_cast<unsigned char>(term[0]);
  // For "xterm" the two tries are "x/xterm" and "78/xterm". The name must not be empty, which
  // UsableTermName has settled before the call.
  const std::string letter(1, term[0]), hex = {kHex[first >> 4], kHex[first & 15]};
  for (const std::string& directory : directories) {
    for (const std::string& subdirectory : {letter, hex}) {
      std::string entry = ReadEntryFile(directory + "/" + subdirectory + "/" + std::string(term));
      if (!entry.empty()) return entry;
    }
  }
  return {};
}

// A name that could leave the database's directories is no terminal's.
bool UsableTermName(std::string_view term) {
  return !term.empty() && term.find('/') == std::string_view::npos && term != "." && term != "..";
}

}  // namespace

std::vector<std::string> TerminfoDirectories() {
  std::vector<std::string> directories;
  const auto add = [&directories](std::string_view directory) {
    // An empty item in TERMINFO_DIRS stands for /etc/terminfo: "/a::/b" gives /a, /etc/terminfo,
    // /b. The system's own /etc/terminfo is then skipped below as a repeat.
    if (directory.empty()) directory = "/etc/terminfo";
    if (std::find(directories.begin(), directories.end(), directory) == directories.end()) {
      directories.emplace_back(directory);
    }
  };
  if (const std::string_view terminfo = Environment("TERMINFO"); !terminfo.empty()) add(terminfo);
  if (const std::string_view home = Environment("HOME"); !home.empty()) add(std::string(home) + "/.terminfo");
  if (std::string_view rest = Environment("TERMINFO_DIRS"); !rest.empty()) {
    for (std::size_t colon; (colon = rest.find(':')) != std::string_view::npos; rest.remove_prefix(colon + 1)) {
      add(rest.substr(0, colon));
    }
    // What follows the last colon, or the whole value without one. After a trailing colon it is
    // empty and so adds /etc/terminfo.
    add(rest);
  }
  for (const char* system : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) add(system);
  return directories;
}

// Works out where each section starts from the header's counts and checks the end of the last one
// against the entry once. The lookups below then need only compare a place with its section's
// count. On false the description is left untouched.
bool ParseTerminfo(std::string_view entry, TerminalDescription& description) {
  if (entry.size() < kHeaderBytes) return false;
  const int magic = Signed16(entry, 0);
  if (magic != kLegacyMagic && magic != kWideMagic) return false;
  const int names = Signed16(entry, 2), booleans = Signed16(entry, 4), numbers = Signed16(entry, 6),
            strings = Signed16(entry, 8), table_size = Signed16(entry, 10);
  // A negative count would turn into a huge one in the casts to size_t below.
  if (names < 0 || booleans < 0 || numbers < 0 || strings < 0 || table_size < 0) return false;
  const std::size_t number_width = magic == kWideMagic ? 4 : 2;
  const std::size_t boolean_at = kHeaderBytes + static_cast<std::size_t>(names);
  std::size_t number_at = boolean_at + static_cast<std::size_t>(booleans);
  // With 5 bytes of names and 38 booleans, the booleans start at 17 and end at 55, so the numbers
  // start at 56.
  number_at += number_at % 2;
  const std::size_t offset_at = number_at + number_width * static_cast<std::size_t>(numbers);
  const std::size_t table_at = offset_at + 2 * static_cast<std::size_t>(strings);
  if (table_at + static_cast<std::size_t>(table_size) > entry.size()) return false;
  const std::string_view table = entry.substr(table_at, static_cast<std::size_t>(table_size));

  // Only the byte 1 means yes; a cancelled boolean holds another value and reads as no.
  const auto flag = [&](int place) { return place < booleans && entry[boolean_at + static_cast<std::size_t>(place)] == 1; };
  const auto number = [&](int place) -> long {
    // An entry may stop its list before the place asked for, and that means absent.
    if (place >= numbers) return -1;
    const std::size_t at = number_at + number_width * static_cast<std::size_t>(place);
    return number_width == 4 ? Signed32(entry, at) : Signed16(entry, at);
  };
  // Absent (-1), cancelled (-2) and an offset past the table are all no string.
  const auto text = [&](int place) -> std::string {
    if (place >= strings) return {};
    const int offset = Signed16(entry, offset_at + 2 * static_cast<std::size_t>(place));
    if (offset < 0 || static_cast<std::size_t>(offset) >= table.size()) return {};
    // The string must end inside the table; one without its NUL there counts as absent.
    const std::size_t end = table.find('\0', static_cast<std::size_t>(offset));
    if (end == std::string_view::npos) return {};
    return std::string(table.substr(static_cast<std::size_t>(offset), end - static_cast<std::size_t>(offset)));
  };

  description.erase_keeps_background = flag(kBackColorErase);
  const long colours = number(kMaxColors);
  // A cancelled count (-2) becomes -1 too, so callers have one value for unknown.
  description.colours = colours < 0 ? -1 : static_cast<int>(std::min(colours, 0x7fffffffL));
  description.cursor_addressing = !text(kCursorAddress).empty();
  description.line_drawing_pairs = text(kAcsChars);
  description.enter_line_drawing = text(kEnterAltCharset);
  description.leave_line_drawing = text(kExitAltCharset);
  description.enable_line_drawing = text(kEnableAcs);
  return true;
}

std::string WithoutDelays(std::string_view capability) {
  std::string sent;
  for (std::size_t at = 0; at < capability.size(); ++at) {
    // With "$<2>" the index moves to the ">" and the loop's own step passes it. A "$<" that is
    // never closed is no delay and is copied as it stands.
    if (capability.compare(at, 2, "$<") == 0) {
      const std::size_t end = capability.find('>', at);
      if (end != std::string_view::npos) {
        at = end;
        continue;
      }
    }
    sent += capability[at];
  }
  return sent;
}

namespace {

// SO, SI, a character set designated (ESC, one of ( ) * +, a printable
// byte) or SGR parameters (ESC [ digits and ; then m), one after another.
bool IsCharacterSetSwitch(std::string_view text) {
  // Empty text passes, since the loop has nothing to refuse: a terminal without "enacs" can still
  // keep its line drawing.
  if (text.size() > kLongestSwitch) return false;
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == '\x0E' || text[at] == '\x0F') {
      ++at;
      continue;
    }
    if (text[at] != '\x1b' || at + 1 >= text.size()) return false;
    const char kind = text[at + 1];
    // ESC ( 0 takes three bytes. When the third is missing or not printable, the test for "["
    // below refuses the text.
    if (std::string_view("()*+").find(kind) != std::string_view::npos && at + 2 < text.size() &&
        text[at + 2] > ' ' && text[at + 2] < 0x7F) {
      at += 3;
      continue;
    }
    if (kind != '[') return false;
    // In ESC [ 11 m the scan starts at the first digit and stops at the "m", and the next round
    // begins after it. ESC [ m, with no digits, passes as well.
    std::size_t end = at + 2;
    while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == ';')) ++end;
    if (end >= text.size() || text[end] != 'm') return false;
    at = end + 1;
  }
  return true;
}

bool IsPrintableAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

}  // namespace

void KeepSafeLineDrawing(TerminalDescription& description) {
  std::string* switches[] = {&description.enter_line_drawing, &description.leave_line_drawing,
                             &description.enable_line_drawing};
  bool safe = description.line_drawing_pairs.size() <= kLongestPairs && IsPrintableAscii(description.line_drawing_pairs);
  for (std::string* text : switches) {
    *text = WithoutDelays(*text);
    // Delays go first: their "$" would fail the check, and their length would count against the
    // limit.
    safe = safe && IsCharacterSetSwitch(*text);
  }
  // All four strings stay or all go, so the set is never entered without the checked string that
  // leaves it.
  if (safe) return;
  description.line_drawing_pairs.clear();
  for (std::string* text : switches) text->clear();
}

TerminalDescription DescribeTerminal() {
  TerminalDescription description;
  const std::string_view term = Environment("TERM");
  description.term_set = !term.empty();
  description.cursor_addressing = description.term_set;
  if (!UsableTermName(term)) return description;
  TerminalDescription found;
  // A search without result gives an empty string, which is shorter than a header and fails here
  // like a damaged entry. Either way `known` stays false and cursor addressing is assumed.
  if (!ParseTerminfo(FindEntry(TerminfoDirectories(), term), found)) return description;
  found.term_set = found.known = true;
  return found;
}

// "de_DE.UTF-8@euro" is cut to "UTF-8" and folded to "utf8". A name without a dot, such as "C", is
// not UTF-8.
bool LocaleNameIsUtf8(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view codeset = name.substr(dot + 1);
  codeset = codeset.substr(0, codeset.find('@'));
  std::string folded;
  for (const char c : codeset) {
    if (c != '-' && c != '_') folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return folded == "utf8";
}

bool LocaleIsUtf8() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const std::string_view name = Environment(variable);
    // The first variable that is not empty decides, even against UTF-8: LC_ALL=C outweighs
    // LANG=de_DE.UTF-8.
    if (!name.empty()) return LocaleNameIsUtf8(name);
  }
  return false;
}

}  // namespace greetpad
