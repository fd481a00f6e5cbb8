// What distinguishes the double kernel from the float kernel: the four constants with their
// exact bits, the evaluation of sine and cosine, and the names used in the error lines.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

template <class T>
struct Precision;

template <>
struct Precision<double> {
    static constexpr double sin60 = 0x1.bb67ae8584caap-1;  // 0.8660254037844386
    static constexpr double cos72 = 0x1.3c6ef372fe94fp-2;  // 0.3090169943749474, one ulp below the rounded value
    static constexpr double sin72 = 0x1.e6f0e134454ffp-1;  // 0.9510565162951535
    static constexpr double pi = 0x1.921fb54442d18p+1;     // 3.141592653589793
    static constexpr const char* kernel_name = "fftradix";
    static constexpr const char* front_name = "fftn";
};

template <>
struct Precision<float> {
    static constexpr float sin60 = 0x1.bb67aep-1f;
    static constexpr float cos72 = 0x1.3c6ef4p-2f;
    static constexpr float sin72 = 0x1.e6f0e2p-1f;
    static constexpr float pi = 0x1.921fb6p+1f;
    static constexpr const char* kernel_name = "fftradixf";
    static constexpr const char* front_name = "fftnf";
};

static_assert(std::bit_cast<std::uint64_t>(Precision<double>::sin60) == 0x3FEBB67AE8584CAAu);
static_assert(std::bit_cast<std::uint64_t>(Precision<double>::cos72) == 0x3FD3C6EF372FE94Fu);
static_assert(std::bit_cast<std::uint64_t>(Precision<double>::sin72) == 0x3FEE6F0E134454FFu);
static_assert(std::bit_cast<std::uint64_t>(Precision<double>::pi) == 0x400921FB54442D18u);
static_assert(std::bit_cast<std::uint32_t>(Precision<float>::sin60) == 0x3F5DB3D7u);
static_assert(std::bit_cast<std::uint32_t>(Precision<float>::cos72) == 0x3E9E377Au);
static_assert(std::bit_cast<std::uint32_t>(Precision<float>::sin72) == 0x3F737871u);
static_assert(std::bit_cast<std::uint32_t>(Precision<float>::pi) == 0x40490FDBu);

// Sine and cosine are always evaluated in double precision; the float kernel rounds the result.
template <class T>
inline T sine_of(T angle) { return static_cast<T>(std::sin(static_cast<double>(angle))); }

template <class T>
inline T cosine_of(T angle) { return static_cast<T>(std::cos(static_cast<double>(angle))); }
