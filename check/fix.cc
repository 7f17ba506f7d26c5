#include "check/fix.h"

#include "platform/cp437.h"

namespace greetpad {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Walks the bytes as lines and characters, writing the fixed bytes.
class Fixer {
 public:
  Fixer(std::string_view bytes, bool utf8) : bytes_(bytes), utf8_(utf8) {}

  FixedFile Run() {
    FixedFile fixed;
    fixed.utf8 = utf8_;
    std::size_t at = utf8_ && bytes_.substr(0, 3) == kByteOrderMark ? 3 : 0;
    while (at < bytes_.size()) at = Step(at, fixed);
    fixed.changed = fixed.bytes != bytes_;
    return fixed;
  }

 private:
  std::size_t Step(std::size_t at, FixedFile& fixed) {
    const char c = bytes_[at];
    if (c == '\r' || c == '\n') {
      fixed.bytes += "\r\n";
      NewLine();
      return c == '\r' && at + 1 < bytes_.size() && bytes_[at + 1] == '\n' ? at + 2 : at + 1;
    }
    ++column_;
    if (!utf8_ || static_cast<unsigned char>(c) < 0x80) {
      fixed.bytes += c;
      return at + 1;
    }
    const Utf8Character character = DecodeUtf8(bytes_.substr(at));
    const int byte = Cp437ByteOf(character.code);
    if (byte < 0) {
      fixed.unmappable.push_back({line_, column_, std::string(bytes_.substr(at, character.length))});
    } else {
      fixed.bytes += static_cast<char>(byte);
    }
    return at + character.length;
  }

  void NewLine() {
    ++line_;
    column_ = 0;
  }

  std::string_view bytes_;
  bool utf8_;
  std::size_t line_ = 1, column_ = 0;
};

}  // namespace

bool LooksLikeUtf8(std::string_view bytes) {
  if (bytes.substr(0, 3) == kByteOrderMark) return true;
  bool any = false;
  for (std::size_t at = 0; at < bytes.size();) {
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    const Utf8Character character = DecodeUtf8(bytes.substr(at));
    if (character.length == 0) return false;
    any = true;
    at += character.length;
  }
  return any;
}

FixedFile FixDataFile(std::string_view bytes) { return Fixer(bytes, LooksLikeUtf8(bytes)).Run(); }

}  // namespace greetpad
