#include "check/fix.h"

#include "check/encoding.h"
#include "platform/cp437.h"
#include "platform/host/recode.h"
#include "platform/unicode.h"

#include <algorithm>

namespace greetpad {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The code page 437 bytes that the programs read as line and file ends, or
// that a terminal takes as the start of a control.
bool IsStructuralByte(int byte) {
  return byte == 0x00 || byte == 0x09 || byte == 0x0A || byte == 0x0D || byte == 0x1A || byte == 0x1B;
}

}  // namespace

std::string PlainForm(std::string_view utf8_character) {
  switch (DecodeUtf8(utf8_character).code) {
    case U'\u201C': case U'\u201D': case U'\u201E': case U'\u201F': case U'\u2033': return "\"";
    case U'\u2018': case U'\u2019': case U'\u201A': case U'\u201B': case U'\u2032': return "'";
    case U'\u2010': case U'\u2011': case U'\u2012': case U'\u2013': case U'\u2014': case U'\u2015': case U'\u2212':
      return "-";
    case U'\u2026': return "...";
    case U'\u20AC': return "EUR";
    default: return AsciiTransliteration(utf8_character);
  }
}

void DataFileFixer::Take(std::string_view bytes, std::string& out) {
  std::string joined;
  if (!carry_.empty()) {
    joined = std::move(carry_) + std::string(bytes);
    carry_.clear();
    bytes = joined;
  }
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t next = Step(bytes, at, false, out);
    if (next == at) break;  // the rest waits for more bytes
    at = next;
  }
  carry_ = std::string(bytes.substr(at));
}

void DataFileFixer::Finish(std::string& out) {
  const std::string rest = std::move(carry_);
  carry_.clear();
  for (std::size_t at = 0; at < rest.size();) at = Step(rest, at, true, out);
  if (utf8_) FlushUtf8Line(out);
  if (!blanks_.empty()) ++lines_trimmed_, changed_ = true;  // the last line's, without a line end
  blanks_.clear();
}

void DataFileFixer::EndLine(std::string& out) {
  if (!blanks_.empty()) ++lines_trimmed_, changed_ = true;
  blanks_.clear();
  out += "\r\n";
  ++line_;
  column_ = out_column_ = 0;
}

void DataFileFixer::PutBlank(char c) {
  const std::size_t width = c == '\t' ? 8 - out_column_ % 8 : 1;
  if (c == '\t') ++tabs_expanded_, changed_ = true;
  blanks_.append(width, ' ');
  out_column_ += width;
}

void DataFileFixer::Put(std::string_view cp437, std::string& out) {
  out += blanks_;
  blanks_.clear();
  out += cp437;
  out_column_ += cp437.size();
}

// One line end or character from `at`; returns where the next begins, or
// `at` when it needs bytes that have not come yet (never when `last`).
std::size_t DataFileFixer::Step(std::string_view bytes, std::size_t at, bool last, std::string& out) {
  if (at_start_ && utf8_) {
    if (!last && bytes.size() - at < kByteOrderMark.size()) return at;
    // Every mark at the start goes, so that a second fix finds none.
    if (bytes.substr(at, kByteOrderMark.size()) == kByteOrderMark) {
      changed_ = true;
      return at + kByteOrderMark.size();
    }
    at_start_ = false;
  }
  at_start_ = false;
  const char c = bytes[at];
  if (c == '\r' || c == '\n') {
    if (c == '\r' && at + 1 == bytes.size() && !last) return at;
    const bool cr_lf = c == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n';
    if (!cr_lf) changed_ = true;
    if (utf8_) FlushUtf8Line(out);
    EndLine(out);
    return at + (cr_lf ? 2 : 1);
  }
  if (utf8_) {
    line_bytes_ += c;
    return at + 1;
  }
  return StepCharacter(bytes, at, last, out);
}

std::size_t DataFileFixer::StepCharacter(std::string_view bytes, std::size_t at, bool, std::string& out) {
  const char c = bytes[at];
  ++column_;
  if (c == ' ' || c == '\t') {
    PutBlank(c);
  } else {
    Put(std::string_view(&c, 1), out);
  }
  return at + 1;
}

