// Runs a built program under a pseudo-terminal in a directory and writes
// the screen it leaves as code page 437 text with colour sequences, the
// form that ANSI art renderers draw in a PC text-mode font.
//
//   greetpad_screenshot PROGRAM DIRECTORY OUTPUT.ANS [STOP_AFTER_MS]
//
// With STOP_AFTER_MS the program is ended by SIGTERM after that long, to
// catch a screen that waits, such as the answer prompt.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "platform/cp437.h"
#include "tests/pty_harness.h"

namespace {

// UTF-8 glyph back to its code page 437 byte.
std::map<std::string, char> GlyphBytes() {
  std::map<std::string, char> bytes;
  for (int byte = 255; byte >= 0; --byte) {
    bytes[std::string(greetpad::Cp437Glyph(static_cast<unsigned char>(byte)))] = static_cast<char>(byte);
  }
  bytes[" "] = ' ';
  return bytes;
}

std::string Rendition(int foreground, int background) {
  if (foreground < 0) foreground = 7;
  if (background < 0) background = 0;
  std::string codes = "\x1b[0";
  if (foreground >= 8) codes += ";1";
  codes += ";" + std::to_string(30 + (foreground & 7)) + ";" + std::to_string(40 + (background & 7)) + "m";
  return codes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s PROGRAM DIRECTORY OUTPUT.ANS [STOP_AFTER_MS]\n", argv[0]);
    return 2;
  }
  greetpad::testing::PtyOptions options;
  options.directory = argv[2];
  if (argc > 4) {
    options.signal_after_milliseconds = std::atoi(argv[4]);
    options.signal_number = SIGTERM;
  }
  const greetpad::testing::PtyResult run = greetpad::testing::RunInPty(argv[1], options);
  const auto bytes = GlyphBytes();
  std::string art;
  std::string pen;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const std::string rendition =
          Rendition(run.screen->Foreground(column, row), run.screen->Background(column, row));
      if (rendition != pen) art += pen = rendition;
      const auto found = bytes.find(run.screen->Glyph(column, row));
      art += found == bytes.end() ? '?' : found->second;
    }
  }
  art += "\x1b[0m";
  std::ofstream(argv[3], std::ios::binary) << art;
  if (run.timed_out || run.exit_status == 127) {
    std::fprintf(stderr, "%s did not run to its end\n", argv[1]);
    return 1;
  }
  return 0;
}
