// The terminal's description as the programs read it: entries written here
// byte by byte, every description installed on the machine against the
// system's own terminfo library, the search order, and the locale's name.
#include "platform/terminal/terminfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "tests/scratch_directory.h"
#include "tests/system_terminfo.h"

namespace greetpad {
namespace {

using testing::Scratch;

// Sets environment variables for one test and puts them back after.
class ScopedEnvironment {
 public:
  // Reads the old value before changing it and keeps a copy, since the pointer from getenv may not
  // outlive the setenv that follows. A value of nullopt removes the variable, while "" sets it to
  // an empty string; the tests need both.
  ScopedEnvironment(std::initializer_list<std::pair<const char*, std::optional<std::string>>> values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name);
      saved_.emplace_back(name, old == nullptr ? std::nullopt : std::optional<std::string>(old));
      if (value) setenv(name, value->c_str(), 1);
      else unsetenv(name);
    }
  }
  // Two of these in one scope unwind in reverse, so the later one first puts back what the earlier
  // one had set.
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }

 private:
  // Name and earlier value; nullopt means the variable was not set, so it is removed again rather
  // than left empty.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// What an entry holds, by place in the standard order.
struct Capabilities {
  // Compile adds the closing NUL. The length matters: its parity helps decide whether a pad byte
  // follows the booleans.
  std::string names = "test|a terminal written by the test";
  // Keys are places in the section, and places left out below the highest key are written as
  // absent: 0 for a boolean, -1 for a number or a string offset.
  std::map<int, int> booleans;
  std::map<int, long> numbers;
  std::map<int, std::string> strings;
  // Places written with offset -2 instead of -1. A place that is also in `strings` gets its
  // string, because Compile looks there first.
  std::vector<int> cancelled_strings;
};

// Low byte first, whatever the machine's own order. Negative values come out in two's complement:
// -1 as FF FF, -2 as FE FF.
void Put16(std::string& bytes, int value) {
  bytes += static_cast<char>(value & 0xff);
  bytes += static_cast<char>((value >> 8) & 0xff);
}

void Put32(std::string& bytes, long value) {
  for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((value >> shift) & 0xff);
}

// Sections have no keys, only positions, so a section must reach its highest place. The map is
// sorted, so that is the last key: {0, 80} and {13, 256} give 14 numbers, of which 1 to 12 are
// absent.
template <typename T>
int CountOf(const std::map<int, T>& places) {
  return places.empty() ? 0 : places.rbegin()->first + 1;
}

// Builds an entry in its stored order: six 16-bit header values, names, booleans, a pad byte if
// needed, numbers, string offsets, string table. Offsets and table are built first because the
// header states the table's size.
std::string Compile(const Capabilities& caps, bool wide_numbers = false) {
  const int booleans = CountOf(caps.booleans), numbers = CountOf(caps.numbers);
  int strings = CountOf(caps.strings);
  // A cancelled place may lie beyond the last real string and must still have its offset written.
  // With a string at 0 and 10 and 146 cancelled, the section holds 147 offsets.
  for (int place : caps.cancelled_strings) strings = std::max(strings, place + 1);
  std::string offsets, table;
  for (int place = 0; place < strings; ++place) {
    const auto found = caps.strings.find(place);
    const bool cancelled =
        std::find(caps.cancelled_strings.begin(), caps.cancelled_strings.end(), place) != caps.cancelled_strings.end();
    if (found != caps.strings.end()) {
      // The offset is taken before the string is appended, so it points at the string's first
      // byte. For Xtermish the cursor string takes 17 bytes with its NUL, so place 10 gets offset
      // 0, place 25 gets 17, place 38 gets 21 and place 146 gets 25.
      Put16(offsets, static_cast<int>(table.size()));
      table += found->second + '\0';
    } else {
      Put16(offsets, cancelled ? -2 : -1);
    }
  }
  std::string bytes;
  const std::string names = caps.names + '\0';
  // The first header value tells the reader how wide the numbers are: 0432 (octal) for 16 bits,
  // 01036 for 32. The names' size includes their NUL.
  for (int value : {wide_numbers ? 01036 : 0432, static_cast<int>(names.size()), booleans, numbers, strings,
                    static_cast<int>(table.size())}) {
    Put16(bytes, value);
  }
  bytes += names;
  for (int place = 0; place < booleans; ++place) bytes += static_cast<char>(caps.booleans.count(place) ? caps.booleans.at(place) : 0);
  // Numbers start at an even offset. The header is 12 bytes, so names and booleans decide: with 29
  // booleans, "xt|odd" and its NUL make 48 bytes and need no pad, while "xt|even" makes 49 and
  // gets one.
  if (bytes.size() % 2 != 0) bytes += '\0';
  for (int place = 0; place < numbers; ++place) {
    const long value = caps.numbers.count(place) ? caps.numbers.at(place) : -1;
    if (wide_numbers) Put32(bytes, value);
    else Put16(bytes, static_cast<int>(value));
  }
  return bytes + offsets + table;
}

