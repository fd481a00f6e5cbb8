// The transform's exact output bits, pinned by checksums written into the table below, for both
// traversals: the fast one behind fftn and fftnf and the plain one behind fftn_plain and
// fftnf_plain. The other transform tests compare the two traversals with each other and with a
// direct evaluation to within rounding; this one holds both to fixed bits, so that a change made
// to a butterfly, a rotation or a reordering step that both traversals share still shows.
//
// The lists reach every pass (2 unrotated and rotated, 3, 4, 5, the general odd factor with its
// table prepared once and again), the rotation stage, both swap paths of the square stage, the
// square-free stage, the fast traversal's tiles of whole lines, of row pieces and partial tiles,
// lines too long for a tile, the interleaved layout that keeps the plain traversal, and real
// inputs, which take the general butterfly's shortcut for zero imaginary parts.
//
// The checksums were taken from the code whose results the accuracy tests and the program's
// golden outputs vouch for. They depend on the standard library's sine and cosine (one pass takes
// two sine calls, a general factor's table a cosine and a sine); on another C library they may
// have to be taken again, after the accuracy and golden-output tests have passed there.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dft_reference.h"
#include "fft.h"
#include "fft_internal.h"

namespace {

// Deterministic inputs exact in both precisions: multiples of 1/4096 in [-1, 1), from a
// linear congruential sequence, real and imaginary parts alternately; with real_only the
// imaginary parts are then set to +0.
template <class T>
Split<T> pinned_input(std::size_t count, std::uint32_t seed, bool real_only = false) {
    constexpr std::uint32_t multiplier = 1664525u;
    constexpr std::uint32_t increment = 1013904223u;
    constexpr int value_bits = 13;
    constexpr double unit = 1.0 / 4096.0;
    std::uint32_t state = seed;
    auto next = [&] {
        state = state * multiplier + increment;
        const int k = static_cast<int>(state >> (32 - value_bits)) - (1 << (value_bits - 1));
        return static_cast<T>(k * unit);
    };
    Split<T> s;
    s.re.resize(count);
    s.im.resize(count);
    for (std::size_t e = 0; e < count; ++e) {
        s.re[e] = next();
        s.im[e] = next();
        if (real_only) s.im[e] = T(0);
    }
    return s;
}

// 64-bit FNV-1a over the bytes of all real parts, then all imaginary parts.
template <class T>
std::uint64_t checksum(const Split<T>& s) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const std::vector<T>* part : {&s.re, &s.im}) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(part->data());
        for (std::size_t b = 0; b < part->size() * sizeof(T); ++b) {
            hash ^= bytes[b];
            hash *= 0x100000001b3ull;
        }
    }
    return hash;
}

struct PinnedCase {
    std::vector<int> lengths;  // first fastest
    int stride;                // element distance: the transforms use sign +stride and -stride
    const char* reaches;       // what the list exercises
    std::uint64_t double_plus, double_minus, float_plus, float_minus;  // checksums per precision and sign
};

