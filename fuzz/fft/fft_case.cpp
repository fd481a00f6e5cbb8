#include "fft_case.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "byte_reader.h"
#include "fft.h"
#include "fft_internal.h"
#include "fft_model.h"
#include "support/direct_dft.h"

namespace {

// Bounds that keep one case fast: array entries, kernel work, direct evaluation work.
constexpr long long max_entries = 1LL << 17;
constexpr long long max_refused_entries = 1LL << 18;  // lists refused for too many factors
constexpr long long max_kernel_work = 1LL << 22;
constexpr long long max_direct_work = 1LL << 16;
constexpr int max_factor_count = 11;
// Bounded data: |x| <= 512, so that rounding errors stay far from overflow.
constexpr double data_unit = 64.0;

template <class T>
struct Precision;
template <>
struct Precision<double> {
    static constexpr double epsilon = std::numeric_limits<double>::epsilon();
    static int front(int d, const int* l, double* re, double* im, int s, double sc) { return fftn(d, l, re, im, s, sc); }
    static int kernel(double* re, double* im, int t, int n, int sp, int s, unsigned w, unsigned p) {
        return fftradix(re, im, t, n, sp, s, w, p);
    }
    static int plain_front(int d, const int* l, double* re, double* im, int s, double sc) {
        return fftn_plain(d, l, re, im, s, sc);
    }
    static int plain_kernel(double* re, double* im, int t, int n, int sp, int s, unsigned w, unsigned p) {
        return fftradix_plain(re, im, t, n, sp, s, w, p);
    }
};
template <>
struct Precision<float> {
    static constexpr double epsilon = std::numeric_limits<float>::epsilon();
    static int front(int d, const int* l, float* re, float* im, int s, double sc) { return fftnf(d, l, re, im, s, sc); }
    static int kernel(float* re, float* im, int t, int n, int sp, int s, unsigned w, unsigned p) {
        return fftradixf(re, im, t, n, sp, s, w, p);
    }
    static int plain_front(int d, const int* l, float* re, float* im, int s, double sc) {
        return fftnf_plain(d, l, re, im, s, sc);
    }
    static int plain_kernel(float* re, float* im, int t, int n, int sp, int s, unsigned w, unsigned p) {
        return fftradixf_plain(re, im, t, n, sp, s, w, p);
    }
};

// A split complex array of `count` elements `stride` apart, each half in an allocation of its own
// that ends right after the last element, so that a sanitizer sees any access past it.
template <class T>
struct StridedArray {
    long long count;
    long long stride;
    std::vector<T> re, im;

    StridedArray(long long element_count, long long element_stride)
        : count(element_count), stride(element_stride),
          re(static_cast<std::size_t>(entries())), im(static_cast<std::size_t>(entries())) {}
    long long entries() const { return count == 0 ? 0 : (count - 1) * stride + 1; }
};

template <class T>
bool same_bits(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// The same values bit for bit, except that any two NaNs count as equal: which operand's NaN an
// addition passes on is the processor's business, not the transform's.
template <class T>
bool same_values(const std::vector<T>& a, const std::vector<T>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::isnan(a[i]) && std::isnan(b[i])) continue;
        if (std::memcmp(&a[i], &b[i], sizeof(T)) != 0) return false;
    }
    return true;
}

// Entries between elements: they must come out as they went in.
template <class T>
bool gaps_untouched(const StridedArray<T>& after, const StridedArray<T>& before) {
    for (long long i = 0; i < after.entries(); ++i) {
        if (i % after.stride == 0) continue;
        const std::size_t k = static_cast<std::size_t>(i);
        if (std::memcmp(&after.re[k], &before.re[k], sizeof(T)) != 0) return false;
        if (std::memcmp(&after.im[k], &before.im[k], sizeof(T)) != 0) return false;
    }
    return true;
}