// An xterm-like description: bce, 256 colours, cup, the line-drawing set.
Capabilities Xtermish() {
  Capabilities caps;
  // Place 28 makes the boolean section 29 bytes long. Tests that change this description or cut
  // its bytes count on these places, and on 146 being the last string in the table.
  caps.booleans = {{0, 1}, {28, 1}};
  caps.numbers = {{0, 80}, {13, 256}};
  caps.strings = {{10, "\x1b[%i%p1%d;%p2%dH"}, {25, "\x1b(0"}, {38, "\x1b(B"}, {146, "lqkxjmqq"}};
  return caps;
}

TEST(TerminfoEntry, TakesTheCapabilitiesUsedInEitherNumberWidth) {
  for (const bool wide : {false, true}) {
    SCOPED_TRACE(wide);
    for (const std::string names : {"xt|odd", "xt|even"}) {  // with and without the pad byte
      Capabilities caps = Xtermish();
      caps.names = names;
      TerminalDescription description;
      ASSERT_TRUE(ParseTerminfo(Compile(caps, wide), description));
      EXPECT_TRUE(description.erase_keeps_background);
      EXPECT_EQ(description.colours, 256);
      EXPECT_TRUE(description.cursor_addressing);
      EXPECT_EQ(description.line_drawing_pairs, "lqkxjmqq");
      EXPECT_EQ(description.enter_line_drawing, "\x1b(0");
      EXPECT_EQ(description.leave_line_drawing, "\x1b(B");
    }
  }
  Capabilities direct = Xtermish();
  // 0x1000000 needs 25 bits; Put16 would keep only its low 16, which are all zero.
  direct.numbers[13] = 0x1000000;  // a direct-colour terminal needs the wide numbers
  TerminalDescription description;
  ASSERT_TRUE(ParseTerminfo(Compile(direct, true), description));
  EXPECT_EQ(description.colours, 0x1000000);
}

// A delay is "$<" up to the next ">", and it goes wherever it stands, more than once in a string
// if need be. A "$" with no "<" after it is ordinary text.
TEST(TerminfoEntry, DelayCodesAreTakenOut) {
  EXPECT_EQ(WithoutDelays("\x1b(0$<2>"), "\x1b(0");
  EXPECT_EQ(WithoutDelays("$<5*/>\x0e$<1>"), "\x0e");
  EXPECT_EQ(WithoutDelays("a$<b"), "a$<b");  // no end: no delay
  EXPECT_EQ(WithoutDelays("$5"), "$5");
}

