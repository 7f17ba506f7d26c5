/*
 * Checks how text files are split into lines and decoded, and checks the fast byte searches
 * beneath that against slow ones written out here. Files live in a MemoryMachine, which can cut
 * reads at a chosen length or make them fail, so line ends can be made to fall across blocks.
 * Fixed cases pin down what ReadLine returns; the skipping tests then take reading line by line as
 * the truth and expect SkipLines and SkipRepeats to pass the same lines. The random tests start
 * from fixed seeds, so a trial number in a failure message names the same input on each run.
 */
#include "platform/toolkit/text_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/random.h"
#include "platform/memory/memory_machine.h"
#include "platform/toolkit/byte_search.h"

namespace greetpad {
namespace {

// Asks AtEnd before each read, so an empty file gives no lines at all, while a file of a lone CR
// LF gives one empty line. Each line is copied out because `line` is used again for the next.
std::vector<std::string> ReadAll(const std::string& bytes) {
  MemoryMachine machine;
  machine.AddFile("F.TXT", bytes);
  TextFile file(machine);
  file.Open("F.TXT");
  std::vector<std::string> lines;
  Text line;
  while (!file.AtEnd()) {
    file.ReadLine(line);
    lines.emplace_back(line.View());
  }
  file.Close();
  return lines;
}

struct ReaderCase {
  const char* name;
  // Kept as std::string so that a case can give its length and hold a NUL byte.
  std::string bytes;
  std::vector<std::string> lines;
};

TEST(TextFile, LineEndsCtrlZAndLongLines) {
  // Characters past the 255th are dropped up to the line end, not carried into another line, so
  // "next" comes second.
  const std::string long_line = std::string(300, 'a') + "\r\nnext";
  // Several rows turn on one decision for the whole file. 0x82 with no byte-order mark makes a
  // file code page 437, so C3 A9 after it reads as two characters; after a mark only the stray
  // byte is read that way. LF ends lines only where the file's beginning shows no CR. In the last
  // row a wide character takes two cells: 200 + 27 * 2 = 254, and a 28th would need 256, so 27 of
  // 30 stay.
  const ReaderCase cases[] = {
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      {"CR alone", "one\rtwo\r", {"one", "two"}},
      {"LF alone is a character", "one\ntwo\r\nthree", {"one\ntwo", "three"}},
      {"LF CR", "one\n\rtwo", {"one\n", "two"}},
      {"CR CR LF", "one\r\r\ntwo", {"one", "", "two"}},
      {"Ctrl-Z inside a line", "one\r\ntw\x1Ao\r\nthree", {"one", "tw"}},
      {"Ctrl-Z at a line start", "one\r\n\x1Atwo", {"one"}},
      {"no final line end", "one\r\ntwo", {"one", "two"}},
      {"empty file", "", {}},
      {"only a line end", "\r\n", {""}},
      {"empty lines", "\r\n\r\nx", {"", "", "x"}},
      {"300 characters keep 255", long_line, {std::string(255, 'a'), "next"}},
      {"code page 437 bytes as their characters", std::string("\x82\xC9\x00\xFF\x01\r\n", 7),
       {std::string("\u00E9\u2554\x00\u00A0\x01", 9)}},
      // Files read as they are written: UTF-8, and LF line ends.
      {"UTF-8", "Caf\xC3\xA9\r\n\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\r\n", {"Caf\u00E9", "\u0418\u0432\u0430\u043D"}},
      {"UTF-8 composed", "Cafe\xCC\x81\r\n", {"Caf\u00E9"}},
      {"a byte-order mark", "\xEF\xBB\xBFone\r\n", {"one"}},
      {"a byte-order mark alone", "\xEF\xBB\xBF", {}},
      {"a byte-order mark and LF line ends", "\xEF\xBB\xBFone\ntwo\n", {"one", "two"}},
      {"a byte that is no UTF-8 as its glyph", "\xEF\xBB\xBF\xC3\xA9 \x82\r\n", {"\u00E9 \u00E9"}},
      {"UTF-8 direction overrides dropped", "a\xE2\x80\xAE" "b\xC3\xA9\r\n", {"ab\u00E9"}},
      {"a valid pair that is code page 437", "\x82\xC3\xA9\r\n", {"\u00E9\u251C\u2310"}},
      {"LF line ends", "one\ntwo\n", {"one", "two"}},
      {"LF and empty lines", "a\n\n\nb\n\n", {"a", "", "", "b", ""}},
      {"LF after the block's bytes", std::string(300000, 'x') + "\n\n" + std::string(300000, 'y') + "\n\nz",
       {std::string(255, 'x'), "", std::string(255, 'y'), "", "z"}},
      {"LF in UTF-8", "Caf\xC3\xA9\n- Ren\xC3\xA9\n", {"Caf\u00E9", "- Ren\u00E9"}},
      {"LF after a CR file's first block stays a character", "a\rb\nc\r", {"a", "b\nc"}},
      {"255 cells of wide characters", std::string(200, 'a') + std::string(40, '\xE6').substr(0, 0) +
       [] { std::string wide; for (int i = 0; i < 30; ++i) wide += "\xE4\xB8\xAD"; return wide; }() + "\r\n",
       {std::string(200, 'a') + [] { std::string wide; for (int i = 0; i < 27; ++i) wide += "\u4E2D"; return wide; }()}},
  };
  for (const ReaderCase& c : cases) EXPECT_EQ(ReadAll(c.bytes), c.lines) << c.name;
}

TEST(TextFile, LinesAcrossBlockBoundaries) {
  // A CR at the very end of a block and its LF at the start of the next.
  std::string bytes(TextFile::kBlockSize - 1, 'x');
  // The block's last byte is this CR. The reader must remember it when the next block begins with
  // LF; otherwise the second line would read as "\nafter".
  bytes += "\r\nafter\r\n";
  const auto lines = ReadAll(bytes);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(255, 'x'));
  EXPECT_EQ(lines[1], "after");
}

TEST(TextFile, AFileThatCannotBeOpenedTellsWhyAndReadsAsEnded) {
  MemoryMachine machine;
  machine.AddUnopenableFile("LOCKED.TXT", io_error::kAccessDenied, "permission denied");
  TextFile file(machine);
  EXPECT_FALSE(file.Open("NONE.TXT"));
  EXPECT_EQ(file.Error().number, io_error::kFileNotFound);
  EXPECT_EQ(file.Error().reason, "no such file");
  // A file that did not open counts as ended, so a loop that reads until AtEnd stops at once.
  EXPECT_TRUE(file.AtEnd());
  // The same TextFile is opened again: a new failure replaces the kept error, and a successful
  // open clears it.
  EXPECT_FALSE(file.Open("LOCKED.TXT"));
  EXPECT_EQ(file.Error().number, io_error::kAccessDenied);
  EXPECT_EQ(file.Error().reason, "permission denied");
  machine.AddFile("NONE.TXT", "now\r\n");
  EXPECT_TRUE(file.Open("NONE.TXT"));
  EXPECT_FALSE(file.Error());
  // The reason is left for the caller to show; the reader itself prints nothing.
  EXPECT_TRUE(machine.OutputLines().empty());
}

TEST(TextFile, AFailingReadIsKeptAndEndsTheFile) {
  MemoryMachine machine;
  machine.AddUnreadableFile("BAD.TXT", "first\r\nsecond\r\n", io_error::kReadFault);
  machine.SetReadChunk(7);
  TextFile file(machine);
  ASSERT_TRUE(file.Open("BAD.TXT"));
  Text line;
  file.ReadLine(line);
  EXPECT_EQ(line, "first");
  // A fault does not spoil lines that arrived before it: the error appears only when reading has
  // got as far as the fault.
  EXPECT_FALSE(file.Error());
  // Ten lines are allowed but only "second" is left, so one is counted before the fault ends the
  // file.
  EXPECT_EQ(file.SkipLines(10, {}), 1u);
  EXPECT_TRUE(file.AtEnd());
  EXPECT_EQ(file.Error().number, io_error::kReadFault);
  // Reading past the end clears the line, so no old text stays in it, and leaves the error as it
  // was.
  file.ReadLine(line);
  EXPECT_EQ(line, "");
  EXPECT_EQ(file.Error().number, io_error::kReadFault);
  EXPECT_TRUE(machine.OutputLines().empty());
}

// The stop rule applied to a line already read. '\0' in `first` or `second` means that no byte was
// chosen there, so a line starting with NUL stops only through `blanks_and_controls`. The cast
// keeps bytes from 0x80 up from counting as controls where char is signed.
bool StartsWithStop(const std::string& line, FirstBytes stops) {
  if (line.empty()) return false;  // its first byte is the CR that ends it
  const char first = line.front();
  if (first != '\0' && (first == stops.first || first == stops.second)) return true;
  return stops.blanks_and_controls && static_cast<unsigned char>(first) <= ' ';
}

// Skipping lines through the blocks against reading them one by one, on
// random pieces of the kinds that end or mark lines, with reads cut at any
// length so lines, CR LF pairs and Ctrl-Z fall across blocks and 16-byte
// steps (past the first block, which is read whole, `head`). With characters
// of two and three bytes among them the file reads as UTF-8, where a line
// that begins with a character that reading drops (a byte-order mark, a
// zero-width space) reads as beginning after it.
void ExpectSkippingPassesWhatReadingThemWould(const std::vector<std::string>& alphabet, const std::string& head,
                                              std::uint32_t seed) {
  RandomState random{seed};
  const FirstBytes choices[] = {{'*', '\0', false}, {'-', '\0', false}, {'*', '-', true}, {'7', '0', false}, {}};
  for (int trial = 0; trial < 4000; ++trial) {
    std::string bytes = trial % 2 ? head : "";
    // Each third trial draws from the first seven pieces only, so the order of the alphabets
    // matters: in the first one Ctrl-Z comes later, and these trials run to the end of the bytes.
    const auto pieces = static_cast<std::uint16_t>(trial % 3 == 0 ? 7 : alphabet.size());
    for (int i = RandomBelow(random, 120); i > 0; --i) bytes += alphabet[RandomBelow(random, pieces)];
    const std::vector<std::string> lines = ReadAll(bytes);
    MemoryMachine machine;
    // Reads return between 1 and 80 bytes here, while the expected lines were read without a limit
    // set.
    machine.SetReadChunk(1 + RandomBelow(random, 80));
    machine.AddFile("F.TXT", bytes);
    TextFile file(machine);
    file.Open("F.TXT");
    std::size_t next = 0;
    while (true) {
      const FirstBytes stops = choices[RandomBelow(random, 5)];
      // Half the time the limit is 0 to 5 lines. Otherwise it is 1000, more than these files can
      // hold, so only a stop or the end halts the skip.
      const std::size_t most = RandomBelow(random, 2) ? RandomBelow(random, 6) : 1000;
      std::size_t expected = 0;
      while (expected < most && next < lines.size() && !StartsWithStop(lines[next], stops)) ++expected, ++next;
      // Skipping must halt in front of the stopping line without using up any of it: the ReadLine
      // below has to return that line whole.
      ASSERT_EQ(file.SkipLines(most, stops), expected) << testing::PrintToString(bytes) << " line " << next;
      ASSERT_EQ(file.AtEnd(), next == lines.size()) << testing::PrintToString(bytes);
      if (next == lines.size()) break;
      Text line;
      file.ReadLine(line);
      ASSERT_EQ(std::string(line.View()), lines[next++]) << testing::PrintToString(bytes);
    }
    // At the end there is nothing left to pass, and asking again must not count a line.
    ASSERT_EQ(file.SkipLines(5, {}), 0u);
  }
}

TEST(TextFile, SkippingLinesPassesWhatReadingThemWould) {
  // As long as the part that is looked at to choose how the file reads, so the random pieces come
  // after that choice. The line end lets them start a line of their own.
  const std::string head = std::string(TextFile::kSniffedBytes, 'h') + "\r\n";
  ExpectSkippingPassesWhatReadingThemWould({"\r", "\n", "*", "-", " ", "x", "\t", "\x1A", "7", "\r"}, head, 1917);
}

TEST(TextFile, SkippingUtf8LinesPassesWhatReadingThemWould) {
  // The two-byte character at the front lets the file be taken for UTF-8 from its first bytes,
  // before the random pieces.
  const std::string head = "\xC3\xA9" + std::string(TextFile::kSniffedBytes, 'h') + "\r\n";
  ExpectSkippingPassesWhatReadingThemWould({"\r", "\n", "*", "-", " ", "x", "\xEF\xBB\xBF", "\xE2\x80\x8B",
                                            "\xD0\x96", "\xE2\x80\x9C", "\xC3\xA9", "7", "\r\n"},
                                           head, 1918);
}

// Passing repeats of a line against reading on line by line: lines of a
// few kinds, many of them repeated, CR LF and CR ends, reads cut anywhere.
TEST(TextFile, SkippingRepeatsPassesExactlyTheSameLines) {
  RandomState random{1453};
  // "\nx" is there for what it does after a lone CR: its LF joins that CR into one line end and
  // the line reads as "x". The lines in the file are therefore not simply the pieces written,
  // which is why the reference is read back below.
  const std::string lines[] = {"*", "- A", "", "\nx", "ab", std::string(40, 'w'), "*"};
  const std::string ends[] = {"\r\n", "\r", "\r\n", "\r\n"};
  for (int trial = 0; trial < 3000; ++trial) {
    std::string bytes;
    for (int i = RandomBelow(random, 12); i > 0; --i) {
      const std::string line = lines[RandomBelow(random, 7)] + ends[RandomBelow(random, 4)];
      // Up to 300 copies in a row, so a run of repeats can stretch over many short reads.
      for (int repeat = 1 + RandomBelow(random, 300); repeat > 0; --repeat) bytes += line;
    }
    if (RandomBelow(random, 3) == 0) bytes += "tail";
    // Text and line end together: "ab" ended by CR is no repeat of "ab" ended by CR LF.
    struct Read {
      std::string text;
      LineEnd end;
    };
    std::vector<Read> reference;
    {
      MemoryMachine machine;
      machine.AddFile("F.TXT", bytes);
      TextFile file(machine);
      file.Open("F.TXT");
      Text line;
      LineShape shape;
      while (!file.AtEnd()) {
        file.ReadLine(line, shape, [](std::string_view) {});
        reference.push_back({std::string(line.View()), shape.end});
      }
    }
    MemoryMachine machine;
    machine.SetReadChunk(1 + RandomBelow(random, 5000));
    machine.AddFile("F.TXT", bytes);
    TextFile file(machine);
    file.Open("F.TXT");
    std::size_t next = 0;
    Text line;
    LineShape shape;
    while (!file.AtEnd()) {
      file.ReadLine(line, shape, [](std::string_view) {});
      ASSERT_EQ(std::string(line.View()), reference[next].text) << trial;
      ++next;
      // SkipRepeats is asked only after a line that ended in CR LF or CR. The unended "tail", for
      // one, is just read.
      if (shape.end != LineEnd::kCarriageReturnLineFeed && shape.end != LineEnd::kCarriageReturn) continue;
      std::size_t expected = 0;
      // `next` already points past the line just read, so that line is at next - 1. With five
      // equal lines the first is read, `expected` becomes 4, and `next` moves on to the sixth.
      while (next + expected < reference.size() && reference[next + expected].text == reference[next - 1].text &&
             reference[next + expected].end == shape.end) {
        ++expected;
      }
      ASSERT_EQ(file.SkipRepeats(line.View(), shape.end), expected) << trial << " after line " << next;
      next += expected;
    }
    // Each reference line was either read or skipped, so none was lost or counted twice.
    ASSERT_EQ(next, reference.size()) << trial;
  }
}

// The line walk byte by byte, as its contract says, for the fast walks.
LineWalk PlainWalk(const char* at, const char* end, const char before[2], std::size_t most, FirstBytes stops) {
  std::size_t lines = 0;
  // With no lines wanted, nothing is looked at, not even a Ctrl-Z at the first byte.
  if (most == 0) return {LineWalk::kCounted, at, 0};
  char two_back = before[0], one_back = before[1];
  for (; at < end; ++at) {
    const char byte = *at;
    // Tested first, so a Ctrl-Z at a line start is reported as the end of the file even when
    // control bytes are stops.
    if (byte == '\x1A') return {LineWalk::kEndOfFileByte, at, lines};
    // A line starts after CR, unless this byte is the LF that belongs to it, or after the whole CR
    // LF pair. An LF without a CR before it starts nothing.
    const bool starts = (one_back == '\r' && byte != '\n') || (one_back == '\n' && two_back == '\r');
    // CR is left out of the controls because at a line start it ends an empty line and is not that
    // line's first byte.
    const bool chosen = (byte != '\0' && (byte == stops.first || byte == stops.second)) ||
                        (stops.blanks_and_controls && static_cast<unsigned char>(byte) <= ' ' && byte != '\r') ||
                        (stops.non_ascii && static_cast<unsigned char>(byte) >= 0x80);
    if (starts && chosen) return {LineWalk::kFirstByte, at, lines};
    // A line is counted at its CR, and the walk halts right after it. For "a\r\nb" with `most` 1
    // it halts on the LF, which the next walk can place only through its `before` bytes.
    if (byte == '\r' && ++lines == most) return {LineWalk::kCounted, at + 1, lines};
    two_back = one_back, one_back = byte;
  }
  return {LineWalk::kEndOfRange, end, lines};
}

// Both fast walks against the plain one, on random bytes of the kinds that
// end or mark lines, at every length, alignment and line count.
TEST(WalkLines, TheFastWalksStopWhereThePlainOneDoes) {
  RandomState random{1066};
  const char alphabet[] = {'\r', '\n', '*', '-', ' ', 'x', '\t', '\x1A', 'y', '\r', 'z', '\xD0'};
  const FirstBytes choices[] = {{'*', '\0', false}, {'-', '\0', false}, {'*', '-', true, true}, {}};
  for (int trial = 0; trial < 20000; ++trial) {
    std::string bytes(RandomBelow(random, 200), ' ');
    // Odd trials use the first seven bytes only, without Ctrl-Z or a byte above 0x7F, so walks get
    // further.
    for (char& c : bytes) c = alphabet[RandomBelow(random, trial % 2 ? 7 : 12)];
    // Drawn from CR, LF and '*', so a range can begin after a CR, after a CR LF, after a bare LF
    // or inside a line.
    const char before[2] = {alphabet[RandomBelow(random, 3)], alphabet[RandomBelow(random, 3)]};
    const std::size_t most = RandomBelow(random, 3) == 0 ? RandomBelow(random, 5) : 100000;
    const FirstBytes stops = choices[RandomBelow(random, 4)];
    const char* begin = bytes.data();
    const char* end = begin + bytes.size();
    const LineWalk plain = PlainWalk(begin, end, before, most, stops);
    for (const bool wide : {false, true}) {
      // The wide walk runs only where it is available; elsewhere the test covers the narrow one
      // alone.
      if (wide && !line_walks::WideAvailable()) continue;
      const LineWalk fast = wide ? line_walks::Wide(begin, end, before, most, stops)
                                 : line_walks::Narrow(begin, end, before, most, stops);
      ASSERT_EQ(fast.stop, plain.stop) << trial << (wide ? " wide" : " narrow");
      ASSERT_EQ(fast.at - begin, plain.at - begin) << trial << (wide ? " wide" : " narrow");
      ASSERT_EQ(fast.lines, plain.lines) << trial << (wide ? " wide" : " narrow");
    }
  }
}

// The span of printable ASCII against a plain count, with the bytes at both
// edges of the range at every place of the sixteen-byte steps.
TEST(PrintableAsciiSpan, CountsWhatAPlainCountCounts) {
  RandomState random{1492};
  // The first three are printable, with ' ' and '~' as the two edges of the range; 0x1F and 0x7F
  // lie just outside it.
  const char alphabet[] = {' ', '~', 'a', '\x1F', '\x7F', '\x80', '\xFF', '\r'};
  for (int trial = 0; trial < 5000; ++trial) {
    std::string bytes(RandomBelow(random, 100), 'x');
    // One byte in eight is drawn from the whole alphabet, and five of its eight kinds end the
    // span. That is about one ending byte in thirteen, so spans often run past a sixteen-byte
    // step.
    for (char& c : bytes) c = RandomBelow(random, 8) == 0 ? alphabet[RandomBelow(random, 8)] : alphabet[RandomBelow(random, 3)];
    // Where char is signed, 0x80 and 0xFF are negative and fall below ' '; where it is not, they
    // lie above '~'. Either way they end the span.
    const std::size_t plain = static_cast<std::size_t>(
        std::find_if(bytes.begin(), bytes.end(), [](char c) { return c < ' ' || c > '~'; }) - bytes.begin());
    ASSERT_EQ(PrintableAsciiSpan(bytes.data(), bytes.data() + bytes.size()), plain) << trial;
    // With room after the end, of the same bytes: the end bounds it all the same.
    std::string with_room = bytes + std::string(16, 'x');
    // The bytes after the end are often printable too, so a span that ran on into them would come
    // out too long.
    for (std::size_t at = bytes.size(); at < with_room.size(); ++at) with_room[at] = alphabet[RandomBelow(random, 8)];
    ASSERT_EQ(PrintableAsciiSpanWithRoom(with_room.data(), with_room.data() + bytes.size()), plain) << trial;
  }
}

// The fast search against a plain one, on random bytes of few kinds, every
// alignment and length, so matches and stops fall across its 16-byte steps.
TEST(FindNeedleOrStop, FindsWhatAPlainSearchFinds) {
  RandomState random{7};
  const char alphabet[] = {'1', '2', '3', '\x1A', 'x'};
  for (int trial = 0; trial < 3000; ++trial) {
    std::string bytes(RandomBelow(random, 80), ' ');
    for (char& c : bytes) c = alphabet[RandomBelow(random, 5)];
    // The needle is "1", "12" or "123", so the search is tried with one byte and with more.
    const std::string needle = std::string("123").substr(0, 1 + RandomBelow(random, 3));
    // A start inside the buffer varies the alignment. An empty buffer has no place to choose, so 0
    // is used.
    const std::size_t from = bytes.empty() ? 0 : RandomBelow(random, static_cast<std::uint16_t>(bytes.size()));
    const char* begin = bytes.data() + from;
    const char* end = bytes.data() + bytes.size();
    const char* plain = begin;
    // The first of three things halts it: Ctrl-Z, a whole needle, or the end, which is also the
    // answer when nothing is found. A needle cut off by the end is no match, and the length test
    // keeps the view inside the range.
    while (plain < end && *plain != '\x1A' &&
           !(static_cast<std::size_t>(end - plain) >= needle.size() && std::string_view(plain, needle.size()) == needle)) {
      ++plain;
    }
    ASSERT_EQ(FindNeedleOrStop(begin, end, needle, '\x1A') - bytes.data(), plain - bytes.data()) << bytes << " " << needle;
  }
}

TEST(FindNeedleAfterLineEndOrStop, FindsWhatAPlainSearchFinds) {
  RandomState random{8};
  const char alphabet[] = {'1', '2', '\r', '\n', '\x1A', 'x'};
  for (int trial = 0; trial < 5000; ++trial) {
    std::string bytes(RandomBelow(random, 90), ' ');
    for (char& c : bytes) c = alphabet[RandomBelow(random, 6)];
    // "121" begins and ends with the same byte, so in "12121" one candidate overlaps the next.
    const std::string needle = std::string("121").substr(0, 1 + RandomBelow(random, 3));
    const std::size_t from = bytes.empty() ? 0 : RandomBelow(random, static_cast<std::uint16_t>(bytes.size()));
    const char* begin = bytes.data() + from;
    const char* end = bytes.data() + bytes.size();
    const auto matches = [&](const char* at) {
      // The beginning of the range counts as a line start whatever stands before it, and testing
      // that first keeps at[-1] from reading in front of the range. CR and LF each count, so the
      // place between a CR and its LF is a line start too.
      const bool line_start = at == begin || at[-1] == '\r' || at[-1] == '\n';
      return line_start && static_cast<std::size_t>(end - at) >= needle.size() &&
             std::string_view(at, needle.size()) == needle;
    };
    const char* plain = begin;
    while (plain < end && *plain != '\x1A' && !matches(plain)) ++plain;
    ASSERT_EQ(FindNeedleAfterLineEndOrStop(begin, end, needle, '\x1A') - bytes.data(), plain - bytes.data())
        << trial;
  }
}

// Longer runs, so that matches fall across the 64-byte steps, with the
// control bytes that look like a line end to the wide search's first compare.
TEST(FindNeedleAfterLineEndOrStop, ControlBytesThatLookLikeLineEndsAreNone) {
  RandomState random{9};
  const char alphabet[] = {'1', '2', '\r', '\n', 'x', '\t', '\x08', '\x0B', '\x0C', '\x0E', '\x0F'};
  for (int trial = 0; trial < 5000; ++trial) {
    std::string bytes(RandomBelow(random, 300), ' ');
    // Ctrl-Z is rare here, about one byte in 300. At one in six, as in the test above, most
    // searches would halt long before a 64-byte step was filled.
    for (char& c : bytes) c = RandomBelow(random, 300) == 0 ? '\x1A' : alphabet[RandomBelow(random, 11)];
    const std::string needle = std::string("121").substr(0, 1 + RandomBelow(random, 3));
    const std::size_t from = bytes.empty() ? 0 : RandomBelow(random, static_cast<std::uint16_t>(bytes.size()));
    const char* begin = bytes.data() + from;
    const char* end = bytes.data() + bytes.size();
    const auto matches = [&](const char* at) {
      // Only CR and LF make a line start; a needle after a tab or one of the other control bytes
      // must be passed over.
      const bool line_start = at == begin || at[-1] == '\r' || at[-1] == '\n';
      return line_start && static_cast<std::size_t>(end - at) >= needle.size() &&
             std::string_view(at, needle.size()) == needle;
    };
    const char* plain = begin;
    while (plain < end && *plain != '\x1A' && !matches(plain)) ++plain;
    ASSERT_EQ(FindNeedleAfterLineEndOrStop(begin, end, needle, '\x1A') - bytes.data(), plain - bytes.data())
        << trial;
  }
}

}  // namespace
}  // namespace greetpad