// clang-format off
const PinnedCase pinned_cases[] = {
    {{2},          1, "factor 2, unrotated sweep only",
     0x74f4e4b808b6d8a8ull, 0x74f4e4b808b6d8a8ull, 0x6074a03efda8f1d6ull, 0x6074a03efda8f1d6ull},
    {{3},          1, "factor 3",
     0x0c1a4c19fe33258aull, 0xfe2bf8ad692c6ca6ull, 0x4c0574d8c6b96251ull, 0x7d3eeb60ebec4ef9ull},
    {{4},          1, "factor 4, first group without multiplications",
     0x1061f06dc3bca59eull, 0xff9d464571be0646ull, 0x080ab036bbc784aeull, 0x3b5db39ceea508a2ull},
    {{5},          1, "factor 5",
     0xc396a404db9e8adcull, 0x9a882f3520868af8ull, 0xe7783a795acc9c44ull, 0xd8d5ff0c275e70acull},
    {{7},          1, "general odd factor",
     0x4e7fdbe51a698d67ull, 0xd247ed664edfd487ull, 0x51422a4c103ddc06ull, 0x11608066672f9c4eull},
    {{8},          1, "square 2 around 2: rotated factor-2 sweep and its mirror, square stage",
     0x4c3e603f90b4a766ull, 0xdc616a4982931b67ull, 0x3d8853900e49c5c5ull, 0xadb57e601bf89b3eull},
    {{12},         1, "2, 3, 2: rotation stage after 3, square stage on one line",
     0x527b755ae78b9800ull, 0x928dafa7e0151867ull, 0x056ecd4a1d4844f4ull, 0xf9f0b4a186e87da8ull},
    {{16},         1, "4, 4: rotated factor-4 butterflies",
     0x35558fbb5ef3656eull, 0xfe13520ab60a0cedull, 0x4d3d5025cd7b11b7ull, 0xb9f6b3e034a00a66ull},
    {{30},         1, "2, 3, 5: square-free stage alone",
     0x3c0ac511d59b1fafull, 0xbf3d469de2068db7ull, 0x758bdd29612ba31cull, 0xd0aa18f57d735a36ull},
    {{36},         1, "3, 4, 3: odd square around 4",
     0x04a55fe9b6a4a922ull, 0x4e0377c8cf0bf583ull, 0x1fc73d7cdbfaaac6ull, 0x8765d57cc38087f6ull},
    {{49},         1, "7, 7: general table prepared once, used twice",
     0xdf33a1d83be7bae4ull, 0x58f6074e6b6010d3ull, 0x4fa068661f660f44ull, 0x24506b07162ea990ull},
    {{100},        1, "5, 4, 5",
     0x44c755bf814bac76ull, 0xd64cef5a27ab77d3ull, 0xd4eb6e4d856d3350ull, 0x87e8f484044214c4ull},
    {{539},        1, "7, 11, 7: a table prepared for every pass",
     0xe129f9c475de7be5ull, 0xd5286dce8383c01full, 0xa2ee371fa1c9b825ull, 0xefe8d7902ea01ca9ull},
    {{720},        1, "4, 3, 5, 3, 4",
     0x9f6088760f6b43f3ull, 0x9f529e61ad21b61full, 0x4988df7756712f84ull, 0x4d689a1b2261bc14ull},
    {{1000},       1, "5, 2, 2, 5, 2, 5: both reordering stages",
     0xfb37f8fe5589f3b0ull, 0x38da95673939501eull, 0x14b2499b1e2b2b84ull, 0xd1bc777f4ee9049dull},
    {{1009},       1, "a large prime",
     0x14a03a35ffef36bcull, 0x4c20087e283b6d0cull, 0x423644fb03ea6c07ull, 0xd89320f087a5bf43ull},
    {{2048},       1, "4, 4, 2, 2, 2, 4, 4",
     0x94743199ce37f22cull, 0x4ea620873332092cull, 0x0bf3cb69d9d701ecull, 0xb431e82b5d4afea4ull},
    {{3, 2},       1, "two dimensions, the slower a single factor",
     0x435c79867d508890ull, 0x355c6a75ec8ed144ull, 0x2e74a00c5bb9b927ull, 0x984c4e60723bb2efull},
    {{12, 3},      1, "square stage in runs (several dimensions)",
     0x9f4f4bee4947bf9aull, 0x0d59d56d126cf651ull, 0xb70c96bca0af5eb2ull, 0x6c8e6ba372bbcbd2ull},
    {{4, 6},       1, "square-free stage on the slower dimension",
     0xdba215a5e377c4d7ull, 0xe06435627cb0a282ull, 0xf2039a390a9c90feull, 0xac56298eb73c98bfull},
    {{10, 3},      1, "square-free stage on the faster dimension",
     0x3d609c1712709742ull, 0xecce6a41a9c9018eull, 0x0c7318abbcf181f2ull, 0xc44614bc5b0817a9ull},
    {{5, 7, 3},    1, "three dimensions",
     0x14344fa5b972508cull, 0xb7ce2ec9e41fa958ull, 0xcdb7053ac8d6a5bbull, 0x3eae82583f7f7f3full},
    {{2, 3, 4, 5}, 1, "four dimensions, one pass each",
     0xee75bb40d1938e79ull, 0x7d16f28ef67d1a59ull, 0xb696e034b753a223ull, 0xc3994fa3e6b817e3ull},
    {{7, 11, 13},  1, "general factors on every dimension",
     0x26c1389c078bc475ull, 0x770403ed0a1f6f59ull, 0xc9555e89f99c790full, 0x4a27f1ca91b2592bull},
    {{16, 9},      1, "squares on both dimensions",
     0xbfa2e532bc550cbdull, 0x95fd881672ae53c3ull, 0xdc68dad5898095f2ull, 0xa9d5db084f311faaull},
    {{64, 1, 64},  1, "a dimension of length 1",
     0x92a0d8ee485ceeceull, 0x65fe0017d8fc550bull, 0xe6220fe6e84e7a79ull, 0xd4ee7ff07d41718full},
    {{130, 70},    1, "partial tiles along both dimensions",
     0x97a2d5838f86b16bull, 0x14107d0a8c0640f6ull, 0x9ca22d9b5859a8a7ull, 0x93ddbe71c9d56cd0ull},
    {{256, 256},   1, "the program's picture size",
     0xe437e420f8795d7eull, 0xd3972fbe06cc160eull, 0xf7ccf854fc859554ull, 0x35ba7ef7d830dc68ull},
    {{255, 257},   1, "odd and prime picture sides",
     0x9a362e3e0d408877ull, 0xb02959bd3c127954ull, 0x5c48d1085e06d8beull, 0x67b6364c1d57dc80ull},
    {{4096, 20},   1, "long lines, tiles of whole lines",
     0xf5cc6d142b0290ddull, 0xf1581e6ae37d76ddull, 0xab27af4efc1856fdull, 0x0d3176be415b9161ull},
    {{20, 4096},   1, "long lines, tiles of row pieces",
     0xa0ea80460495e7a1ull, 0x4d21bce92730219full, 0x7cf6c0101114391bull, 0xf788e7d156f00f13ull},
    {{540000, 2},  1, "lines too long for a tile, first dimension (plain traversal)",
     0xac916d1a89a7b587ull, 0xc4de91a6245735ffull, 0x15313f3737bc7b30ull, 0xb847e7d69fa79ebaull},
    {{2, 540000},  1, "lines too long for a tile, slower dimension (in place)",
     0xcb973db740731cc2ull, 0x7b45004fa13a90a7ull, 0x4968abc33c656a13ull, 0x580d176437dd6150ull},
    {{12, 5},      2, "interleaved elements, sign +-2",
     0x3e576b40697740cfull, 0xa573b9e94af0d7ecull, 0xecae9c3f96caa5cfull, 0x6a1fc78258910590ull},
    {{3, 12},      2, "interleaved elements, square stage in runs of several elements",
     0x14d08cc7b99bf216ull, 0x1e1ea398e15153beull, 0xa72075425e32b8a7ull, 0xd6154e915155fa7full},
    {{1000},       2, "interleaved elements, both reordering stages",
     0x874b9d5f3f3db8afull, 0xc7bd9dd051357423ull, 0x4b42f1adc0017cd4ull, 0xeb997294cbf48ca3ull},
};