// Line drawing is used only with strings that do nothing but switch
// character sets; anything else means no line drawing at all.
TEST(TerminfoEntry, OnlyLineDrawingStringsThatSwitchCharacterSetsAreKept) {
  const struct {
    const char* name;
    std::string enter, leave, enable, pairs;
    bool kept;
  } cases[] = {
      {"xterm's", "\x1b(0", "\x1b(B", "", "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~", true},
      {"vt220's with delays", "\x1b(0$<2>", "\x1b(B$<4>", "\x1b)0", "lqkxjm", true},
      {"SO and SI", "\x0e", "\x0f", "\x1b(B\x1b)0", "lqkxjm", true},
      {"the Linux console's", "\x1b[11m", "\x1b[10m", "", "lqkxjm", true},
      {"a screen clear", "\x1b[2J", "\x1b(B", "", "lqkxjm", false},
      {"a title", "\x1b]0;owned\x07", "\x1b(B", "", "lqkxjm", false},
      {"bytes above 0x7F", "\x1b(0", "\x1b(B", "", "l\xC9q\xCD", false},
      {"too long", std::string(20, '\x0e'), "\x0f", "", "lqkxjm", false},
      {"a hostile enacs", "\x1b(0", "\x1b(B", "\x1b" "c", "lqkxjm", false},
  };
  // The four strings are set directly, without an entry, and stand or fall together: one bad
  // string, even the enable string alone, must leave the others empty too. The row of twenty SO
  // bytes is made of a byte accepted elsewhere in the table, so its length is what rules it out.
  for (const auto& c : cases) {
    TerminalDescription description;
    description.enter_line_drawing = c.enter;
    description.leave_line_drawing = c.leave;
    description.enable_line_drawing = c.enable;
    description.line_drawing_pairs = c.pairs;
    KeepSafeLineDrawing(description);
    EXPECT_EQ(!description.enter_line_drawing.empty(), c.kept) << c.name;
    EXPECT_EQ(!description.line_drawing_pairs.empty(), c.kept) << c.name;
    // Says something only for the kept rows: the vt220 strings must lose their "$<2>" on the way.
    // For a refused row the string is empty and this holds anyway.
    EXPECT_EQ(description.enter_line_drawing.find("$<"), std::string::npos) << c.name;
  }
}

TEST(TerminfoEntry, AbsentAndCancelledCapabilitiesAreNone) {
  Capabilities caps;
  // A boolean stored as 0 is not the same as a section that ends early: the byte at place 28 is
  // there and must still read as false.
  caps.booleans = {{28, 0}};
  caps.numbers = {{0, 80}};  // no colour count: the section ends before it
  caps.strings = {{0, "\a"}};
  // Places 10 and 146 carry offset -2, while 25 and 38 lie between them with -1, so both marks for
  // "no string" are read here.
  caps.cancelled_strings = {10, 146};
  TerminalDescription description;
  ASSERT_TRUE(ParseTerminfo(Compile(caps), description));
  EXPECT_FALSE(description.erase_keeps_background);
  EXPECT_EQ(description.colours, -1);
  EXPECT_FALSE(description.cursor_addressing);
  EXPECT_EQ(description.line_drawing_pairs, "");
  EXPECT_EQ(description.enter_line_drawing, "");
}

TEST(TerminfoEntry, BytesThatAreNoEntryAreRefused) {
  const std::string good = Compile(Xtermish());
  TerminalDescription description;
  // The header's sizes add up to exactly the whole entry, so each shorter prefix, from none of the
  // bytes to all but the last, lacks something it promises.
  for (std::size_t cut = 0; cut < good.size(); ++cut) {
    EXPECT_FALSE(ParseTerminfo(good.substr(0, cut), description)) << cut;
  }
  std::string bad_magic = good;
  bad_magic[0] = 0x1b;
  EXPECT_FALSE(ParseTerminfo(bad_magic, description));
  std::string negative_count = good;
  // Bytes 4 and 5 hold the number of booleans, low byte first. Setting the high byte to 0x80 turns
  // 29 into 0x801D, which is negative as a signed 16-bit value.
  negative_count[5] = static_cast<char>(0x80);
  EXPECT_FALSE(ParseTerminfo(negative_count, description));

  // A string whose end is missing from the table is no string.
  std::string unended = good;
  // The last byte is the NUL that ends the line-drawing pairs. The sizes in the header still fit,
  // so the entry is accepted and only that one string is lost.
  unended.back() = 'q';
  ASSERT_TRUE(ParseTerminfo(unended, description));
  EXPECT_EQ(description.line_drawing_pairs, "");
  EXPECT_TRUE(description.cursor_addressing);
}