// Fills elements and gaps: bounded values, or any bit pattern (NaN and infinities included).
template <class T>
bool fill(StridedArray<T>& array, ByteReader& in) {
    const bool bounded = in.byte() < 200;
    for (long long i = 0; i < array.entries(); ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        if (bounded || i % array.stride != 0) {
            array.re[k] = static_cast<T>(in.raw<std::int16_t>() / data_unit);
            array.im[k] = static_cast<T>(in.raw<std::int16_t>() / data_unit);
        } else {
            array.re[k] = in.raw<T>();
            array.im[k] = in.raw<T>();
        }
    }
    return bounded;
}

// The public entry points run a faster traversal than the plain transcription of the kernel
// kept beside it; both must give the same result, the same bits and the same scratch sizes, for
// the same call from the same (empty) scratch state, failures included.
template <class T, class Call>
std::string same_as_plain(const StridedArray<T>& input, Call call) {
    StridedArray<T> fast = input, plain = input;
    fftrelease();
    const int fast_result = call(fast, false);
    const unsigned fast_work = fft_scratch.work_bytes, fast_perm = fft_scratch.perm_entries;
    fftrelease();
    const int plain_result = call(plain, true);
    if (fast_result != plain_result) return "the fast and the plain traversal return differently";
    if (!same_values(fast.re, plain.re) || !same_values(fast.im, plain.im))
        return "the fast and the plain traversal give different bits";
    if (fast_work != fft_scratch.work_bytes || fast_perm != fft_scratch.perm_entries)
        return "the fast and the plain traversal leave different scratch sizes";
    return {};
}

// Lengths: mostly small, some special (primes, powers, the too-many-factors edge), some anything.
int take_length(ByteReader& in) {
    static const int special[] = {0,   -1,   -7,   INT_MIN, INT_MAX, 2,    3,    4,    5,     7,     8,
                                  11,  12,   13,   16,      30,      36,   49,   64,   97,    100,   128,
                                  210, 243,  256,  539,     1000,    1024, 2048, 4096, 65536, 157464, 314928,
                                  // Lines too long for a tile of the fast traversal (double, then float).
                                  20000, 32768, 40000};
    const std::uint8_t selector = in.byte();
    if (selector < 200) return 1 + selector % 48;
    if (selector < 250) return special[in.byte() % (sizeof special / sizeof special[0])];
    return in.raw<std::int32_t>();
}

int take_sign(ByteReader& in, bool allow_zero) {
    static const int signs[] = {1, -1, 1, -1, 2, -2, 3, -3, 7, -5, 0, INT_MAX, INT_MIN};
    int sign = signs[in.byte() % (sizeof signs / sizeof signs[0])];
    return sign == 0 && !allow_zero ? 1 : sign;
}

double take_scaling(ByteReader& in) {
    static const double scalings[] = {0.0,  1.0,  -1.0, -4.0,    0.5,     2.0,  -0.5, -1.0000001, -0.0,
                                      3.0,  1e-300, 1e300, INFINITY, -INFINITY, NAN, 12.0, 1000.0};
    const std::uint8_t selector = in.byte();
    if (selector < 240) return scalings[selector % (sizeof scalings / sizeof scalings[0])];
    return in.raw<double>();
}

// Largest deviation of `got` from `want` (elements only), in units of `scale`.
template <class T>
double deviation(const StridedArray<T>& got, const std::vector<long double>& want_re,
                 const std::vector<long double>& want_im, long double scale) {
    long double worst = 0.0L;
    for (long long e = 0; e < got.count; ++e) {
        const std::size_t k = static_cast<std::size_t>(e * got.stride);
        const std::size_t w = static_cast<std::size_t>(e);
        const long double d = std::hypot(got.re[k] - want_re[w], got.im[k] - want_im[w]);
        if (!(d <= worst)) worst = d;  // a NaN makes the deviation NaN
    }
    return static_cast<double>(scale > 0.0L ? worst / scale : worst);
}

// Elements of an array as long doubles.
template <class T>
void elements(const StridedArray<T>& a, std::vector<long double>& re, std::vector<long double>& im) {
    re.assign(static_cast<std::size_t>(a.count), 0.0L);
    im.assign(static_cast<std::size_t>(a.count), 0.0L);
    for (long long e = 0; e < a.count; ++e) {
        re[static_cast<std::size_t>(e)] = a.re[static_cast<std::size_t>(e * a.stride)];
        im[static_cast<std::size_t>(e)] = a.im[static_cast<std::size_t>(e * a.stride)];
    }
}

