// One pass over a block for the first of two things: where a needle starts,
// or where a stop byte stands. The dated files' search for today's lines
// runs through every block of the file with it, so it is written for speed.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace greetpad {

// The first place in [begin, end) where all of `needle` (not empty) stands,
// or where `stop` stands, whichever comes first; `end` where neither does.
const char* FindNeedleOrStop(const char* begin, const char* end, std::string_view needle, char stop);
// The same for a needle that matters only at the start of a line: where it
// stands at `begin` or right after a CR or a LF, or where `stop` stands.
const char* FindNeedleAfterLineEndOrStop(const char* begin, const char* end, std::string_view needle, char stop);

}  // namespace greetpad

namespace greetpad {

// The number of bits set in a mask of sixteen bytes, by table: the target
// has no population count instruction to rely on, and the compiler turns
// the usual bit tricks into a library call that costs more than this.
inline int CountBits(unsigned sixteen_bits) {
  static constexpr auto kBitsOfByte = [] {
    std::array<std::uint8_t, 256> bits{};
    for (int byte = 1; byte < 256; ++byte) bits[byte] = static_cast<std::uint8_t>((byte & 1) + bits[byte >> 1]);
    return bits;
  }();
  return kBitsOfByte[sixteen_bits & 0xFF] + kBitsOfByte[(sixteen_bits >> 8) & 0xFF];
}

// The bytes that make a line worth reading whole, by its first byte: up to
// two given bytes and, where asked, every blank and control character but CR,
// and every byte above 0x7F.
struct FirstBytes {
  char first = '\0';
  char second = '\0';
  bool blanks_and_controls = false;
  bool non_ascii = false;
};

// Whether a line's first byte is among `stops`.
inline bool IsStopByte(char byte, FirstBytes stops) {
  // Most lines begin with a printable byte other than a blank: told first.
  if (static_cast<unsigned char>(byte - '!') < 0x7F - '!') return byte == stops.first || byte == stops.second;
  if (byte != '\0' && (byte == stops.first || byte == stops.second)) return true;
  if (stops.non_ascii && static_cast<unsigned char>(byte) >= 0x80) return true;
  return stops.blanks_and_controls && static_cast<unsigned char>(byte) <= ' ' && byte != '\r';
}

// Where a walk over whole lines stopped, and how many line ends it passed.
struct LineWalk {
  enum Stop { kCounted, kFirstByte, kEndOfFileByte, kEndOfRange } stop;
  const char* at;
  std::size_t lines;
};

// Walks [begin, end) line by line as the text-file reader reads it (a line
// ends at CR; a LF right after the CR belongs to the line end). `before`
// holds the two bytes before `begin`, which tell whether `begin` starts a
// line. Stops right after the `most`-th CR (not over the LF that may follow
// it), at the start of a line whose first byte is in `stops`, at a Ctrl-Z,
// or at `end`.
LineWalk WalkLines(const char* begin, const char* end, const char before[2], std::size_t most, FirstBytes stops);

#if defined(__SSE2__)
// Bit i set where byte i of the sixteen from `at` is not printable ASCII.
inline unsigned OutsidePrintableAscii(const char* at) {
  const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  // As signed bytes, those above 0x7F are below the blank too.
  return static_cast<unsigned>(_mm_movemask_epi8(
      _mm_or_si128(_mm_cmplt_epi8(here, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(here, _mm_set1_epi8('\x7F')))));
}
#endif

// How many bytes from `begin` on, before `end`, are printable ASCII (0x20
// to 0x7E): sixteen at a time, inline, as the checker asks it of every line.
inline std::size_t PrintableAsciiSpan(const char* begin, const char* end) {
  const char* at = begin;
#if defined(__SSE2__)
  for (; end - at >= 16; at += 16) {
    const unsigned outside = OutsidePrintableAscii(at);
    if (outside != 0) return static_cast<std::size_t>(at - begin) + static_cast<std::size_t>(__builtin_ctz(outside));
  }
#endif
  while (at < end && *at >= ' ' && *at < 0x7F) ++at;
  return static_cast<std::size_t>(at - begin);
}

// The same where the sixteen bytes from `begin` may be read whatever `end`
// is (a buffer with room after its end): a short span takes one step.
inline std::size_t PrintableAsciiSpanWithRoom(const char* begin, const char* end) {
#if defined(__SSE2__)
  const unsigned outside = OutsidePrintableAscii(begin);
  const auto most = static_cast<std::size_t>(end - begin);
  if (outside != 0) return std::min(static_cast<std::size_t>(__builtin_ctz(outside)), most);
  return most <= 16 ? most : 16 + PrintableAsciiSpan(begin + 16, end);
#else
  return PrintableAsciiSpan(begin, end);
#endif
}

// For a file whose lines end at LF: every LF in [begin, end) that does not
// follow a CR becomes the CR that ends a line for the reader. `before` is
// the file's byte before `begin` as it was read.
void LineFeedsToCarriageReturns(char* begin, char* end, char before);

// The ways WalkLines walks, for the tests to hold each to the others:
// sixteen bytes at a time, and thirty-two where the processor has AVX2.
// `lines` are the line ends counted already (the walk goes on from them).
namespace line_walks {
LineWalk Narrow(const char* begin, const char* end, const char before[2], std::size_t most, FirstBytes stops,
                std::size_t lines = 0);
LineWalk Wide(const char* begin, const char* end, const char before[2], std::size_t most, FirstBytes stops);
bool WideAvailable();
}  // namespace line_walks

}  // namespace greetpad