// The same answers as the system's terminfo library for every description
// installed here.
TEST(TerminfoEntry, EveryInstalledDescriptionReadsAsTheSystemLibraryReadsIt) {
  Scratch home;
  std::size_t compared = 0;
  for (const char* root : {"/lib/terminfo", "/usr/share/terminfo"}) {
    if (!std::filesystem::is_directory(root)) continue;
    for (const auto& file : std::filesystem::recursive_directory_iterator(root)) {
      if (!file.is_regular_file()) continue;
      const std::string name = file.path().filename();
      // Both readers look at the environment, so it has to be in place before either is called.
      // HOME points to an empty directory and TERMINFO_DIRS is removed, so that a description of
      // the user's own does not answer instead of the one under `root`.
      ScopedEnvironment environment{{"TERM", name}, {"TERMINFO", root}, {"HOME", home.path}, {"TERMINFO_DIRS", std::nullopt}};
      const std::optional<TerminalDescription> system = testing::SystemLibraryDescription(name);
      // An entry that the system library gives no description for offers nothing to compare with,
      // and is not counted.
      if (!system) continue;
      const TerminalDescription ours = DescribeTerminal();
      SCOPED_TRACE(file.path().string());
      EXPECT_TRUE(ours.known);
      EXPECT_EQ(ours.cursor_addressing, system->cursor_addressing);
      EXPECT_EQ(ours.colours, system->colours);
      EXPECT_EQ(ours.erase_keeps_background, system->erase_keeps_background);
      EXPECT_EQ(ours.line_drawing_pairs, system->line_drawing_pairs);
      EXPECT_EQ(ours.enter_line_drawing, system->enter_line_drawing);
      EXPECT_EQ(ours.leave_line_drawing, system->leave_line_drawing);
      ++compared;
    }
  }
  // Without this count the test would pass on a machine where neither root exists.
  EXPECT_GT(compared, 10u);  // ncurses-base alone installs some forty
}