// Real inputs (every imaginary part +0), as the program transforms its pictures: the fast
// traversal's general butterfly then forms only the sums of real parts for the first pass of
// the first dimension, which must give the bits of the full butterfly.
const PinnedCase pinned_real_cases[] = {
    {{257, 255},   1, "real input, a prime first dimension",
     0xb4949564ab216890ull, 0x0a81adac9c3e9f90ull, 0x0aa87d059080776bull, 0x4e3b56301986f86bull},
    {{7, 11, 13},  1, "real input, general factors on every dimension",
     0x41d61744ada9d6ebull, 0x1da3a77e9d8f11ebull, 0xbc105b242d314c45ull, 0xa35c99a863276945ull},
};
// clang-format on

template <class T>
int transform(const std::vector<int>& lengths, Split<T>& d, int sign, bool plain) {
    const int count = static_cast<int>(lengths.size());
    if constexpr (sizeof(T) == sizeof(double)) {
        return plain ? fftn_plain(count, lengths.data(), d.re.data(), d.im.data(), sign, 0.0)
                     : fftn(count, lengths.data(), d.re.data(), d.im.data(), sign, 0.0);
    } else {
        return plain ? fftnf_plain(count, lengths.data(), d.re.data(), d.im.data(), sign, 0.0)
                     : fftnf(count, lengths.data(), d.re.data(), d.im.data(), sign, 0.0);
    }
}

