#include "platform/toolkit/byte_search.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
// The C library's header is C (its _Bool is no C++ type to clang).
#if __has_include(<sys/platform/x86.h>) && !defined(__clang__)
#define GREETPAD_ASK_THE_C_LIBRARY 1
#include <sys/platform/x86.h>
#endif
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace greetpad {
namespace {

bool NeedleAt(const char* at, const char* end, std::string_view needle) {
  return static_cast<std::size_t>(end - at) >= needle.size() && std::memcmp(at, needle.data(), needle.size()) == 0;
}

const char* FindOneByOne(const char* at, const char* end, std::string_view needle, char stop) {
  for (; at < end; ++at) {
    if (*at == stop || (*at == needle.front() && NeedleAt(at, end, needle))) return at;
  }
  return end;
}

// The same for a needle that matters only after a line end; `at` is past the first place.
const char* AfterLineEndOneByOne(const char* at, const char* end, std::string_view needle, char stop) {
  for (; at < end; ++at) {
    if (*at == stop || ((at[-1] == '\r' || at[-1] == '\n') && NeedleAt(at, end, needle))) return at;
  }
  return end;
}

constexpr char kEndOfFileByte = '\x1A';


LineWalk WalkOneByOne(const char* at, const char* end, char before2, char before1, std::size_t most,
                      FirstBytes stops, std::size_t lines) {
  for (; at < end; ++at) {
    const char byte = *at;
    if (byte == kEndOfFileByte) return {LineWalk::kEndOfFileByte, at, lines};
    const bool starts_line = (before1 == '\r' && byte != '\n') || (before1 == '\n' && before2 == '\r');
    if (starts_line && IsStopByte(byte, stops)) return {LineWalk::kFirstByte, at, lines};
    if (byte == '\r' && ++lines == most) return {LineWalk::kCounted, at + 1, lines};
    before2 = before1, before1 = byte;
  }
  return {LineWalk::kEndOfRange, end, lines};
}

void LineFeedsOneByOne(char* begin, char* end, char before) {
  // From the end back, so that each byte before is still as it was read.
  for (char* at = end; at > begin;) {
    --at;
    const char previous = at > begin ? at[-1] : before;
    if (*at == '\n' && previous != '\r') *at = '\r';
  }
}

}  // namespace

#if defined(__SSE2__)
namespace {

// The walks and searches are written once over the vector width: sixteen
// bytes (SSE2, every x86-64) and thirty-two (AVX2, chosen at run time). The
// vector operations are the compiler's own; each width's code is made for
// the processor features of the function it is inlined into.
// Every function that takes or gives a vector is inlined into its caller,
// so no vector crosses a call and the calling convention's warning about
// wide vectors does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"
template <int N>
struct Vector {
  typedef unsigned char type __attribute__((vector_size(N)));
};
template <int N>
using Bytes = typename Vector<N>::type;

template <int N>
[[gnu::always_inline]] inline Bytes<N> Load(const char* at) {
  Bytes<N> bytes;
  std::memcpy(&bytes, at, N);
  return bytes;
}

template <int N>
[[gnu::always_inline]] inline Bytes<N> Splat(char byte) {
  return Bytes<N>{} + static_cast<unsigned char>(byte);
}

inline std::uint64_t MoveMask(Bytes<16> bytes) {
  return static_cast<unsigned>(_mm_movemask_epi8(reinterpret_cast<__m128i>(bytes)));
}
#if defined(__x86_64__)
__attribute__((target("avx2"))) inline std::uint64_t MoveMask(const Bytes<32>& bytes) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(reinterpret_cast<__m256i>(bytes)));
}
#endif

// The places of N bytes at `at` (with the two before it readable) that stop
// a walk: a line start whose byte is a stop, or a Ctrl-Z; and the CRs.
struct WalkMasks {
  std::uint64_t stops, carriage_returns;
};

template <int N>
[[gnu::always_inline]] inline WalkMasks MasksAt(const char* at, FirstBytes stops) {
  using V = Bytes<N>;
  const V here = Load<N>(at), one_back = Load<N>(at - 1), two_back = Load<N>(at - 2);
  const V is_cr = here == Splat<N>('\r');
  const V after_cr = (one_back == Splat<N>('\r')) & ~(here == Splat<N>('\n'));
  const V after_cr_lf = (one_back == Splat<N>('\n')) & (two_back == Splat<N>('\r'));
  V chosen = V{};
  if (stops.first != '\0') chosen |= here == Splat<N>(stops.first);
  if (stops.second != '\0') chosen |= here == Splat<N>(stops.second);
  if (stops.blanks_and_controls) chosen |= (here <= Splat<N>(' ')) & ~is_cr;
  if (stops.non_ascii) chosen |= here >= Splat<N>('\x80');
  const V stop = ((after_cr | after_cr_lf) & chosen) | (here == Splat<N>(kEndOfFileByte));
  return {MoveMask(stop), MoveMask(is_cr)};
}