// Rounding allowance of a transform over `lengths`, relative to the size of the data.
double allowance(const std::vector<int>& lengths, double epsilon) {
    long long work = 8;
    for (const int n : lengths) work += prime_factor_sum(n) + 8;
    return 8.0 * epsilon * static_cast<double>(work);
}

// Euclidean norm of the elements: the measure in which transform rounding errors are bounded.
long double norm(const std::vector<long double>& re, const std::vector<long double>& im) {
    long double sum = 0.0L;
    for (std::size_t i = 0; i < re.size(); ++i) sum += re[i] * re[i] + im[i] * im[i];
    return std::sqrt(sum);
}

// fftn or fftnf with an arbitrary list, sign and scaling.
template <class T>
std::string front_end_case(ByteReader& in) {
    const int entry_count = in.byte() % 7;
    std::vector<int> lengths;
    for (int i = 0; i < entry_count; ++i) lengths.push_back(take_length(in));
    lengths.push_back(0);  // the terminated form stops here; a counted list may reach it too

    int dim_count;
    switch (in.byte() % 4) {
        case 0: dim_count = entry_count; break;
        case 1: dim_count = 0; break;
        case 2: dim_count = static_cast<int>(in.in_range(-2, entry_count + 1)); break;
        default: dim_count = static_cast<int>(in.in_range(INT_MIN, -1)); break;
    }
    const int sign = take_sign(in, true);
    const double scaling = take_scaling(in);
    const long long stride = std::llabs(static_cast<long long>(sign));

    const DimensionList list = read_dimension_list(dim_count, lengths);
    if (list.valid && list.total_count > max_refused_entries) return {};
    bool too_many_factors = false, refused_first = false;
    long long work = 0;
    for (std::size_t i = 0; list.valid && i < list.lengths.size(); ++i) {
        if (factor_count(list.lengths[i]) > max_factor_count) {
            refused_first = !too_many_factors && work == 0;
            too_many_factors = true;
            break;
        }
        work += list.total_count * prime_factor_sum(list.lengths[i]);
    }
    const bool refused_early = too_many_factors && refused_first;

    // Arrays: the list's size when it is valid, a token size when it is refused (it must stay untouched).
    const long long count = list.valid && stride != 0 ? list.total_count : 4;
    const long long elements_stride = list.valid && stride != 0 ? stride : 1;
    const long long entries = (count - 1) * elements_stride + 1;
    if (entries > (refused_early ? max_refused_entries : max_entries)) return {};
    if (!refused_early && work > max_kernel_work) return {};

    StridedArray<T> data(count, elements_stride);
    const bool bounded = fill(data, in);
    const StridedArray<T> input = data;

    const int result = Precision<T>::front(dim_count, lengths.data(), data.re.data(), data.im.data(), sign, scaling);

    if (!list.valid || stride == 0) {
        if (result != -1) return "a refused dimension list or sign did not return -1";
        if (!same_bits(data.re, input.re) || !same_bits(data.im, input.im)) return "a refused call changed the data";
        return {};
    }
    // Arrays whose positions do not fit in 32 bits are outside the interface: any clean answer will do.
    if (list.total_count * stride > INT_MAX) return result == 0 || result == -1 ? std::string() : "odd result";
    if (too_many_factors) return result == -1 ? std::string() : "a length with too many factors was not refused";
    if (result != 0) return "a valid call failed";
    if (!gaps_untouched(data, input)) return "entries between elements were changed";
    const std::string differs = same_as_plain(input, [&](StridedArray<T>& a, bool plain) {
        return (plain ? Precision<T>::plain_front : Precision<T>::front)(dim_count, lengths.data(), a.re.data(),
                                                                        a.im.data(), sign, scaling);
    });
    if (!differs.empty()) return differs;
    if (!bounded) return {};

    // Against the formula, evaluated directly, for small arrays.
    const double divisor = scaling_divisor(scaling, list.total_count);
    const long double factor = 1.0L / divisor;
    std::vector<long double> x_re, x_im;
    elements(input, x_re, x_im);
    const long double size = norm(x_re, x_im);
    if (!std::isfinite(divisor) || divisor == 0.0 || !(std::fabs(factor) > 1e-6L && std::fabs(factor) < 1e6L))
        return {};
    long long direct_work = 0;
    for (const int n : list.lengths) direct_work += list.total_count * n;
    if (direct_work <= max_direct_work) {
        std::vector<long double> want_re = x_re, want_im = x_im;
        direct_dft(want_re, want_im, list.lengths, sign > 0 ? 1 : -1);
        for (std::size_t i = 0; i < want_re.size(); ++i) {
            want_re[i] *= factor;
            want_im[i] *= factor;
        }
        const long double scale = size * std::sqrt(static_cast<long double>(list.total_count)) * std::fabs(factor);
        const double error = deviation(data, want_re, want_im, scale);
        if (!(error <= allowance(list.lengths, Precision<T>::epsilon)))
            return "the transform differs from the formula by " + std::to_string(error);
    }

    // Back with the opposite sign: total_count / divisor times the input.
    const int back = Precision<T>::front(dim_count, lengths.data(), data.re.data(), data.im.data(), -sign, 0.0);
    if (back != 0) return "the inverse transform failed";
    if (!gaps_untouched(data, input)) return "entries between elements were changed by the inverse";
    const long double gain = static_cast<long double>(list.total_count) * factor;
    std::vector<long double> want_re = x_re, want_im = x_im;
    for (std::size_t i = 0; i < want_re.size(); ++i) {
        want_re[i] *= gain;
        want_im[i] *= gain;
    }
    const double error = deviation(data, want_re, want_im, size * std::fabs(gain));
    if (!(error <= 2.0 * allowance(list.lengths, Precision<T>::epsilon)))
        return "the round trip differs from the input by " + std::to_string(error);
    return {};
}

