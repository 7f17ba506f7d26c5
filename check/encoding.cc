#include "check/encoding.h"

#include <uchardet.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/cp437.h"
#include "platform/unicode.h"

namespace greetpad {
namespace {

std::string Escaped(unsigned char byte) {
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
  return escaped;
}

}  // namespace

std::string QuotedForTerminal(std::string_view bytes, bool quotes) {
  std::string shown = quotes ? "\"" : "";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\\') {
      shown += "\\\\";
    } else if (byte < 0x20 || byte == 0x7F) {
      shown += Escaped(byte);
    } else if (byte < 0x80) {
      shown += c;
    } else {
      shown += Cp437Glyph(byte);
    }
  }
  return quotes ? shown + "\"" : shown;
}

namespace {

// A character that would not show as itself: one that shows nothing, or a
// mark with no letter before it to join (after a quote or a blank).
bool IsHidden(char32_t code, std::string_view before) {
  if (unicode::IsInvisible(code)) return true;
  if (!unicode::IsCombiningMark(code)) return false;
  return before.empty() || (static_cast<unsigned char>(before.back()) < 0x80 && !std::isalnum(static_cast<unsigned char>(before.back())));
}

std::string CodePointEscape(char32_t code) {
  char escaped[16];
  std::snprintf(escaped, sizeof escaped, "\\u{%04X}", static_cast<unsigned>(code));
  return escaped;
}

}  // namespace

std::string Utf8ForTerminal(std::string_view text) {
  std::string shown;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Character character = DecodeUtf8(text.substr(at));
    const auto byte = static_cast<unsigned char>(text[at]);
    if (character.length > 1 && character.code >= 0xA0) {
      const bool hidden = IsHidden(character.code, text.substr(0, at));
      shown += hidden ? CodePointEscape(character.code) : std::string(text.substr(at, character.length));
      at += character.length;
      continue;
    }
    shown += byte < 0x80 ? QuotedForTerminal(text.substr(at, 1), false) : Escaped(byte);
    ++at;
  }
  return shown;
}

namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A byte that may be part of a word: a letter, or another byte above 127.
bool IsWordByte(char c) { return IsAsciiLetter(c) || static_cast<unsigned char>(c) >= 0x80; }

}  // namespace

void EightBitGuesser::StartLine(std::size_t line, std::size_t column, char before) {
  EndWord();
  word_has_ascii_ = IsAsciiLetter(before);
  line_ = line;
  column_ = column;
  before_ = before;
  held_ = 0;
}

void EightBitGuesser::Take(std::string_view bytes) {
  if (TakeAscii(bytes)) return;
  for (const char c : bytes) {
    if (held_ != 0) Judge(c);
    const auto byte = static_cast<unsigned char>(c);
    if (!IsWordByte(c)) {
      EndWord();
    } else if (byte >= 0x80) {
      if (word_high_.empty()) word_column_ = column_;
      word_high_ += c;
      word_sample_ += c;
    } else {
      word_has_ascii_ = true;
      if (!word_high_.empty()) word_sample_ += c;
    }
    if (byte >= 0x80) {
      held_ = byte;
      held_after_letter_ = IsWordByte(before_);
      held_after_ascii_letter_ = IsAsciiLetter(before_);
      held_column_ = column_;
    }
    before_ = c;
    ++column_;
  }
}

// Bytes below 128 while no word with a byte above 127 is open, as most
// lines are: they end words that hold nothing to judge, and only the
// column, the byte before and whether the last word holds letters move.
bool EightBitGuesser::TakeAscii(std::string_view bytes) {
  if (held_ != 0 || !word_high_.empty() || bytes.empty() || !unicode::IsAscii(bytes)) return false;
  const auto last_non_word = std::find_if(bytes.rbegin(), bytes.rend(), [](char c) { return !IsWordByte(c); });
  word_has_ascii_ = last_non_word == bytes.rend() ? true : last_non_word != bytes.rbegin();
  before_ = bytes.back();
  column_ += bytes.size();
  return true;
}

void EightBitGuesser::Judge(char after) {
  const unsigned char byte = held_;
  if (byte == 0) return;
  held_ = 0;
  // Inside a word, and next to at least one ASCII letter: a run of frame
  // glyphs is no word.
  const bool inside_word = held_after_letter_ && IsWordByte(after) && (held_after_ascii_letter_ || IsAsciiLetter(after));
  if (byte >= 0x80 && byte <= 0x9F && !inside_word) ++windows_marks_;
  if (!inside_word) return;
  if (byte <= 0xA5) ++cp437_letters_;
  const bool latin_letter = byte >= 0xC0 && byte != 0xD7 && byte != 0xF7 && byte != 0xE1;
  if (!latin_letter) return;
  if (latin_letters_++ == 0) first_ = {"", "", line_, held_column_, byte};
}

// A word of code page 437 letters (0x80 to 0xA5, and ß), of something else,
// or of frame glyphs: a run of at most two distinct bytes with no letter.
void EightBitGuesser::EndWord() {
  if (word_high_.empty()) {  // nothing to judge, and nothing sampled
    word_has_ascii_ = false;
    return;
  }
  if (sample_.size() < kSampleBytes) sample_ += word_sample_ + " ";
  const bool cp437 = std::all_of(word_high_.begin(), word_high_.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0xA5 || byte == 0xE1;
  });
  std::string distinct = word_high_;
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  const bool frame = !word_has_ascii_ && distinct.size() <= 2;
  if (cp437) {
    ++cp437_words_;
  } else if (!frame && word_high_.size() + (word_has_ascii_ ? 1 : 0) >= 2) {
    if (foreign_words_++ == 0) {
      first_foreign_ = {"", "", line_, word_column_, static_cast<unsigned char>(word_high_.front())};
    }
  }
  word_high_.clear();
  word_sample_.clear();
  word_has_ascii_ = false;
}