// N bytes at a time while nothing in them stops the walk; the chunk where
// something does is walked byte by byte, and so is what is left at the end.
template <int N>
[[gnu::always_inline]] inline LineWalk WalkChunks(const char* begin, const char* end, const char before[2],
                                                  std::size_t most, FirstBytes stops, std::size_t lines) {
  if (most == lines) return {LineWalk::kCounted, begin, lines};
  const std::size_t head = std::min<std::size_t>(2, static_cast<std::size_t>(end - begin));
  LineWalk walk = WalkOneByOne(begin, begin + head, before[0], before[1], most, stops, lines);
  if (walk.stop != LineWalk::kEndOfRange) return walk;
  const char* at = begin + head;
  for (; end - at >= N; at += N) {
    const WalkMasks masks = MasksAt<N>(at, stops);
    // Sixteen bits by a table-free count (SSE2 machines may lack POPCNT);
    // thirty-two by the instruction, which AVX2's callers ask for too.
    const auto ends = static_cast<std::size_t>(N == 16 ? CountBits(static_cast<unsigned>(masks.carriage_returns))
                                                       : __builtin_popcountll(masks.carriage_returns));
    if (masks.stops == 0 && walk.lines + ends < most) {
      walk.lines += ends;
      continue;
    }
    // The first stop, where the line ends before it leave the count short
    // of `most`: a Ctrl-Z there stops the walk before a line start would.
    if (masks.stops != 0) {
      const int place = __builtin_ctzll(masks.stops);
      const std::uint64_t earlier = masks.carriage_returns & ((std::uint64_t{1} << place) - 1);
      const auto counted = static_cast<std::size_t>(N == 16 ? CountBits(static_cast<unsigned>(earlier))
                                                            : __builtin_popcountll(earlier));
      if (walk.lines + counted < most) {
        const char* stop = at + place;
        return {*stop == kEndOfFileByte ? LineWalk::kEndOfFileByte : LineWalk::kFirstByte, stop, walk.lines + counted};
      }
    }
    walk = WalkOneByOne(at, at + N, at[-2], at[-1], most, stops, walk.lines);
    if (walk.stop != LineWalk::kEndOfRange) return walk;
  }
  if (at == begin) return WalkOneByOne(at, end, before[0], before[1], most, stops, walk.lines);
  const char before2 = at - begin >= 2 ? at[-2] : before[1];
  return WalkOneByOne(at, end, before2, at[-1], most, stops, walk.lines);
}

// The places among N from `at` where the needle may stand (its first byte
// here and its last `reach` on) or the byte is the stop. With `after_line_end`
// a place also wants a byte before it among 0x08 to 0x0F, where CR and LF
// are: one compare, and the few others are ruled out at the candidate.
template <int N>
[[gnu::always_inline]] inline Bytes<N> CandidatesAt(const char* at, std::size_t reach, char first, char last,
                                                    char stop, bool after_line_end) {
  using V = Bytes<N>;
  const V here = Load<N>(at);
  V matches = (here == Splat<N>(first)) & (Load<N>(at + reach) == Splat<N>(last));
  if (after_line_end) matches &= (Load<N>(at - 1) | Splat<N>(0x07)) == Splat<N>(0x0F);
  return matches | (here == Splat<N>(stop));
}

// Two vectors at a time: candidates are rare, so both are asked at once and
// looked into only together.
template <int N>
[[gnu::always_inline]] inline const char* FindInChunks(const char* at, const char* end, std::string_view needle,
                                                       char stop, bool after_line_end) {
  const std::size_t reach = needle.size() - 1;
  for (; end - at >= static_cast<std::ptrdiff_t>(2 * N + reach); at += 2 * N) {
    const Bytes<N> low = CandidatesAt<N>(at, reach, needle.front(), needle.back(), stop, after_line_end);
    const Bytes<N> high = CandidatesAt<N>(at + N, reach, needle.front(), needle.back(), stop, after_line_end);
    const std::uint64_t mask = MoveMask(low) | MoveMask(high) << N;
    for (std::uint64_t bits = mask; bits != 0; bits &= bits - 1) {
      const char* place = at + __builtin_ctzll(bits);
      const bool line_start = !after_line_end || place[-1] == '\r' || place[-1] == '\n';
      if (*place == stop || (line_start && NeedleAt(place, end, needle))) return place;
    }
  }
  return after_line_end ? AfterLineEndOneByOne(at, end, needle, stop) : FindOneByOne(at, end, needle, stop);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) const char* WideAfterLineEnd(const char* at, const char* end, std::string_view needle,
                                                              char stop) {
  return FindInChunks<32>(at, end, needle, stop, true);
}
#endif

}  // namespace

