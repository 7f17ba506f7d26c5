#include "platform/toolkit/byte_search.h"

#include <algorithm>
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

bool IsStop(char byte, FirstBytes stops) {
  if (byte != '\0' && (byte == stops.first || byte == stops.second)) return true;
  return stops.blanks_and_controls && static_cast<unsigned char>(byte) <= ' ' && byte != '\r';
}

LineWalk WalkOneByOne(const char* at, const char* end, char before2, char before1, std::size_t most,
                      FirstBytes stops, std::size_t lines) {
  for (; at < end; ++at) {
    const char byte = *at;
    if (byte == kEndOfFileByte) return {LineWalk::kEndOfFileByte, at, lines};
    const bool starts_line = (before1 == '\r' && byte != '\n') || (before1 == '\n' && before2 == '\r');
    if (starts_line && IsStop(byte, stops)) return {LineWalk::kFirstByte, at, lines};
    if (byte == '\r' && ++lines == most) return {LineWalk::kCounted, at + 1, lines};
    before2 = before1, before1 = byte;
  }
  return {LineWalk::kEndOfRange, end, lines};
}

}  // namespace

#if defined(__SSE2__)
namespace {

// The places of 16 bytes at `at` (with the two before it readable) that stop
// a walk: a line start whose byte is a stop, or a Ctrl-Z; and the CRs.
struct WalkMasks {
  unsigned stops, carriage_returns;
};

WalkMasks MasksAt(const char* at, FirstBytes stops) {
  const auto load = [](const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  const __m128i here = load(at), one_back = load(at - 1), two_back = load(at - 2);
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  const __m128i is_cr = _mm_cmpeq_epi8(here, cr);
  const __m128i after_cr = _mm_andnot_si128(_mm_cmpeq_epi8(here, lf), _mm_cmpeq_epi8(one_back, cr));
  const __m128i after_cr_lf = _mm_and_si128(_mm_cmpeq_epi8(one_back, lf), _mm_cmpeq_epi8(two_back, cr));
  __m128i chosen = _mm_setzero_si128();
  if (stops.first != '\0') chosen = _mm_or_si128(chosen, _mm_cmpeq_epi8(here, _mm_set1_epi8(stops.first)));
  if (stops.second != '\0') chosen = _mm_or_si128(chosen, _mm_cmpeq_epi8(here, _mm_set1_epi8(stops.second)));
  if (stops.blanks_and_controls) {
    const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(here, _mm_set1_epi8(' ')), here);
    chosen = _mm_or_si128(chosen, _mm_andnot_si128(is_cr, low));
  }
  const __m128i line_start = _mm_or_si128(after_cr, after_cr_lf);
  const __m128i stop = _mm_or_si128(_mm_and_si128(line_start, chosen), _mm_cmpeq_epi8(here, _mm_set1_epi8(kEndOfFileByte)));
  return {static_cast<unsigned>(_mm_movemask_epi8(stop)), static_cast<unsigned>(_mm_movemask_epi8(is_cr))};
}

}  // namespace

#if defined(__x86_64__)
// The same, thirty-two bytes at a time, for processors with AVX2, chosen at
// run time: the programs are built for every x86-64.
namespace {

__attribute__((target("avx2,popcnt"))) WalkMasks WideMasksAt(const char* at, FirstBytes stops) {
  const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  const __m256i one_back = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at - 1));
  const __m256i two_back = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at - 2));
  const __m256i cr = _mm256_set1_epi8('\r'), lf = _mm256_set1_epi8('\n');
  const __m256i is_cr = _mm256_cmpeq_epi8(here, cr);
  const __m256i after_cr = _mm256_andnot_si256(_mm256_cmpeq_epi8(here, lf), _mm256_cmpeq_epi8(one_back, cr));
  const __m256i after_cr_lf = _mm256_and_si256(_mm256_cmpeq_epi8(one_back, lf), _mm256_cmpeq_epi8(two_back, cr));
  __m256i chosen = _mm256_setzero_si256();
  if (stops.first != '\0') chosen = _mm256_or_si256(chosen, _mm256_cmpeq_epi8(here, _mm256_set1_epi8(stops.first)));
  if (stops.second != '\0') chosen = _mm256_or_si256(chosen, _mm256_cmpeq_epi8(here, _mm256_set1_epi8(stops.second)));
  if (stops.blanks_and_controls) {
    const __m256i low = _mm256_cmpeq_epi8(_mm256_min_epu8(here, _mm256_set1_epi8(' ')), here);
    chosen = _mm256_or_si256(chosen, _mm256_andnot_si256(is_cr, low));
  }
  const __m256i line_start = _mm256_or_si256(after_cr, after_cr_lf);
  const __m256i stop =
      _mm256_or_si256(_mm256_and_si256(line_start, chosen), _mm256_cmpeq_epi8(here, _mm256_set1_epi8(kEndOfFileByte)));
  return {static_cast<unsigned>(_mm256_movemask_epi8(stop)), static_cast<unsigned>(_mm256_movemask_epi8(is_cr))};
}

}  // namespace

