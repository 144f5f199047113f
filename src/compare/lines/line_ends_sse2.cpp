// Sixteen bytes at a time, with SSE2.
#include <emmintrin.h>

#include <algorithm>

#include "compare/lines/line_ends.h"

namespace {

__m128i Load16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

}  // namespace

std::uint64_t LineEndBits64(const char* block) {
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  std::uint64_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i bytes = Load16(block + 16 * i);
    const int mask =
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)));
    bits |= std::uint64_t{static_cast<unsigned>(mask)} << (16 * i);
  }
  return bits;
}

BatchCount CountLineEndsInBatches(const char* p, const char* end) {
  // Each byte adds 1 to its lane of a counter when it ends a line; the lanes are summed before
  // any of them can pass 255.
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i zero = _mm_setzero_si128();
  std::size_t ends = 0;
  while (end - p > 16) {
    const std::size_t blocks =
        std::min<std::size_t>(static_cast<std::size_t>(end - p - 1) / 16, 255);
    __m128i counts = zero;
    __m128i nuls = zero;
    const char* q = p;
    for (std::size_t i = 0; i < blocks; ++i, q += 16) {
      const __m128i here = Load16(q);
      const __m128i lfNext = _mm_cmpeq_epi8(Load16(q + 1), lf);
      const __m128i ended = _mm_or_si128(_mm_cmpeq_epi8(here, lf),
                                         _mm_andnot_si128(lfNext, _mm_cmpeq_epi8(here, cr)));
      // A true comparison is 0xFF in its lane: subtracting it adds 1.
      counts = _mm_sub_epi8(counts, ended);
      nuls = _mm_or_si128(nuls, _mm_cmpeq_epi8(here, zero));
    }
    if (_mm_movemask_epi8(nuls) != 0) break;
    const __m128i sums = _mm_sad_epu8(counts, zero);
    ends += static_cast<std::size_t>(_mm_cvtsi128_si64(sums) +
                                     _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    p = q;
  }
  return {p, ends};
}
