// Arbitrary console operations with arbitrary bytes at arbitrary positions.
// Fails where the cursor leaves its text window or the screen, or a write
// lands outside the screen (the sanitizers see that).
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "platform/toolkit/console.h"
#include "platform/memory/memory_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace greetpad;
  FuzzInput input(data, size);
  MemoryMachine machine;
  Console console(machine);
  int x1 = 1, y1 = 1, x2 = 80, y2 = 25;
  bool placed_absolutely = false;  // GOTOXYABS may leave the text window
  while (!input.Empty()) {
    const std::uint8_t operation = input.Byte() % 8;
    const int a = static_cast<std::int8_t>(input.Byte()), b = static_cast<std::int8_t>(input.Byte());
    switch (operation) {
      case 0: {
        const int c = static_cast<std::int8_t>(input.Byte()), d = static_cast<std::int8_t>(input.Byte());
        console.WINDOW(a, b, c, d);
        if (CellScreen::Contains(a, b) && CellScreen::Contains(c, d) && a <= c && b <= d) {
          x1 = a, y1 = b, x2 = c, y2 = d;
          placed_absolutely = false;
        }
        break;
      }
      case 1: console.GOTOXY(a, b); break;
      case 2: console.Write(input.Bytes(static_cast<std::uint8_t>(a))); break;
      case 3: console.FASTWRITE(input.Bytes(static_cast<std::uint8_t>(a)), b, static_cast<std::int8_t>(input.Byte()), 0x1E); break;
      case 4: console.LineBreak(); break;
      case 5: console.CLREOL(); break;
      case 6: console.CLRSCR(); break;
      case 7:
        console.GOTOXYABS(a, b);
        placed_absolutely = true;
        break;
    }
    const CursorState cursor = console.Cursor();
    if (!CellScreen::Contains(cursor.column, cursor.row)) std::abort();
    if (!placed_absolutely && (cursor.column < x1 || cursor.column > x2 || cursor.row < y1 || cursor.row > y2)) std::abort();
  }
  return 0;
}