TEST(TerminfoSearch, DirectoriesInOrderWithoutRepeats) {
  // The empty element between the two colons stands for /etc/terminfo, at its place in the list.
  // The second "/a" is dropped, and /lib/terminfo keeps its listed place, so only
  // /usr/share/terminfo is added at the end.
  ScopedEnvironment environment{{"TERMINFO", "/t"}, {"HOME", "/h"}, {"TERMINFO_DIRS", "/a::/b:/a:/lib/terminfo"}};
  EXPECT_EQ(TerminfoDirectories(), (std::vector<std::string>{"/t", "/h/.terminfo", "/a", "/etc/terminfo", "/b",
                                                             "/lib/terminfo", "/usr/share/terminfo"}));
  ScopedEnvironment bare{{"TERMINFO", std::nullopt}, {"HOME", std::nullopt}, {"TERMINFO_DIRS", ""}};
  EXPECT_EQ(TerminfoDirectories(), (std::vector<std::string>{"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}));
}

TEST(TerminfoSearch, TheFirstPlaceThatHasTheEntryGivesIt) {
  Scratch scratch;
  // Each copy gets its own number of colours, which then tells which copy was found.
  const auto place = [&](const std::string& directory, const std::string& sub, int colours) {
    std::filesystem::create_directories(scratch.path + "/" + directory + "/" + sub);
    Capabilities caps = Xtermish();
    caps.numbers[13] = colours;
    scratch.Write(directory + "/" + sub + "/greetpad-test", Compile(caps));
  };
  place("home/.terminfo", "g", 16);
  place("dirs", "67", 88);  // the hexadecimal form of "g"
  const std::string dirs = scratch.path + "/dirs";
  {
    // TERMINFO names a directory that does not exist, and the search must go on past it. The home
    // copy (16) comes before the one in TERMINFO_DIRS (88).
    ScopedEnvironment environment{{"TERM", "greetpad-test"}, {"TERMINFO", scratch.path + "/none"},
                                  {"HOME", scratch.path + "/home"}, {"TERMINFO_DIRS", dirs}};
    EXPECT_EQ(DescribeTerminal().colours, 16);
  }
  // HOME is now the scratch directory itself, which has no .terminfo, so the search reaches
  // "dirs", where the entry lies only under "67".
  ScopedEnvironment environment{{"TERM", "greetpad-test"}, {"TERMINFO", std::nullopt},
                                {"HOME", scratch.path}, {"TERMINFO_DIRS", dirs}};
  const TerminalDescription found = DescribeTerminal();
  EXPECT_TRUE(found.known);
  EXPECT_EQ(found.colours, 88);
}

TEST(TerminfoSearch, UnknownAndUnsetTerms) {
  Scratch scratch;
  std::filesystem::create_directories(scratch.path + "/t");
  scratch.Write("t/x", Compile(Xtermish()));  // reachable only through a name with "/"
  struct Case {
    std::optional<std::string> term;
    bool term_set, cursor_addressing;
  };
  // An empty TERM counts as not set. The name "../t/x" would lead through t/./../t/x to the file
  // written above, so `known` stays false only if the name itself is refused; ".." would lead to a
  // directory.
  for (const Case& c : std::vector<Case>{{std::nullopt, false, false},
                                         {"", false, false},
                                         {"no-such-terminal", true, true},
                                         {"../t/x", true, true},
                                         {"..", true, true}}) {
    SCOPED_TRACE(c.term.value_or("(unset)"));
    ScopedEnvironment environment{{"TERM", c.term}, {"TERMINFO", scratch.path + "/t"}, {"HOME", scratch.path}};
    const TerminalDescription description = DescribeTerminal();
    EXPECT_FALSE(description.known);
    EXPECT_EQ(description.term_set, c.term_set);
    EXPECT_EQ(description.cursor_addressing, c.cursor_addressing);  // an unknown terminal gets the screen
    EXPECT_EQ(description.colours, -1);
  }
}

TEST(LocaleCharacterSet, UtfEightOnlyWhereTheNameSaysSo) {
  // What counts is the part after the dot and before any "@", in either case and with or without
  // the hyphen. "utf8" alone has no dot, so it names no character set.
  const std::map<std::string, bool> names = {
      {"C.UTF-8", true},      {"en_US.UTF-8", true}, {"de_DE.utf8", true},     {"sr_RS.UTF-8@latin", true},
      {"fr_FR.Utf-8", true},  {"C", false},          {"POSIX", false},         {"en_US", false},
      {"de_DE@euro", false},  {"en_US.ISO-8859-1", false}, {"ja_JP.eucJP", false}, {"en_US.UTF-16", false},
      {"utf8", false}};
  for (const auto& [name, utf8] : names) EXPECT_EQ(LocaleNameIsUtf8(name), utf8) << name;
}

TEST(LocaleCharacterSet, TheFirstVariableSetDecides) {
  {
    // LC_ALL decides even when its answer is no; the later variables are not asked for a better
    // one.
    ScopedEnvironment environment{{"LC_ALL", "C"}, {"LC_CTYPE", "C.UTF-8"}, {"LANG", "C.UTF-8"}};
    EXPECT_FALSE(LocaleIsUtf8());
  }
  {
    // An empty variable is passed over as if unset, so LC_CTYPE decides here, ahead of LANG.
    ScopedEnvironment environment{{"LC_ALL", ""}, {"LC_CTYPE", "en_GB.UTF-8"}, {"LANG", "C"}};
    EXPECT_TRUE(LocaleIsUtf8());
  }
  {
    ScopedEnvironment environment{{"LC_ALL", std::nullopt}, {"LC_CTYPE", std::nullopt}, {"LANG", "C.UTF-8"}};
    EXPECT_TRUE(LocaleIsUtf8());
  }
  ScopedEnvironment environment{{"LC_ALL", std::nullopt}, {"LC_CTYPE", std::nullopt}, {"LANG", std::nullopt}};
  EXPECT_FALSE(LocaleIsUtf8());
}

}  // namespace
}  // namespace greetpad
