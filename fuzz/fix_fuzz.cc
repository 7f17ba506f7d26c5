// Arbitrary bytes through the UTF-8 detection and greetpad-check --fix, the
// bytes handed over in pieces of arbitrary sizes. Fails (aborts) where the
// detection in pieces differs from the detection of the whole, the fix in
// pieces differs from the fix of the whole, the fixed bytes grow beyond
// eight times the file's, a line end is left other than CR LF, the lines
// differ in number from the file's, a fixed file that is not UTF-8 would be
// fixed again, or the programs' reader reads from the fixed file other lines
// than the file's own, each character in code page 437 and struck as a
// printer strikes it (tabs, backspaces, stray controls dropped), the blanks
// at the ends dropped; or where rewrapping the fixed records is not the
// same in pieces, loses or moves a character other than a blank or a line
// end, or changes on a second rewrap.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include <vector>

#include "check/encoding.h"
#include "check/fix.h"
#include "check/wrap.h"
#include "fuzz/fuzz_input.h"
#include "platform/cp437.h"
#include "platform/memory/memory_machine.h"
#include "platform/toolkit/text_file.h"
#include "platform/unicode.h"

namespace {

using namespace greetpad;

// CR LF, CR alone and LF alone each end a line, as the fix counts them.
std::size_t LineEnds(const std::string& bytes) {
  std::size_t ends = 0;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
    if (bytes[at] == '\r' || bytes[at] == '\n') ++ends;
  }
  return ends;
}

bool OnlyCrLfEnds(const std::string& bytes) {
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (bytes[at] == '\r' && (at + 1 == bytes.size() || bytes[at + 1] != '\n')) return false;
    if (bytes[at] == '\n' && (at == 0 || bytes[at - 1] != '\r')) return false;
  }
  return true;
}

