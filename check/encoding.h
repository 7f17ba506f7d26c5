// What the checker needs of text encodings: data bytes shown safely on a
// terminal, and whether a file is written in UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace greetpad {

// Data bytes as a report shows them: printable ASCII as it is, a backslash
// doubled, bytes 128 to 255 as their code page 437 glyph in UTF-8 (what the
// programs show), and every control byte (0 to 31, 127) as \xNN. So no
// control character, C1 byte or invalid UTF-8 reaches the terminal. With
// `quotes`, in double quotes.
std::string QuotedForTerminal(std::string_view bytes, bool quotes = true);
// UTF-8 text (a settings file's) as it is safe to show: printable ASCII and
// valid characters from U+00A0 as they are, a doubled backslash, and every
// other byte as \xNN (a C1 control, a stray byte, an escape).
std::string Utf8ForTerminal(std::string_view text);

// Whether a file is UTF-8: it holds bytes above 127 and all of them form
// valid UTF-8 characters. A file that only begins with the bytes of a
// byte-order mark is code page 437 ("∩╗┐") like any other.
// The 8-bit encoding other than code page 437 that a file seems written in:
// letters of Latin-1 inside words (é, ü, ï next to ASCII letters), where
// code page 437 shows Greek and mathematical signs, and more of them than
// code page 437's own accented letters inside words. Windows-1252 where its
// marks from 0x80 to 0x9F stand at the edges of words as well. The German ß
// (0xE1 in code page 437, á in Latin-1) is no evidence either way.
// Other scripts' 8-bit encodings (KOI8-R, Windows-1251, ISO-8859-2,
// ISO-8859-7, ...) are told by words whose bytes above 127 are not code page
// 437's letters, more of them than words in code page 437's letters; the
// encoding detector (uchardet) names the encoding from a sample of the file.
struct EightBitGuess {
  std::string encoding;  // an iconv name ("latin1", "windows-1252", "koi8-r", ...), or empty
  std::string language;  // what it is written for ("Russian", "Central European", ...), or empty
  std::size_t line = 0, column = 0;
  unsigned char byte = 0;  // the first letter that tells
};

class EightBitGuesser {
 public:
  static constexpr std::size_t kSampleBytes = 256 * 1024;
  static constexpr std::size_t kLeastForeignWords = 3;
  // The next bytes begin at `column` of `line`, after the byte `before` (0 at a line's start).
  void StartLine(std::size_t line, std::size_t column, char before);
  void Take(std::string_view bytes);
  void EndLine() {
    Judge('\0');
    EndWord();
  }
  EightBitGuess Guess() const;

 private:
  bool TakeAscii(std::string_view bytes);
  void Judge(char after);
  void EndWord();

  std::size_t line_ = 0, column_ = 1;
  char before_ = '\0';
  unsigned char held_ = 0;  // a byte above 127, judged by the byte after it
  bool held_after_letter_ = false, held_after_ascii_letter_ = false;
  std::size_t held_column_ = 0;
  std::size_t latin_letters_ = 0, cp437_letters_ = 0, windows_marks_ = 0;
  EightBitGuess first_;
  // The word being read: its bytes above 127, and where the first stands.
  std::string word_high_;
  std::string word_sample_;  // the word from its first byte above 127 on
  bool word_has_ascii_ = false;
  std::size_t word_column_ = 0;
  std::size_t cp437_words_ = 0, foreign_words_ = 0;
  EightBitGuess first_foreign_;
  std::string sample_;  // the file's first words with bytes above 127, from the first of them on, for the detector
};

struct Utf8Finding {
  bool is_utf8 = false;
  bool byte_order_mark = false;
  std::size_t line = 0, column = 0;  // of the first UTF-8 character
  bool mark_without_utf8 = false;    // the mark's bytes first, and bytes that are no UTF-8 after it
  EightBitGuess eight_bit;           // where the file is not UTF-8
  bool holds_non_utf8 = false;       // a byte that is no UTF-8, anywhere
};

class Utf8Detector {
 public:
  // The next bytes begin at `column` (from 1) of `line`, after the byte
  // `before` of that line (0 at its start).
  void StartLine(std::size_t line, std::size_t column = 1, char before = '\0');
  void Take(std::string_view bytes);
  void EndLine();
  Utf8Finding Finding() const;

 private:
  void TakeByte(unsigned char byte);
  void Complete();

  std::size_t line_ = 0, column_ = 1;
  std::string pending_;  // the bytes of a character not yet complete
  bool found_ = false, invalid_ = false, byte_order_mark_ = false;
  std::size_t first_line_ = 0, first_column_ = 0;
  EightBitGuesser guesser_;
};

}  // namespace greetpad