__attribute__((target("avx2,popcnt"))) LineWalk line_walks::Wide(const char* begin, const char* end,
                                                                 const char before[2], std::size_t most,
                                                                 FirstBytes stops) {
  if (most == 0) return {LineWalk::kCounted, begin, 0};
  const std::size_t head = std::min<std::size_t>(2, static_cast<std::size_t>(end - begin));
  LineWalk walk = WalkOneByOne(begin, begin + head, before[0], before[1], most, stops, 0);
  if (walk.stop != LineWalk::kEndOfRange) return walk;
  const char* at = begin + head;
  for (; end - at >= 32; at += 32) {
    const WalkMasks masks = WideMasksAt(at, stops);
    const auto ends = static_cast<std::size_t>(__builtin_popcount(masks.carriage_returns));
    if (masks.stops == 0 && walk.lines + ends < most) {
      walk.lines += ends;
      continue;
    }
    walk = WalkOneByOne(at, at + 32, at[-2], at[-1], most, stops, walk.lines);
    if (walk.stop != LineWalk::kEndOfRange) return walk;
  }
  const std::ptrdiff_t walked = at - begin;
  const char tail_before[2] = {walked >= 2 ? at[-2] : walked == 1 ? before[1] : before[0],
                               walked >= 1 ? at[-1] : before[1]};
  return line_walks::Narrow(at, end, tail_before, most, stops, walk.lines);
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

LineWalk WalkLines(const char* begin, const char* end, const char before[2], std::size_t most, FirstBytes stops) {
  return line_walks::WideAvailable() ? line_walks::Wide(begin, end, before, most, stops)
                                     : line_walks::Narrow(begin, end, before, most, stops);
}

// Sixteen bytes at a time while nothing in them stops the walk; the chunk
// where something does is walked byte by byte.
LineWalk line_walks::Narrow(const char* begin, const char* end, const char before[2], std::size_t most,
                            FirstBytes stops, std::size_t lines) {
  if (most == lines) return {LineWalk::kCounted, begin, lines};
  const std::size_t head = std::min<std::size_t>(2, static_cast<std::size_t>(end - begin));
  LineWalk walk = WalkOneByOne(begin, begin + head, before[0], before[1], most, stops, lines);
  if (walk.stop != LineWalk::kEndOfRange) return walk;
  const char* at = begin + head;
  for (; end - at >= 16; at += 16) {
    const WalkMasks masks = MasksAt(at, stops);
    const auto ends = static_cast<std::size_t>(CountBits(masks.carriage_returns));
    if (masks.stops == 0 && walk.lines + ends < most) {
      walk.lines += ends;
      continue;
    }
    walk = WalkOneByOne(at, at + 16, at[-2], at[-1], most, stops, walk.lines);
    if (walk.stop != LineWalk::kEndOfRange) return walk;
  }
  if (at == begin) return WalkOneByOne(at, end, before[0], before[1], most, stops, walk.lines);
  const char before2 = at - begin >= 2 ? at[-2] : before[1];
  return WalkOneByOne(at, end, before2, at[-1], most, stops, walk.lines);
}


// Sixteen places at a time: a place is a candidate where its byte is the
// needle's first and the byte needle.size() - 1 on is its last, or where its
// byte is the stop; only candidates are compared in full.
const char* FindNeedleOrStop(const char* begin, const char* end, std::string_view needle, char stop) {
  const __m128i first = _mm_set1_epi8(needle.front()), last = _mm_set1_epi8(needle.back());
  const __m128i stops = _mm_set1_epi8(stop);
  const std::size_t reach = needle.size() - 1;
  const char* at = begin;
  for (; end - at >= static_cast<std::ptrdiff_t>(16 + reach); at += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i there = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + reach));
    const __m128i candidates =
        _mm_or_si128(_mm_and_si128(_mm_cmpeq_epi8(here, first), _mm_cmpeq_epi8(there, last)), _mm_cmpeq_epi8(here, stops));
    for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(candidates)); mask != 0; mask &= mask - 1) {
      const char* place = at + __builtin_ctz(mask);
      if (*place == stop || NeedleAt(place, end, needle)) return place;
    }
  }
  return FindOneByOne(at, end, needle, stop);
}

