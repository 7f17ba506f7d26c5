// Control characters that text imported from other systems carries and no
// site writes for their glyphs: the backspace of overstruck letters, the
// escape of terminal colours, the form feed of a printer's page, and the
// like. The window shows each as its code page 437 glyph (a C1 control as
// U+FFFD). The controls whose glyphs a code page 437 file may mean (☺ ♥ ♫
// ► ‼ ¶ § and the arrows) are not among them, nor the tab, the line ends and
// Ctrl-Z, which the checker tells of on their own.
#pragma once

#include <string_view>

namespace greetpad {

struct StrayControl {
  std::string_view name;   // "a backspace"
  std::string_view shown;  // the glyph the window shows for it
  std::string_view usual;  // where it comes from, as "from ..." says it
};

constexpr char32_t kBackspace = 0x08, kEscape = 0x1B;

namespace stray {
inline constexpr StrayControl kNul{"a NUL", " ", "the padding of a fixed-size record"};
inline constexpr StrayControl kBell{"a bell", "\u2022", "a terminal's beep"};
inline constexpr StrayControl kBack{"a backspace", "\u25D8", "a letter struck over for bold or underline"};
inline constexpr StrayControl kVerticalTab{"a vertical tab", "\u2642", "a printer's line feed"};
inline constexpr StrayControl kFormFeed{"a form feed", "\u2640", "a printer's new page"};
inline constexpr StrayControl kEsc{"an escape", "\u2190", "a terminal's control sequence, such as a colour"};
inline constexpr StrayControl kC1{"a C1 control", "\uFFFD", "text of an 8-bit encoding taken for Latin-1"};
}  // namespace stray

// The stray control that a code point is, or null.
constexpr const StrayControl* StrayControlOf(char32_t code) {
  switch (code) {
    case 0x00: return &stray::kNul;
    case 0x07: return &stray::kBell;
    case kBackspace: return &stray::kBack;
    case 0x0B: return &stray::kVerticalTab;
    case 0x0C: return &stray::kFormFeed;
    case kEscape: return &stray::kEsc;
    default: return code >= 0x80 && code <= 0x9F ? &stray::kC1 : nullptr;
  }
}

}  // namespace greetpad
