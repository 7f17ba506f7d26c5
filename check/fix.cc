#include "check/fix.h"

#include "check/encoding.h"
#include "check/stray_controls.h"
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

void StruckLine::Clear() {
  row_.clear();
  starts_.clear();
  first_ = cursor_ = 0;
}

void StruckLine::Append(std::string_view form) {
  starts_.push_back(row_.size());
  row_ += form;
  if (starts_.size() < 2 * kReach) return;
  // The columns no backspace can reach any more are forgotten.
  starts_.erase(starts_.begin(), starts_.begin() + kReach);
  first_ += kReach;
}

void StruckLine::Blanks(std::size_t count) {
  for (; count > 0; --count, ++cursor_) {
    if (cursor_ == Columns()) Append(" ");
  }
}

void StruckLine::Strike(std::string_view form) {
  if (cursor_ == Columns()) {
    Append(form);
  } else if (const std::size_t start = starts_[cursor_ - first_];
             std::string_view(row_).substr(start, End(cursor_) - start) == " " || form != "_") {
    Splice(start, End(cursor_) - start, form, cursor_ + 1);
  }
  ++cursor_;
}

void StruckLine::Join(std::string_view mark) {
  if (cursor_ == 0) return Strike(mark);
  Splice(End(cursor_ - 1), 0, mark, cursor_);
}

void StruckLine::Splice(std::size_t at, std::size_t length, std::string_view form, std::size_t first_after) {
  row_.replace(at, length, form);
  for (std::size_t index = first_after - first_; index < starts_.size(); ++index) starts_[index] += form.size() - length;
}

std::string_view StruckLine::Trimmed() const {
  std::string_view row = row_;
  while (row.ends_with(' ')) row.remove_suffix(1);
  return row;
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
  FlushLine(out);  // the last line's, without a line end
}

void DataFileFixer::EndLine(std::string& out) {
  out += "\r\n";
  ++line_;
  column_ = 0;
}

// One line end or byte of a line from `at`; returns where the next begins,
// or `at` when it needs bytes that have not come yet (never when `last`).
std::size_t DataFileFixer::Step(std::string_view bytes, std::size_t at, bool last, std::string& out) {
  if (at_start_ && utf8_) {
    if (!last && bytes.size() - at < kByteOrderMark.size()) return at;
    // Every mark at the start goes, so that a second fix finds none.
    if (bytes.substr(at, kByteOrderMark.size()) == kByteOrderMark) {
      changed_ = true;
      return at + kByteOrderMark.size();
    }
  }
  at_start_ = false;
  const char c = bytes[at];
  if (c != '\r' && c != '\n') {
    line_bytes_ += c;
    return at + 1;
  }
  if (c == '\r' && at + 1 == bytes.size() && !last) return at;
  const bool cr_lf = c == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n';
  if (!cr_lf) changed_ = true;
  FlushLine(out);
  EndLine(out);
  return at + (cr_lf ? 2 : 1);
}

// A UTF-8 line's valid characters, composed: an e with a combining acute is
// the é that code page 437 has. Each byte that is no UTF-8 is refused.
std::string DataFileFixer::ValidUtf8Line() {
  std::string valid;
  std::size_t characters = 0;
  for (std::size_t at = 0; at < line_bytes_.size(); ++characters) {
    const auto lead = static_cast<unsigned char>(line_bytes_[at]);
    const Utf8Character character = lead < 0x80 ? Utf8Character{lead, 1} : DecodeUtf8(std::string_view(line_bytes_).substr(at));
    if (character.length == 0) {
      column_ = characters + 1;
      Refuse(std::string_view(line_bytes_).substr(at, 1), true);
      ++at;
      continue;
    }
    valid += std::string_view(line_bytes_).substr(at, character.length);
    at += character.length;
  }
  column_ = 0;
  return unicode::ComposedNfc(valid);
}

