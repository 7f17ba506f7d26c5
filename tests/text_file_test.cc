#include "platform/toolkit/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory/memory_machine.h"

namespace greetpad {
namespace {

std::vector<std::string> ReadAll(const std::string& bytes) {
  MemoryMachine machine;
  machine.AddFile("F.TXT", bytes);
  Console console(machine);
  TextFile file(console);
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
  std::string bytes;
  std::vector<std::string> lines;
};

TEST(TextFile, LineEndsCtrlZAndLongLines) {
  const std::string long_line = std::string(300, 'a') + "\r\nnext";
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
      {"8-bit bytes unchanged", std::string("\x82\xC9\x00\xFF\r\n", 6), {std::string("\x82\xC9\x00\xFF", 4)}},
  };
  for (const ReaderCase& c : cases) EXPECT_EQ(ReadAll(c.bytes), c.lines) << c.name;
}

TEST(TextFile, LinesAcrossBlockBoundaries) {
  // A CR at the very end of a block and its LF at the start of the next.
  std::string bytes(TextFile::kBlockSize - 1, 'x');
  bytes += "\r\nafter\r\n";
  const auto lines = ReadAll(bytes);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(255, 'x'));
  EXPECT_EQ(lines[1], "after");
}

TEST(TextFile, AMissingFileStopsWithErrorTwo) {
  MemoryMachine machine;
  Console console(machine);
  TextFile file(console);
  try {
    file.Open("NONE.TXT");
    FAIL();
  } catch (const ProgramHalt& halt) {
    EXPECT_EQ(halt.status, 2);
  }
  EXPECT_EQ(machine.OutputLines().at(0), "Runtime error 002 at 0000:0000.");
}

TEST(TextFile, AFailingReadStopsWithItsNumber) {
  MemoryMachine machine;
  machine.AddUnreadableFile("BAD.TXT", "first\r\n", io_error::kReadFault);
  Console console(machine);
  TextFile file(console);
  file.Open("BAD.TXT");
  Text line;
  file.ReadLine(line);
  EXPECT_EQ(line, "first");
  try {
    file.AtEnd();
    FAIL();
  } catch (const ProgramHalt& halt) {
    EXPECT_EQ(halt.status, 161);
  }
  EXPECT_EQ(machine.OutputLines().at(0), "Runtime error 161 at 0000:0000.");
}

}  // namespace
}  // namespace greetpad