// Work and permutation limits: enough, too few, none, or huge.
unsigned take_limit(ByteReader& in, int length, bool allow_huge) {
    const unsigned n = static_cast<unsigned>(length);
    switch (in.byte() % 8) {
        case 0:
        case 1: return n;
        case 2: return n + static_cast<unsigned>(in.in_range(0, 300));
        case 3: return static_cast<unsigned>(in.in_range(0, length));
        case 4: return static_cast<unsigned>(in.in_range(0, 3));
        case 5: return allow_huge ? 0x40000000u + static_cast<unsigned>(in.in_range(0, 0x3FFFFFFF)) : n;
        case 6: return allow_huge ? 0xFFFFFFFFu : 1u;
        default: return static_cast<unsigned>(in.in_range(0, 2 * static_cast<long long>(length) + 2));
    }
}

// fftradix or fftradixf called directly: one dimension of a list {faster, length, slower}.
template <class T>
std::string kernel_case(ByteReader& in) {
    const long long faster = 1 + in.byte() % 6;
    int length = take_length(in);
    if (length <= 0) length = 1 + (length & 0x3F);
    const long long slower = 1 + in.byte() % 6;
    const int sign = take_sign(in, false);
    const long long stride = std::llabs(static_cast<long long>(sign));
    const long long span = faster * length;
    const long long total = span * slower;
    // Positions past 32 bits are outside the kernel's interface.
    if (total > max_refused_entries || total * stride > INT_MAX) return {};
    const bool too_many_factors = factor_count(length) > max_factor_count;
    const long long entries = (total - 1) * stride + 1;
    if (entries > (too_many_factors ? max_refused_entries : max_entries)) return {};
    if (!too_many_factors && total * prime_factor_sum(length) > max_kernel_work) return {};

    const unsigned work_limit = take_limit(in, length, true);
    const unsigned perm_limit = take_limit(in, length, false);
    const bool ample = work_limit >= static_cast<unsigned>(length) && work_limit < 0x40000000u &&
                       perm_limit >= static_cast<unsigned>(length);
    if (in.byte() % 4 == 0) fftrelease();

    StridedArray<T> data(total, stride);
    const bool bounded = fill(data, in);
    const StridedArray<T> input = data;
    const int t = static_cast<int>(total), s = static_cast<int>(span);

    const int result = Precision<T>::kernel(data.re.data(), data.im.data(), t, length, s, sign, work_limit, perm_limit);
    if (result != 0 && result != -1) return "the kernel returned neither 0 nor -1";
    if (!gaps_untouched(data, input)) return "entries between elements were changed";
    if (too_many_factors) {
        if (result != -1) return "a length with too many factors was not refused";
        if (!same_bits(data.re, input.re) || !same_bits(data.im, input.im)) return "a refused length changed the data";
        return {};
    }
    if (result == -1 && ample) return "the kernel failed with ample limits";
    const std::string differs = same_as_plain(input, [&](StridedArray<T>& a, bool plain) {
        return (plain ? Precision<T>::plain_kernel : Precision<T>::kernel)(
            a.re.data(), a.im.data(), static_cast<int>(total), length, static_cast<int>(span), sign, work_limit,
            perm_limit);
    });
    if (!differs.empty()) return differs;

    // With ample limits the same call must give the same bits, whatever limits the first one had.
    StridedArray<T> reference = input;
    const unsigned enough = static_cast<unsigned>(length);
    if (Precision<T>::kernel(reference.re.data(), reference.im.data(), t, length, s, sign, enough, enough) != 0)
        return "the kernel failed with ample limits";
    if (result == 0 && (!same_values(data.re, reference.re) || !same_values(data.im, reference.im)))
        return "the result depends on the work and permutation limits";
    if (!bounded) return {};

    std::vector<long double> x_re, x_im;
    elements(input, x_re, x_im);
    const long double size = norm(x_re, x_im);
    if (total * length <= max_direct_work) {
        // Only the middle dimension is transformed: a direct transform along it alone.
        std::vector<long double> want_re = x_re, want_im = x_im;
        std::vector<long double> lines_re, lines_im;
        for (long long block = 0; block < total; block += span) {
            for (long long first = block; first < block + faster; ++first) {
                std::vector<long double> line_re, line_im;
                for (long long j = 0; j < length; ++j) {
                    line_re.push_back(x_re[static_cast<std::size_t>(first + j * faster)]);
                    line_im.push_back(x_im[static_cast<std::size_t>(first + j * faster)]);
                }
                direct_dft(line_re, line_im, {length}, sign > 0 ? 1 : -1);
                for (long long j = 0; j < length; ++j) {
                    want_re[static_cast<std::size_t>(first + j * faster)] = line_re[static_cast<std::size_t>(j)];
                    want_im[static_cast<std::size_t>(first + j * faster)] = line_im[static_cast<std::size_t>(j)];
                }
            }
        }
        const double error = deviation(reference, want_re, want_im, size * std::sqrt(static_cast<long double>(length)));
        if (!(error <= allowance({length}, Precision<T>::epsilon)))
            return "the kernel differs from the formula by " + std::to_string(error);
    }

    if (Precision<T>::kernel(reference.re.data(), reference.im.data(), t, length, s, -sign, enough, enough) != 0)
        return "the inverse kernel call failed";
    std::vector<long double> want_re = x_re, want_im = x_im;
    for (std::size_t i = 0; i < want_re.size(); ++i) {
        want_re[i] *= length;
        want_im[i] *= length;
    }
    const double error = deviation(reference, want_re, want_im, size * length);
    if (!(error <= 2.0 * allowance({length}, Precision<T>::epsilon)))
        return "the kernel round trip differs from the input by " + std::to_string(error);
    return {};
}

}  // namespace

std::string run_fft_case(const std::uint8_t* data, std::size_t size) {
    ByteReader in(data, size);
    const std::uint8_t mode = in.byte();
    if (mode & 0x80) fftrelease();
    switch (mode % 4) {
        case 0: return front_end_case<double>(in);
        case 1: return front_end_case<float>(in);
        case 2: return kernel_case<double>(in);
        default: return kernel_case<float>(in);
    }
}
