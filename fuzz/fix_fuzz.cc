// Arbitrary bytes through the UTF-8 detection and greetpad-check --fix, the
// bytes handed over in pieces of arbitrary sizes. Fails (aborts) where the
// detection in pieces differs from the detection of the whole, the fix in
// pieces differs from the fix of the whole, the fixed bytes grow beyond
// twice the file's, a line end is left other than CR LF, the lines differ in
// number from the file's, or a fixed file that is not UTF-8 would be fixed
// again.
#include <cstdlib>
#include <string>

#include "check/encoding.h"
#include "check/fix.h"
#include "fuzz/fuzz_input.h"

namespace {

using namespace greetpad;

// CR LF, CR alone and LF alone each end a line, as the fix counts them.
std::size_t LineEnds(const std::string& bytes) {
  std::size_t ends = 0;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
    if (bytes[at] == '\r' || bytes[at] == '\n') ++ends;
  }
  return ends;
}

bool OnlyCrLfEnds(const std::string& bytes) {
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (bytes[at] == '\r' && (at + 1 == bytes.size() || bytes[at + 1] != '\n')) return false;
    if (bytes[at] == '\n' && (at == 0 || bytes[at - 1] != '\r')) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::size_t piece = 1 + input.Byte() % 17;
  const std::string bytes = input.Rest();
  Utf8Detector detector;
  detector.StartLine(1);
  for (std::size_t at = 0; at < bytes.size(); at += piece) detector.Take(std::string_view(bytes).substr(at, piece));
  detector.EndLine();
  const bool utf8 = LooksLikeUtf8(bytes);
  if (detector.Finding().is_utf8 != utf8) std::abort();

  const FixedFile whole = FixDataFile(bytes);
  DataFileFixer fixer(utf8);
  std::string in_pieces;
  for (std::size_t at = 0; at < bytes.size(); at += piece) fixer.Take(std::string_view(bytes).substr(at, piece), in_pieces);
  fixer.Finish(in_pieces);
  if (in_pieces != whole.bytes || fixer.Changed() != whole.changed) std::abort();
  if (fixer.UnmappableCount() != whole.unmappable.size() && whole.unmappable.size() < DataFileFixer::kKeptUnmappable) {
    std::abort();
  }
  if (whole.bytes.size() > 2 * bytes.size()) std::abort();
  if (!OnlyCrLfEnds(whole.bytes) || LineEnds(whole.bytes) != LineEnds(bytes)) std::abort();
  if (!LooksLikeUtf8(whole.bytes) && FixDataFile(whole.bytes).changed) std::abort();
  return 0;
}
