// The window toolkit: framed text windows with a title, a shadow and an
// opening animation, drawn into the console's cell screen.
#pragma once

#include <string>
#include <string_view>

#include "platform/toolkit/console.h"

namespace greetpad {

enum class FrameType { kNone, DBLWINDOWFRAME };
enum ShadowKind { SHSEETHRU = 0, SHOVERWRITE = 1 };
enum ShadowPosition { SHBR = 0 };  // bottom right: the only position the toolkit draws
enum HeaderPosition { HETC = 3 };  // top frame row, centred: the only title position
enum WindowOption : unsigned { WSOUNDEFFECTS = 16 };

struct AttributePair {
  Attribute colour = 0x07;
  Attribute mono = 0x07;
};
// The attributes a window starts with, before SETFRAMEATTR and the rest.
struct ColorSet {
  AttributePair frame, text, title, shadow;
};
// The option bits a window starts with; WOPTIONSON adds to them.
struct WindowOptions {
  unsigned bits = 0;
};
inline constexpr ColorSet DEFAULTCOLORSET{};
inline constexpr WindowOptions DEFWINDOWOPTIONS{};
inline constexpr FrameType DBLWINDOWFRAME = FrameType::DBLWINDOWFRAME;

// Double-line frame characters of code page 437.
namespace frame_char {
constexpr char kTopLeft = '\xC9', kTopRight = '\xBB', kBottomLeft = '\xC8', kBottomRight = '\xBC';
constexpr char kAcross = '\xCD', kDown = '\xBA';
}  // namespace frame_char

class TextWindow {
 public:
  // The frame lies on the rectangle's edge. Returns false, and leaves the
  // window unusable, for a rectangle that is not on the screen.
  bool INITCUSTOM(int x1, int y1, int x2, int y2, ColorSet colours, WindowOptions options);
  void SETFRAMEATTR(Attribute colour, Attribute mono) { frame_ = {colour, mono}; }
  void SETTEXTATTR(Attribute colour, Attribute mono) { text_ = {colour, mono}; }
  void SETFRAMETYPE(FrameType type) { frame_type_ = type; }
  void ADDHEADERCOLOR(std::string_view title, HeaderPosition position, Attribute colour, Attribute mono);
  void ENABLEEXPLOSIONS(int step_milliseconds) { explosion_ms_ = step_milliseconds; }
  void ADDSHADOW(ShadowPosition position, ShadowKind kind);
  // With `recolour_existing`, a see-through shadow gives the characters it
  // lies on its attribute; without it they keep their own.
  void SETSHADOWATTR(Attribute colour, Attribute mono, bool recolour_existing);
  void WOPTIONSON(WindowOption option);
  // Opening animation, blank text area, frame, title, shadow. Leaves the
  // console's text window on the rectangle, its attribute the window's text
  // attribute and the cursor normal.
  void DRAW(Console& console);

  // The first column of the title in the top frame row.
  int TitleColumn() const;
  // The opening steps the animation shows, largest first, ending with 0.
  int ExplosionSteps() const;

 private:
  int LargestStep() const;
  bool ShowsStep(int step) const;
  struct Box {
    int x1, y1, x2, y2;
  };
  // Draws the box; with `drawn`, a box inside it drawn the step before, the
  // cells inside that box's frame, blank already, are left as they are.
  void DrawBox(Console& console, Box box, const Box* drawn = nullptr) const;
  void DrawBoxRow(CellScreen& screen, Box box, int row, int first, int last, Attribute frame, Attribute text) const;
  void Explode(Console& console) const;
  void DrawTitle(Console& console) const;
  void DrawShadow(Console& console) const;

  bool valid_ = false;
  int x1_ = 1, y1_ = 1, x2_ = 1, y2_ = 1;
  AttributePair frame_, text_, title_, shadow_;
  FrameType frame_type_ = FrameType::kNone;
  std::string title_text_;
  int explosion_ms_ = 0;
  bool shadow_on_ = false;
  ShadowKind shadow_kind_ = SHSEETHRU;
  bool shadow_recolours_ = true;
  WindowOptions options_;
};

}  // namespace greetpad
