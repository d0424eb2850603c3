// SPDX-License-Identifier: Apache-2.0
// Finding the first of a few bytes quickly: the text paths (escaping,
// string reading) touch every byte of every stream, so they scan 16 bytes
// at a time where the processor allows.
#pragma once

#include <cstddef>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kordoc::sim {

// The first of p..end that equals one of the given bytes, or end.
template <class... Bytes>
inline const char *findFirstOf(const char *p, const char *end, Bytes... bytes)
{
#if defined(__SSE2__)
    const __m128i wanted[] = {_mm_set1_epi8(static_cast<char>(bytes))...};
    while (end - p >= 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        __m128i hit = _mm_setzero_si128();
        for (const __m128i &w : wanted)
            hit = _mm_or_si128(hit, _mm_cmpeq_epi8(x, w));
        if (const int mask = _mm_movemask_epi8(hit))
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    for (; p < end; ++p)
        if (((*p == static_cast<char>(bytes)) || ...))
            return p;
    return end;
}

// Copies the bytes of p..end to out up to the first that equals one of the
// given bytes (or end), returns where it stopped and moves out past the
// copy. It stores 16 bytes at a time, up to 15 of them beyond the copy:
// out needs room for end - p + 16 bytes. Copying while scanning touches
// each byte once where a scan followed by a copy would touch it twice.
template <class... Bytes>
inline const char *copyUntilFirstOf(const char *p, const char *end, char *&out, Bytes... bytes)
{
#if defined(__SSE2__)
    const __m128i wanted[] = {_mm_set1_epi8(static_cast<char>(bytes))...};
    while (end - p >= 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), x);
        __m128i hit = _mm_setzero_si128();
        for (const __m128i &w : wanted)
            hit = _mm_or_si128(hit, _mm_cmpeq_epi8(x, w));
        if (const int mask = _mm_movemask_epi8(hit)) {
            const int k = __builtin_ctz(static_cast<unsigned>(mask));
            out += k;
            return p + k;
        }
        p += 16;
        out += 16;
    }
#endif
    for (; p < end; ++p, ++out) {
        if (((*p == static_cast<char>(bytes)) || ...))
            return p;
        *out = *p;
    }
    return end;
}

// Calls f(q) for every q in p..end that equals one of the given bytes, in
// order.
template <class F, class... Bytes>
inline void forEachOf(const char *p, const char *end, F f, Bytes... bytes)
{
#if defined(__SSE2__)
    const __m128i wanted[] = {_mm_set1_epi8(static_cast<char>(bytes))...};
    while (end - p >= 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        __m128i hit = _mm_setzero_si128();
        for (const __m128i &w : wanted)
            hit = _mm_or_si128(hit, _mm_cmpeq_epi8(x, w));
        for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit)); mask; mask &= mask - 1)
            f(p + __builtin_ctz(mask));
        p += 16;
    }
#endif
    for (; p < end; ++p)
        if (((*p == static_cast<char>(bytes)) || ...))
            f(p);
}

// Calls f(q) for every q in p..end that holds a line feed, in order.
template <class F>
inline void forEachLineFeed(const char *p, const char *end, F f)
{
    forEachOf(p, end, f, '\n');
}

}  // namespace kordoc::sim
