#include "platform/toolkit/text_window.h"

#include "platform/unicode.h"

#include <algorithm>

namespace greetpad {
namespace {

constexpr char kFullBlock = '\xDB';
constexpr char kUpperHalfBlock = '\xDF';

}  // namespace

bool TextWindow::INITCUSTOM(int x1, int y1, int x2, int y2, ColorSet colours, WindowOptions options) {
  valid_ = CellScreen::Contains(x1, y1) && CellScreen::Contains(x2, y2) && x1 < x2 && y1 < y2;
  x1_ = x1, y1_ = y1, x2_ = x2, y2_ = y2;
  frame_ = colours.frame, text_ = colours.text, title_ = colours.title, shadow_ = colours.shadow;
  options_ = options;
  return valid_;
}

// HETC and SHBR are the only positions there are.
void TextWindow::ADDHEADERCOLOR(std::string_view title, HeaderPosition, Attribute colour, Attribute mono) {
  title_text_ = title;
  title_ = {colour, mono};
}

void TextWindow::ADDSHADOW(ShadowPosition, ShadowKind kind) {
  shadow_on_ = true;
  shadow_kind_ = kind;
}

void TextWindow::SETSHADOWATTR(Attribute colour, Attribute mono, bool recolour_existing) {
  shadow_ = {colour, mono};
  shadow_recolours_ = recolour_existing;
}

void TextWindow::WOPTIONSON(WindowOption option) { options_.bits |= option; }

int TextWindow::TitleColumn() const {
  const int width = x2_ - x1_ + 1;
  return x1_ + std::max(0, (width - static_cast<int>(unicode::CellsOf(title_text_))) / 2 + 1);
}

int TextWindow::LargestStep() const { return std::max(x2_ - x1_, y2_ - y1_) / 2; }

// Above ten steps every second one is skipped; step 0, the whole box, always shows.
bool TextWindow::ShowsStep(int step) const { return LargestStep() <= 10 || step % 2 == 0; }

int TextWindow::ExplosionSteps() const {
  int shown = 0;
  for (int step = LargestStep(); step >= 0; --step) shown += ShowsStep(step) ? 1 : 0;
  return shown;
}

void TextWindow::DRAW(Console& console) {
  if (!valid_) return;
  // The explosion's last step is the whole box.
  if (explosion_ms_ > 0) {
    Explode(console);
  } else {
    DrawBox(console, {x1_, y1_, x2_, y2_});
  }
  DrawTitle(console);
  if (shadow_on_) DrawShadow(console);
  console.WINDOW(x1_, y1_, x2_, y2_);
  console.SetTextAttr(console.Pick(text_.colour, text_.mono));
  console.NORMALCURSOR();
}

// The box grows by one cell a side a step on the longer axis and in
// proportion on the shorter one; a long opening shows every second step.
void TextWindow::Explode(Console& console) const {
  const int width = x2_ - x1_, height = y2_ - y1_;
  const int longer = std::max(width, height), shorter = std::min(width, height);
  const bool sound = (options_.bits & WSOUNDEFFECTS) != 0;
  Box drawn{};
  bool first = true;
  for (int step = LargestStep(); step >= 0; --step) {
    if (!ShowsStep(step)) continue;
    const int across = step, down = longer > 0 ? step * shorter / longer : 0;
    const int dx = width >= height ? across : down, dy = width >= height ? down : across;
    const Box box{x1_ + dx, y1_ + dy, x2_ - dx, y2_ - dy};
    DrawBox(console, box, first ? nullptr : &drawn);
    drawn = box;
    first = false;
    if (sound) console.machine().speaker.Sound(1320 - 35 * step);
    console.DELAY(explosion_ms_);
  }
  if (sound) console.machine().speaker.Sound(0);
}

void TextWindow::DrawBox(Console& console, Box box, const Box* drawn) const {
  const Attribute frame = console.Pick(frame_.colour, frame_.mono);
  const Attribute text = console.Pick(text_.colour, text_.mono);
  CellScreen& screen = console.screen();
  for (int row = box.y1; row <= box.y2; ++row) {
    // The cells inside the frame drawn before are blank already.
    const bool through_drawn = drawn != nullptr && row > drawn->y1 && row < drawn->y2 && drawn->x2 - drawn->x1 >= 2;
    const int skip_from = drawn != nullptr ? drawn->x1 + 1 : 0;
    if (through_drawn && skip_from >= box.x1 && skip_from <= box.x2) {
      DrawBoxRow(screen, box, row, box.x1, skip_from - 1, frame, text);
      DrawBoxRow(screen, box, row, drawn->x2, box.x2, frame, text);
    } else {
      DrawBoxRow(screen, box, row, box.x1, box.x2, frame, text);
    }
  }
}

// Columns `first` to `last` of one of the box's rows, left to right.
void TextWindow::DrawBoxRow(CellScreen& screen, Box box, int row, int first, int last, Attribute frame,
                            Attribute text) const {
  if (first > last) return;
  const bool top = row == box.y1, edge = top || row == box.y2;
  const auto frame_cell = [&](char c) {
    return Cell{static_cast<std::uint8_t>(frame_type_ == FrameType::DBLWINDOWFRAME ? c : ' '), frame};
  };
  using namespace frame_char;
  if (first == box.x1) screen.Put(box.x1, row, frame_cell(!edge ? kDown : top ? kTopLeft : kBottomLeft));
  const int inside_first = std::max(first, box.x1 + 1), inside_last = std::min(last, box.x2 - 1);
  screen.Fill(inside_first, inside_last, row, edge ? frame_cell(kAcross) : Cell{' ', text});
  if (last == box.x2 && box.x2 > box.x1) screen.Put(box.x2, row, frame_cell(!edge ? kDown : top ? kTopRight : kBottomRight));
}

// HETC: in the top frame row, centred, cut before the top-right corner.
void TextWindow::DrawTitle(Console& console) const {
  const Attribute attribute = console.Pick(title_.colour, title_.mono);
  int column = TitleColumn();
  const std::string_view title = title_text_;
  for (std::size_t at = 0; at < title.size();) {
    const unicode::Cluster cluster = unicode::NextCluster(title.substr(at));
    if (column + cluster.cells - 1 > x2_ - 1) break;
    const Cell cell{CellCharacterOf(title.substr(at, cluster.length)), attribute};
    if (cluster.cells == 2) {
      console.screen().PutWide(column, y1_, cell);
    } else {
      console.screen().Put(column, y1_, cell);
    }
    column += cluster.cells;
    at += cluster.length;
  }
}

// SHBR: along the right edge and under the bottom edge, offset by one row.
void TextWindow::DrawShadow(Console& console) const {
  const Attribute attribute = console.Pick(shadow_.colour, shadow_.mono);
  CellScreen& screen = console.screen();
  if (shadow_kind_ == SHOVERWRITE) {
    for (int row = y1_ + 1; row <= y2_; ++row) screen.Put(x2_ + 1, row, {static_cast<std::uint8_t>(kFullBlock), attribute});
    for (int column = x1_ + 1; column <= x2_ + 1; ++column) {
      screen.Put(column, y2_ + 1, {static_cast<std::uint8_t>(kUpperHalfBlock), attribute});
    }
    return;
  }
  if (!shadow_recolours_) return;  // see-through and not recoloured: nothing changes
  auto recolour = [&](int column, int row) { screen.Recolour(column, row, attribute); };
  for (int row = y1_ + 1; row <= y2_; ++row) {
    recolour(x2_ + 1, row);
    recolour(x2_ + 2, row);
  }
  for (int column = x1_ + 2; column <= x2_ + 2; ++column) recolour(column, y2_ + 1);
}

}  // namespace greetpad