// A UTF-8 line, composed first: an e with a combining acute is the é that
// code page 437 has.
void DataFileFixer::FlushUtf8Line(std::string& out) {
  std::string valid;
  std::size_t characters = column_;
  for (std::size_t at = 0; at < line_bytes_.size();) {
    const auto lead = static_cast<unsigned char>(line_bytes_[at]);
    const Utf8Character character = lead < 0x80 ? Utf8Character{lead, 1} : DecodeUtf8(std::string_view(line_bytes_).substr(at));
    ++characters;
    if (character.length == 0) {
      column_ = characters;
      Refuse(std::string_view(line_bytes_).substr(at, 1), true);
      ++at;
      continue;
    }
    valid += std::string_view(line_bytes_).substr(at, character.length);
    at += character.length;
  }
  const std::string composed = unicode::ComposedNfc(valid);
  if (composed != line_bytes_) changed_ = true;
  line_bytes_.clear();
  for (std::size_t at = 0; at < composed.size();) {
    const Utf8Character character = DecodeUtf8(std::string_view(composed).substr(at));
    const std::size_t length = character.length == 0 ? 1 : character.length;
    PutUtf8Character(std::string_view(composed).substr(at, length), out);
    at += length;
  }
}

void DataFileFixer::PutUtf8Character(std::string_view text, std::string& out) {
  ++column_;
  const char c = text.front();
  if (text.size() == 1) {
    if (c == ' ' || c == '\t') {
      PutBlank(c);
    } else {
      Put(text, out);
    }
    return;
  }
  if (!to_cp437_) return Put(text, out);
  changed_ = true;
  const int byte = Cp437ByteOf(DecodeUtf8(text).code);
  const bool has_form = byte >= 0 && !IsStructuralByte(byte);
  const std::string plain = !has_form && transliterate_ ? PlainForm(text) : "";
  if (!plain.empty()) {
    if (++replacement_count_ <= kKeptUnmappable) replacements_.push_back({line_, column_, std::string(text), plain});
    Put(plain, out);
  } else if (!has_form) {
    Refuse(text, false);
  } else {
    const char converted = static_cast<char>(byte);
    Put(std::string_view(&converted, 1), out);
  }
}

void DataFileFixer::Refuse(std::string_view character, bool invalid) {
  if (++unmappable_count_ <= kKeptUnmappable) unmappable_.push_back({line_, column_, std::string(character), invalid});
}

bool LooksLikeUtf8(std::string_view bytes) {
  Utf8Detector detector;
  detector.StartLine(1);
  detector.Take(bytes);
  detector.EndLine();
  return detector.Finding().is_utf8;
}

bool LooksLikeUtf16(std::string_view first) {
  if (first.starts_with("\xFF\xFE") || first.starts_with("\xFE\xFF")) return true;
  const std::size_t pairs = std::min<std::size_t>(first.size() / 2, 256);
  if (pairs < 2) return false;
  std::size_t even = 0, odd = 0;
  for (std::size_t i = 0; i < pairs; ++i) {
    even += first[2 * i] == '\0' ? 1 : 0;
    odd += first[2 * i + 1] == '\0' ? 1 : 0;
  }
  return std::max(even, odd) * 10 >= pairs * 9 && std::min(even, odd) * 10 <= pairs;
}

FixedFile FixDataFile(std::string_view bytes, bool to_cp437) {
  DataFileFixer fixer(LooksLikeUtf8(bytes), to_cp437);
  FixedFile fixed;
  fixer.Take(bytes, fixed.bytes);
  fixer.Finish(fixed.bytes);
  fixed.utf8 = fixer.Utf8();
  fixed.changed = fixer.Changed();
  fixed.tabs_expanded = fixer.TabsExpanded();
  fixed.lines_trimmed = fixer.LinesTrimmed();
  fixed.unmappable = fixer.KeptUnmappable();
  return fixed;
}

}  // namespace greetpad