namespace {

struct KnownEncoding {
  std::string_view detected, iconv, language;
  bool latin_script = false;  // its letters are Latin letters with marks
};

// The detector's names of the 8-bit encodings of other scripts.
constexpr KnownEncoding kKnownEncodings[] = {
    {"KOI8-R", "koi8-r", "Russian"},
    {"KOI8-U", "koi8-u", "Ukrainian"},
    {"WINDOWS-1251", "windows-1251", "Cyrillic"},
    {"ISO-8859-5", "iso-8859-5", "Cyrillic"},
    {"IBM866", "cp866", "Cyrillic"},
    {"IBM855", "cp855", "Cyrillic"},
    {"MAC-CYRILLIC", "mac-cyrillic", "Cyrillic"},
    {"ISO-8859-2", "iso-8859-2", "Central European", true},
    {"WINDOWS-1250", "windows-1250", "Central European", true},
    {"IBM852", "cp852", "Central European", true},
    {"ISO-8859-7", "iso-8859-7", "Greek"},
    {"WINDOWS-1253", "windows-1253", "Greek"},
    {"ISO-8859-9", "iso-8859-9", "Turkish", true},
    {"WINDOWS-1254", "windows-1254", "Turkish", true},
    {"ISO-8859-13", "iso-8859-13", "Baltic", true},
    {"WINDOWS-1257", "windows-1257", "Baltic", true},
    {"ISO-8859-8", "iso-8859-8", "Hebrew"},
    {"WINDOWS-1255", "windows-1255", "Hebrew"},
    {"ISO-8859-6", "iso-8859-6", "Arabic"},
    {"WINDOWS-1256", "windows-1256", "Arabic"},
    {"TIS-620", "tis-620", "Thai"},
};

const KnownEncoding* Detect(const std::string& sample) {
  const uchardet_t detector = uchardet_new();
  if (detector == nullptr) return nullptr;
  const KnownEncoding* known = nullptr;
  if (uchardet_handle_data(detector, sample.data(), sample.size()) == 0) {
    uchardet_data_end(detector);
    const std::string_view name = uchardet_get_charset(detector);
    for (const KnownEncoding& encoding : kKnownEncodings) {
      if (encoding.detected == name) known = &encoding;
    }
  }
  uchardet_delete(detector);
  return known;
}

}  // namespace

EightBitGuess EightBitGuesser::Guess() const {
  // Words of other scripts: the detector names their encoding; Western
  // European ones are told apart as below.
  // A few words are too few for the detector to tell another script; Latin
  // letters with marks next to ASCII letters are a Latin script's.
  const bool latin = latin_letters_ > 0 && latin_letters_ > cp437_letters_;
  if (foreign_words_ > 0 && foreign_words_ > cp437_words_) {
    const KnownEncoding* known = Detect(sample_);
    if (known != nullptr && (latin ? known->latin_script : foreign_words_ >= kLeastForeignWords)) {
      EightBitGuess guess = first_foreign_;
      guess.encoding = std::string(known->iconv);
      guess.language = std::string(known->language);
      return guess;
    }
  }
  if (!latin) return {};
  EightBitGuess guess = first_;
  guess.encoding = windows_marks_ > 0 ? "windows-1252" : "latin1";
  guess.language = "Western European";
  return guess;
}

void Utf8Detector::StartLine(std::size_t line, std::size_t column, char before) {
  line_ = line;
  column_ = column;
  guesser_.StartLine(line, column, before);
}

void Utf8Detector::Take(std::string_view bytes) {
  guesser_.Take(bytes);
  if (invalid_) return;  // not UTF-8: nothing more to learn
  for (std::size_t at = 0; at < bytes.size();) {
    if (pending_.empty()) {  // a run of ASCII only moves the column
      const std::size_t ascii = std::find_if(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end(),
                                             [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) -
                                bytes.begin();
      column_ += ascii - at;
      at = ascii;
      if (at == bytes.size()) break;
    }
    TakeByte(static_cast<unsigned char>(bytes[at++]));
  }
}

void Utf8Detector::TakeByte(unsigned char byte) {
  if (pending_.empty() && byte < 0x80) {
    ++column_;
    return;
  }
  pending_ += static_cast<char>(byte);
  const std::size_t wanted = Utf8LengthAfterLead(static_cast<unsigned char>(pending_[0]));
  const bool continuation = pending_.size() == 1 || (byte & 0xC0) == 0x80;
  if (wanted <= 1 || !continuation) {
    invalid_ = true;
    return;
  }
  if (pending_.size() == wanted) Complete();
}

void Utf8Detector::Complete() {
  const Utf8Character character = DecodeUtf8(pending_);
  pending_.clear();
  if (character.length == 0) {
    invalid_ = true;
    return;
  }
  if (!found_) {
    found_ = true;
    first_line_ = line_;
    first_column_ = column_;
    byte_order_mark_ = character.code == 0xFEFF && line_ == 1 && column_ == 1;
  }
  ++column_;
}

// A character cut by the line's end is no UTF-8 character.
void Utf8Detector::EndLine() {
  guesser_.EndLine();
  if (!pending_.empty()) invalid_ = true;
  pending_.clear();
}

Utf8Finding Utf8Detector::Finding() const {
  if (found_ && !invalid_) return {true, byte_order_mark_, first_line_, first_column_, false, {}};
  Utf8Finding finding;
  finding.mark_without_utf8 = found_ && byte_order_mark_;
  finding.eight_bit = guesser_.Guess();
  finding.holds_non_utf8 = invalid_;
  return finding;
}

}  // namespace greetpad
