#include "platform/toolkit/byte_search.h"

#include <cstring>

#if defined(__SSE2__)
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

}  // namespace

#if defined(__SSE2__)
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
#else
const char* FindNeedleOrStop(const char* begin, const char* end, std::string_view needle, char stop) {
  return FindOneByOne(begin, end, needle, stop);
}
#endif

}  // namespace greetpad