#if defined(__x86_64__)
__attribute__((target("avx2,popcnt"))) LineWalk line_walks::Wide(const char* begin, const char* end, const char before[2],
                                                          std::size_t most, FirstBytes stops) {
  return WalkChunks<32>(begin, end, before, most, stops, 0);
}

// The C library has asked the processor already; asking again costs a trap
// to the hypervisor per question on a virtual machine, at every login.
bool line_walks::WideAvailable() {
#if defined(GREETPAD_ASK_THE_C_LIBRARY)
  static const bool available = CPU_FEATURE_ACTIVE(AVX2) && CPU_FEATURE_ACTIVE(POPCNT);
#else
  static const bool available = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
#endif
  return available;
}
#else
LineWalk line_walks::Wide(const char* begin, const char* end, const char before[2], std::size_t most,
                          FirstBytes stops) {
  return line_walks::Narrow(begin, end, before, most, stops);
}

bool line_walks::WideAvailable() { return false; }
#endif

// Sixteen bytes at a time from the end back: the bytes before a chunk are
// still as they were read when it is changed.
void LineFeedsToCarriageReturns(char* begin, char* end, char before) {
  char* at = end;
  for (; at - begin >= 17; at -= 16) {
    const Bytes<16> here = Load<16>(at - 16), previous = Load<16>(at - 17);
    const Bytes<16> change = (here == Splat<16>('\n')) & ~(previous == Splat<16>('\r'));
    if (MoveMask(change) == 0) continue;
    const Bytes<16> changed = (here & ~change) | (Splat<16>('\r') & change);
    std::memcpy(at - 16, &changed, 16);
  }
  LineFeedsOneByOne(begin, at, before);
}

LineWalk WalkLines(const char* begin, const char* end, const char before[2], std::size_t most, FirstBytes stops) {
  return line_walks::WideAvailable() ? line_walks::Wide(begin, end, before, most, stops)
                                     : line_walks::Narrow(begin, end, before, most, stops);
}

LineWalk line_walks::Narrow(const char* begin, const char* end, const char before[2], std::size_t most,
                            FirstBytes stops, std::size_t lines) {
  return WalkChunks<16>(begin, end, before, most, stops, lines);
}

const char* FindNeedleOrStop(const char* begin, const char* end, std::string_view needle, char stop) {
  return FindInChunks<16>(begin, end, needle, stop, false);
}

const char* FindNeedleAfterLineEndOrStop(const char* begin, const char* end, std::string_view needle, char stop) {
  if (begin == end || *begin == stop || NeedleAt(begin, end, needle)) return begin;
#if defined(__x86_64__)
  if (line_walks::WideAvailable()) return WideAfterLineEnd(begin + 1, end, needle, stop);
#endif
  return FindInChunks<16>(begin + 1, end, needle, stop, true);
}
#else
const char* FindNeedleOrStop(const char* begin, const char* end, std::string_view needle, char stop) {
  return FindOneByOne(begin, end, needle, stop);
}

const char* FindNeedleAfterLineEndOrStop(const char* begin, const char* end, std::string_view needle, char stop) {
  if (begin == end || *begin == stop || NeedleAt(begin, end, needle)) return begin;
  return AfterLineEndOneByOne(begin + 1, end, needle, stop);
}

LineWalk line_walks::Narrow(const char* begin, const char* end, const char before[2], std::size_t most,
                            FirstBytes stops, std::size_t lines) {
  if (most == lines) return {LineWalk::kCounted, begin, lines};
  return WalkOneByOne(begin, end, before[0], before[1], most, stops, lines);
}

LineWalk line_walks::Wide(const char* begin, const char* end, const char before[2], std::size_t most,
                          FirstBytes stops) {
  return line_walks::Narrow(begin, end, before, most, stops);
}

bool line_walks::WideAvailable() { return false; }

LineWalk WalkLines(const char* begin, const char* end, const char before[2], std::size_t most, FirstBytes stops) {
  return line_walks::Narrow(begin, end, before, most, stops);
}

void LineFeedsToCarriageReturns(char* begin, char* end, char before) { LineFeedsOneByOne(begin, end, before); }
#endif

}  // namespace greetpad