// The line's text: its bytes, or in a UTF-8 file its valid characters
// composed.
std::string DataFileFixer::TakeLineText() {
  std::string text;
  text.swap(line_bytes_);
  if (!utf8_) return text;
  line_bytes_.swap(text);
  text = ValidUtf8Line();
  if (text != line_bytes_) changed_ = true;
  line_bytes_.clear();
  return text;
}

void DataFileFixer::StrikeLine(std::string_view text) {
  struck_.Clear();
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = utf8_ ? std::max<std::size_t>(DecodeUtf8(text.substr(at)).length, 1) : 1;
    ++column_;
    const std::string_view character = text.substr(at, length);
    at += length;
    if (character == "\x1B") {
      at = SkipControl(text, at);
    } else {
      PutCharacter(character);
    }
  }
}

void DataFileFixer::FlushLine(std::string& out) {
  const std::string text = TakeLineText();
  const std::size_t controls_before = controls_dropped_;
  StrikeLine(text);
  if (struck_.EndsInBlanks() || text.ends_with(' ') || text.ends_with('\t')) ++lines_trimmed_, changed_ = true;
  std::string_view fixed = struck_.Trimmed();
  // A mark that a dropped control kept from its letter joins it now.
  std::string composed;
  if (utf8_ && !to_cp437_ && controls_dropped_ > controls_before) fixed = composed = unicode::ComposedNfc(fixed);
  // Marks that a dropped control kept from the start go too.
  while (line_ == 1 && utf8_ && fixed.starts_with(kByteOrderMark)) fixed.remove_prefix(kByteOrderMark.size());
  out += fixed;
}

// After an escape, the rest of the control sequence it begins, "[", its
// parameters and its final byte (ESC [ 1 ; 3 1 m, a colour); returns where
// the text goes on.
std::size_t DataFileFixer::SkipControl(std::string_view line, std::size_t at) {
  ++controls_dropped_, changed_ = true;
  if (at == line.size() || line[at] != '[') return at;
  const auto within = [&](char low, char high) { return at < line.size() && line[at] >= low && line[at] <= high; };
  for (++at; within(0x30, 0x3F);) ++at;
  while (within(0x20, 0x2F)) ++at;
  if (within(0x40, 0x7E)) ++at;
  return at;
}

void DataFileFixer::PutCharacter(std::string_view character) {
  const auto code = utf8_ ? DecodeUtf8(character).code : static_cast<unsigned char>(character.front());
  if (character == "\t") {
    ++tabs_expanded_, changed_ = true;
    struck_.Blanks(8 - struck_.Cursor() % 8);
  } else if (character == " ") {
    struck_.Blanks(1);
  } else if (const bool cp437_glyph = !utf8_ && code >= 0x80; !cp437_glyph && StrayControlOf(code) != nullptr) {
    ++controls_dropped_, changed_ = true;
    if (code == kBackspace) struck_.Back();
  } else if (std::string form = OutputForm(character); form.empty()) {
    return;  // refused: the file is not rewritten
  } else if (utf8_ && unicode::IsZeroWidth(code)) {
    struck_.Join(form);
  } else {
    struck_.Strike(form);
  }
}

// What a character is written as: itself, or in code page 437 its byte
// there, or its plain form, or nothing (refused).
std::string DataFileFixer::OutputForm(std::string_view text) {
  if (!to_cp437_ || text.size() == 1) return std::string(text);
  changed_ = true;
  const int byte = Cp437ByteOf(DecodeUtf8(text).code);
  const bool has_form = byte >= 0 && !IsStructuralByte(byte);
  const std::string plain = !has_form && transliterate_ ? PlainForm(text) : "";
  if (!plain.empty()) {
    if (++replacement_count_ <= kKeptUnmappable) replacements_.push_back({line_, column_, std::string(text), plain});
    return plain;
  }
  if (!has_form) {
    Refuse(text, false);
    return "";
  }
  return std::string(1, static_cast<char>(byte));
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
  fixed.controls_dropped = fixer.ControlsDropped();
  fixed.unmappable = fixer.KeptUnmappable();
  return fixed;
}

}  // namespace greetpad