// The candidates among the thirty-two places from `at`.
__attribute__((target("avx2"))) inline __m256i CandidatesAt(const char* at, std::size_t reach, __m256i first,
                                                             __m256i last, __m256i stops) {
  // CR (0x0D) and LF (0x0A) are the bytes 0x08 to 0x0F that one compare
  // finds; the few others are ruled out when a candidate is looked into.
  const __m256i low_bits = _mm256_set1_epi8(0x07), line_end_like = _mm256_set1_epi8(0x0F);
  const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  const __m256i there = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + reach));
  const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at - 1));
  const __m256i after_end = _mm256_cmpeq_epi8(_mm256_or_si256(before, low_bits), line_end_like);
  const __m256i matches =
      _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(here, first), _mm256_cmpeq_epi8(there, last)), after_end);
  return _mm256_or_si256(matches, _mm256_cmpeq_epi8(here, stops));
}

// Sixty-four places at a time, where the processor has AVX2: candidates are
// rare, so both halves are asked at once and looked into only together.
__attribute__((target("avx2"))) const char* WideAfterLineEnd(const char* at, const char* end, std::string_view needle,
                                                              char stop) {
  const __m256i first = _mm256_set1_epi8(needle.front()), last = _mm256_set1_epi8(needle.back());
  const __m256i stops = _mm256_set1_epi8(stop);
  const std::size_t reach = needle.size() - 1;
  for (; end - at >= static_cast<std::ptrdiff_t>(64 + reach); at += 64) {
    const __m256i low = CandidatesAt(at, reach, first, last, stops);
    const __m256i high = CandidatesAt(at + 32, reach, first, last, stops);
    if (_mm256_testz_si256(_mm256_or_si256(low, high), _mm256_or_si256(low, high))) continue;
    const std::uint64_t mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
                               static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32;
    for (std::uint64_t bits = mask; bits != 0; bits &= bits - 1) {
      const char* place = at + __builtin_ctzll(bits);
      const bool after_line_end = place[-1] == '\r' || place[-1] == '\n';
      if (*place == stop || (after_line_end && NeedleAt(place, end, needle))) return place;
    }
  }
  return AfterLineEndOneByOne(at, end, needle, stop);
}

// As above, a candidate also wants a CR or a LF in the byte before it: in a
// data file nearly every match of a date's digits inside a line falls away
// without a comparison.
const char* FindNeedleAfterLineEndOrStop(const char* begin, const char* end, std::string_view needle, char stop) {
  if (begin == end || *begin == stop || NeedleAt(begin, end, needle)) return begin;
  if (line_walks::WideAvailable()) return WideAfterLineEnd(begin + 1, end, needle, stop);
  const __m128i first = _mm_set1_epi8(needle.front()), last = _mm_set1_epi8(needle.back());
  const __m128i stops = _mm_set1_epi8(stop), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  const std::size_t reach = needle.size() - 1;
  const char* at = begin + 1;
  for (; end - at >= static_cast<std::ptrdiff_t>(16 + reach); at += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i there = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + reach));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at - 1));
    const __m128i after_end = _mm_or_si128(_mm_cmpeq_epi8(before, cr), _mm_cmpeq_epi8(before, lf));
    const __m128i matches = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(here, first), _mm_cmpeq_epi8(there, last)), after_end);
    const __m128i candidates = _mm_or_si128(matches, _mm_cmpeq_epi8(here, stops));
    for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(candidates)); mask != 0; mask &= mask - 1) {
      const char* place = at + __builtin_ctz(mask);
      if (*place == stop || NeedleAt(place, end, needle)) return place;
    }
  }
  return AfterLineEndOneByOne(at, end, needle, stop);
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
#endif

}  // namespace greetpad