std::string hex(std::uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%016" PRIx64 "ull", value);
    return text;
}

std::string describe(const PinnedCase& c, bool real_only = false) {
    std::string text = real_only ? "real input {" : "{";
    for (std::size_t i = 0; i < c.lengths.size(); ++i) text += (i ? ", " : "") + std::to_string(c.lengths[i]);
    return text + "} stride " + std::to_string(c.stride) + " (" + c.reaches + ")";
}

// The four checksums of one case through one traversal, in the order of the table.
template <class T>
void add_checksums(const PinnedCase& c, bool real_only, bool plain, std::vector<std::uint64_t>& sums) {
    std::size_t total = 1;
    for (const int n : c.lengths) total *= static_cast<std::size_t>(n);
    const Split<T> input =
        pinned_input<T>(total * static_cast<std::size_t>(c.stride), 7u + c.lengths[0], real_only);
    for (const int sign : {c.stride, -c.stride}) {
        Split<T> data = input;
        fftrelease();
        EXPECT_EQ(transform(c.lengths, data, sign, plain), 0) << describe(c, real_only);
        sums.push_back(checksum(data));
    }
}

void expect_pinned_bits(const PinnedCase& c, bool real_only) {
    const std::vector<std::uint64_t> pinned = {c.double_plus, c.double_minus, c.float_plus, c.float_minus};
    for (const bool plain : {false, true}) {
        std::vector<std::uint64_t> got;
        add_checksums<double>(c, real_only, plain, got);
        add_checksums<float>(c, real_only, plain, got);
        EXPECT_EQ(got, pinned) << (plain ? "plain" : "fast") << " traversal, " << describe(c, real_only)
                               << "\n     got " << hex(got[0]) << ", " << hex(got[1]) << ", " << hex(got[2])
                               << ", " << hex(got[3]);
    }
}

TEST(PinnedBits, BothTraversalsGiveThePinnedBits) {
    for (const PinnedCase& c : pinned_cases) expect_pinned_bits(c, false);
    for (const PinnedCase& c : pinned_real_cases) expect_pinned_bits(c, true);
    fftrelease();
}

// The checksum sees every bit: one flipped bit anywhere changes it, and the input generator
// gives exact values of both precisions.
TEST(PinnedBits, ChecksumSeesEveryBitAndInputsAreExact) {
    const Split<double> wide = pinned_input<double>(64, 3u);
    const Split<float> narrow = pinned_input<float>(64, 3u);
    for (std::size_t e = 0; e < 64; ++e) {
        EXPECT_EQ(static_cast<double>(narrow.re[e]), wide.re[e]);
        EXPECT_EQ(static_cast<double>(narrow.im[e]), wide.im[e]);
    }
    const std::uint64_t base = checksum(wide);
    for (std::size_t e : {std::size_t{0}, std::size_t{63}}) {
        for (const bool real_part : {true, false}) {
            Split<double> changed = wide;
            double& value = real_part ? changed.re[e] : changed.im[e];
            std::uint64_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            bits ^= 1u;  // the last place of the mantissa
            std::memcpy(&value, &bits, sizeof bits);
            EXPECT_NE(checksum(changed), base) << e << (real_part ? " re" : " im");
        }
    }
}

}  // namespace