// A code page 437 line as a printer strikes it: a tab blanks to the next
// stop of every 8 columns, a backspace steps back a column, a blank strikes
// nothing over a letter, an underline yields to a letter, else the letter
// struck last stays; an escape and its sequence, NUL, bell, vertical tab
// and form feed strike nothing. The blanks after the text are dropped.
std::string Struck(const std::string& line) {
  std::string row;
  std::size_t head = 0;
  const auto strike = [&](char c) {
    if (head == row.size()) {
      row += c;
    } else if (c != ' ' && (row[head] == ' ' || c != '_')) {
      row[head] = c;
    }
    ++head;
  };
  for (std::size_t at = 0; at < line.size(); ++at) {
    const char c = line[at];
    if (c == '\x1B' && at + 1 < line.size() && line[at + 1] == '[') {
      // ECMA-48: parameter bytes, then intermediate bytes, then the final byte.
      for (at += 2; at < line.size() && line[at] >= 0x30 && line[at] <= 0x3F;) ++at;
      while (at < line.size() && line[at] >= 0x20 && line[at] <= 0x2F) ++at;
      if (at == line.size() || line[at] < 0x40 || line[at] > 0x7E) --at;  // no final byte
    } else if (c == '\b') {
      head -= head > 0 ? 1 : 0;
    } else if (c == '\t') {
      do strike(' '); while (head % 8 != 0);
    } else if (c != '\x1B' && c != '\0' && c != '\a' && c != '\v' && c != '\f') {
      strike(c);
    }
  }
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

// Composed UTF-8 as code page 437 bytes (a character without a form as 0).
std::string InCp437(const std::string& utf8) {
  std::string cp437;
  for (std::size_t at = 0; at < utf8.size();) {
    const Utf8Character character = DecodeUtf8(std::string_view(utf8).substr(at));
    if (character.length == 0) return cp437;
    cp437 += static_cast<char>(character.code < 0x80 ? character.code : std::max(0, Cp437ByteOf(character.code)));
    at += character.length;
  }
  return cp437;
}

// The file's lines as the fix splits them, each character as code page 437.
std::vector<std::string> IntendedLines(const std::string& bytes, bool utf8) {
  std::vector<std::string> lines(1);
  std::size_t at = 0;
  while (utf8 && bytes.compare(at, 3, "\xEF\xBB\xBF") == 0) at += 3;  // every mark at the start goes
  while (at < bytes.size()) {
    const char c = bytes[at];
    if (c == '\r' || c == '\n') {
      at += c == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n' ? 2 : 1;
      lines.emplace_back();
    } else if (!utf8 || static_cast<unsigned char>(c) < 0x80) {
      lines.back() += c;
      ++at;
    } else {
      // A line is composed first (an e and a combining acute is é).
      const Utf8Character character = DecodeUtf8(std::string_view(bytes).substr(at));
      lines.back() += std::string_view(bytes).substr(at, character.length);
      at += character.length;
    }
  }
  for (std::string& line : lines) line = Struck(utf8 ? InCp437(unicode::ComposedNfc(line)) : line);
  if (lines.back().empty()) lines.pop_back();  // the last line end begins no line
  return lines;
}

// What the programs' reader makes of those lines: up to a Ctrl-Z, each cut
// to its longest line.
std::vector<std::string> AsRead(const std::vector<std::string>& lines) {
  std::vector<std::string> read;
  for (const std::string& line : lines) {
    const std::size_t end = line.find('\x1A');
    if (end == std::string::npos) {
      read.push_back(line.substr(0, TextFile::kLongestLine));
      continue;
    }
    if (end > 0) read.push_back(line.substr(0, std::min(end, TextFile::kLongestLine)));
    break;
  }
  return read;
}

// The lines as the programs read them, in code page 437 bytes; none where
// the reader takes the bytes for UTF-8 (code page 437 text that happens to
// be valid UTF-8 is read as UTF-8).
std::optional<std::vector<std::string>> ReadBack(const std::string& bytes) {
  MemoryMachine machine;
  machine.AddFile("F", bytes);
  TextFile file(machine);
  file.Open("F");
  std::vector<std::string> lines;
  for (Text line; !file.AtEnd();) {
    file.ReadLine(line);
    if (file.ReadsUtf8()) return std::nullopt;
    std::string cp437;
    for (std::size_t at = 0; at < line.View().size();) {
      const Utf8Character character = DecodeUtf8(line.View().substr(at));
      cp437 += static_cast<char>(character.code < 0x80 ? character.code : Cp437ByteOf(character.code));
      at += character.length;
    }
    lines.push_back(cp437);
  }
  if (file.ReadsUtf8()) return std::nullopt;  // known once the first block is in, lines or none
  return lines;
}

std::string Wrap(const std::string& bytes, std::size_t limit, bool utf8, std::size_t piece) {
  RecordWrapper wrapper(limit, utf8);
  std::string out;
  for (std::size_t at = 0; at < bytes.size(); at += piece) wrapper.Take(std::string_view(bytes).substr(at, piece), out);
  wrapper.Finish(out);
  return out;
}

std::string WithoutBlanksAndEnds(const std::string& bytes) {
  std::string kept;
  for (const char c : bytes) {
    if (c != ' ' && c != '\r' && c != '\n') kept += c;
  }
  return kept;
}

// Rewrapping a fixed file's records: the same in pieces, every character
// but blanks and line ends kept in order, the lines that begin with "*" as
// many, and a second rewrap changes nothing.
void CheckWrapped(const std::string& fixed, std::size_t limit, bool utf8, std::size_t piece) {
  const std::string wrapped = Wrap(fixed, limit, utf8, fixed.size() + 1);
  if (Wrap(fixed, limit, utf8, piece) != wrapped) std::abort();
  if (WithoutBlanksAndEnds(wrapped) != WithoutBlanksAndEnds(fixed)) std::abort();
  const auto stars = [](const std::string& bytes) {
    std::size_t count = bytes.starts_with('*') ? 1 : 0;
    for (std::size_t at = bytes.find("\n*"); at != std::string::npos; at = bytes.find("\n*", at + 1)) ++count;
    return count;
  };
  if (stars(wrapped) != stars(fixed)) std::abort();
  if (Wrap(wrapped, limit, utf8, piece) != wrapped) std::abort();
}

// Fixing keeps UTF-8 as UTF-8: the same in pieces, and a second fix
// changes nothing.
void CheckUtf8Kept(const std::string& bytes, std::size_t piece, bool utf8) {
  const FixedFile kept = FixDataFile(bytes);
  DataFileFixer fixer(utf8);
  std::string in_pieces;
  for (std::size_t at = 0; at < bytes.size(); at += piece) fixer.Take(std::string_view(bytes).substr(at, piece), in_pieces);
  fixer.Finish(in_pieces);
  if (in_pieces != kept.bytes || fixer.Changed() != kept.changed) std::abort();
  if (!OnlyCrLfEnds(kept.bytes)) std::abort();
  if (kept.unmappable.empty() && utf8 && FixDataFile(kept.bytes).changed) std::abort();
  if (kept.unmappable.empty()) CheckWrapped(kept.bytes, 4 + piece * 4, utf8, piece);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::size_t piece = 1 + input.Byte() % 17;
  const std::string bytes = input.Rest();
  Utf8Detector detector;
  detector.StartLine(1);
  for (std::size_t at = 0; at < bytes.size(); at += piece) detector.Take(std::string_view(bytes).substr(at, piece));
  detector.EndLine();
  const bool utf8 = LooksLikeUtf8(bytes);
  if (detector.Finding().is_utf8 != utf8) std::abort();

  CheckUtf8Kept(bytes, piece, utf8);
  // Into code page 437, for systems of the PC's time.
  const FixedFile whole = FixDataFile(bytes, true);
  DataFileFixer fixer(utf8, true);
  std::string in_pieces;
  for (std::size_t at = 0; at < bytes.size(); at += piece) fixer.Take(std::string_view(bytes).substr(at, piece), in_pieces);
  fixer.Finish(in_pieces);
  if (in_pieces != whole.bytes || fixer.Changed() != whole.changed) std::abort();
  if (fixer.UnmappableCount() != whole.unmappable.size() && whole.unmappable.size() < DataFileFixer::kKeptUnmappable) {
    std::abort();
  }
  if (whole.bytes.size() > 8 * bytes.size()) std::abort();  // a tab is at most eight blanks
  if (!OnlyCrLfEnds(whole.bytes) || LineEnds(whole.bytes) != LineEnds(bytes)) std::abort();
  if (!LooksLikeUtf8(whole.bytes) && FixDataFile(whole.bytes, true).changed) std::abort();
  const auto read = ReadBack(whole.bytes);
  if (whole.unmappable.empty() && read && *read != AsRead(IntendedLines(bytes, utf8))) std::abort();
  return 0;
}
