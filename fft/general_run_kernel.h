// The lanes of the general butterfly, written once for every register width. The including
// file defines GENERAL_LANE_TARGET (the target attribute of its functions, or nothing), the
// register types general_lanes_vd and general_lanes_vf (vectors of doubles and of floats of
// one width), general_lane_splat(p) (the value at p in every lane of such a register) and
// GENERAL_LANE_REGISTERS (the vector registers of the target, 16 or 32), and includes this
// inside an unnamed namespace, so that each width's code stays in its own file.
//
// A lane block is two registers of lanes: positions base .. base + lanes - 1 of the run, the
// last block padded with zero lanes whose results are dropped. For each block:
//  1. the pairs i = 1 .. half (sums and differences of rows i and f - i) are formed as in the
//     plain butterfly, with the sums of the first row, and laid out pair by pair;
//  2. for each output pair j the four sums over i of pair values times cos(t) or sin(t),
//     t = i j mod f, run in increasing i, a block of pairs at a time: the pair values of the
//     block stay in the first-level cache while every j passes over them, and each j's partial
//     sums wait in the temporary area between blocks. Every sum still takes its terms in
//     increasing i, from the plain butterfly's starting values. Several neighbouring j share
//     one pass over the block, as many as the registers hold the sums of: the loop's control
//     and the pair values' addresses then serve all of them.
// Two of the four sums suffice in two cases: when every imaginary input of the block is +0
// (the other two stay +0 exactly) and when only the real parts of the outputs are kept (the
// other two feed only imaginary parts); a sum that is formed is formed as in the plain
// butterfly, so each kept value has the same bits.
// The pair, the term of a sum and the output pair are the single-element functions of
// butterflies.h (general_pair, general_term, general_outputs) that the plain butterfly calls;
// what is written here is only the order of the work, in lanes and blocks of pairs.

template <class T>
struct GeneralLanes;
template <>
struct GeneralLanes<double> {
    using V = general_lanes_vd;
};
template <>
struct GeneralLanes<float> {
    using V = general_lanes_vf;
};

// Pairs whose values one pass over the outputs reuses: 16 KiB of pair values (64 pairs of a
// block of 64 bytes of lanes, 32 of 128 bytes), a third to a half of the first-level cache,
// next to the factor's table. Against half as many pairs the partial sums are loaded and
// stored half as often; twice as many no longer fit beside the rest.
template <class T, Count Lanes>
constexpr Count general_pair_block = 16384 / (4 * Lanes * static_cast<Count>(sizeof(T)));

// Which of the four sums of an output pair a block needs (bit k: sum k of tr, ti, wr, wi).
// With every imaginary input +0, every pair sum and difference of imaginary parts is +0, each
// of their products is +0 or -0, and the sums ti and wi, which start at +0, stay +0 exactly, as
// the held sums have them; the outputs then take them from there. With real outputs only, ti
// and wr are never read.
enum SumMask : unsigned {
    all_sums = 0xF,
    real_input_sums = 0x5,   // tr and wr: the imaginary inputs are all +0
    real_output_sums = 0x9,  // tr and wi: only the outputs' real parts are kept
};

template <class V, class T>
GENERAL_LANE_TARGET inline V lanes_load(const T* p) {
    V v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

template <class V, class T>
GENERAL_LANE_TARGET inline void lanes_store(T* p, V v) {
    __builtin_memcpy(p, &v, sizeof v);
}

// The value at p in every lane.
template <class V, class T>
GENERAL_LANE_TARGET inline V lanes_splat(const T* p) {
    return general_lane_splat(p);
}

// True when the imaginary inputs of the block's positions, rows 0 .. f - 1, are all +0.
template <class T>
GENERAL_LANE_TARGET bool imaginary_parts_zero(const GeneralRun<T>& run, Count base, Count n) {
    using Bits = std::conditional_t<sizeof(T) == sizeof(std::uint64_t), std::uint64_t, std::uint32_t>;
    static_assert(sizeof(Bits) == sizeof(T));
    Bits any = 0;
    for (Count row = 0; row < run.f; ++row) {
        const T* values = run.im + row * run.span + base;
        for (Count x = 0; x < n; ++x) {
            Bits bits;
            __builtin_memcpy(&bits, values + x, sizeof bits);
            any = any | bits;
        }
    }
    return any == 0;
}

// Step 1 for the block of positions base .. base + n - 1 (n <= lanes): pairs of pair i at
// pairs + 4 (i - 1) lanes (sums re, sums im, differences re, differences im), the first row's
// values at first (re, then im). Writes the first row's outputs. With real_outputs only the
// values that the real parts of the outputs need are laid out (sums re, differences im, the
// first row's re) and only the first row's real part is written. Returns true when every
// imaginary input of the block is +0 (all bits zero); with real_outputs, false.
template <class T, Count Lanes>
GENERAL_LANE_TARGET bool form_pairs(const GeneralRun<T>& run, Count base, Count n, T* pairs, T* first) {
    const Count half = (run.f - 1) / 2;
    T* FFT_RESTRICT xr = first;
    T* FFT_RESTRICT xi = first + Lanes;
    T tr[Lanes], ti[Lanes];
    for (Count x = 0; x < Lanes; ++x) {
        xr[x] = x < n ? run.re[base + x] : T(0);
        xi[x] = x < n ? run.im[base + x] : T(0);
        tr[x] = xr[x];
        ti[x] = xi[x];
    }
    for (Count i = 1; i <= half; ++i) {
        const T* FFT_RESTRICT r1 = run.re + i * run.span + base;
        const T* FFT_RESTRICT i1 = run.im + i * run.span + base;
        const T* FFT_RESTRICT r2 = run.re + (run.f - i) * run.span + base;
        const T* FFT_RESTRICT i2 = run.im + (run.f - i) * run.span + base;
        T* FFT_RESTRICT sr = pairs + 4 * (i - 1) * Lanes;
        T* FFT_RESTRICT si = sr + Lanes;
        T* FFT_RESTRICT dr = si + Lanes;
        T* FFT_RESTRICT di = dr + Lanes;
        if (run.real_outputs) {
            // The same pair, of which only the sum's real part, the difference's imaginary part
            // and the first row's real sum are kept.
            T unused_si[Lanes], unused_dr[Lanes];
            if (n == Lanes) {
                for (Count x = 0; x < Lanes; ++x) {
                    butterflies::general_pair(r1[x], i1[x], r2[x], i2[x], sr[x], unused_si[x], unused_dr[x], di[x],
                                              tr[x], ti[x]);
                }
            } else {
                for (Count x = 0; x < Lanes; ++x) {
                    butterflies::general_pair(x < n ? r1[x] : T(0), x < n ? i1[x] : T(0), x < n ? r2[x] : T(0),
                                              x < n ? i2[x] : T(0), sr[x], unused_si[x], unused_dr[x], di[x], tr[x],
                                              ti[x]);
                }
            }
        } else if (n == Lanes) {
            for (Count x = 0; x < Lanes; ++x) {
                butterflies::general_pair(r1[x], i1[x], r2[x], i2[x], sr[x], si[x], dr[x], di[x], tr[x], ti[x]);
            }
        } else {
            // Padding lanes pair zeros: their sums and differences are +0.
            for (Count x = 0; x < Lanes; ++x) {
                butterflies::general_pair(x < n ? r1[x] : T(0), x < n ? i1[x] : T(0), x < n ? r2[x] : T(0),
                                          x < n ? i2[x] : T(0), sr[x], si[x], dr[x], di[x], tr[x], ti[x]);
            }
        }
    }
    for (Count x = 0; x < n; ++x) run.re[base + x] = tr[x];
    if (run.real_outputs) return false;
    for (Count x = 0; x < n; ++x) run.im[base + x] = ti[x];
    return imaginary_parts_zero(run, base, n);
}

// Writes output pair j (rows j and f - j) of the block's n positions from its sums; with
// real_outputs only their real parts, from tr and wi.
template <class T, Count Lanes>
GENERAL_LANE_TARGET void store_outputs(const GeneralRun<T>& run, Count base, Count n, Count j, const T* tr,
                                       const T* ti, const T* wr, const T* wi) {
    T* FFT_RESTRICT r1 = run.re + j * run.span + base;
    T* FFT_RESTRICT i1 = run.im + j * run.span + base;
    T* FFT_RESTRICT r2 = run.re + (run.f - j) * run.span + base;
    T* FFT_RESTRICT i2 = run.im + (run.f - j) * run.span + base;
    if (run.real_outputs) {
        for (Count x = 0; x < n; ++x) {
            T unused_i1, unused_i2;
            butterflies::general_outputs(r1[x], unused_i1, r2[x], unused_i2, tr[x], T(0), T(0), wi[x]);
        }
        return;
    }
    for (Count x = 0; x < n; ++x) butterflies::general_outputs(r1[x], i1[x], r2[x], i2[x], tr[x], ti[x], wr[x], wi[x]);
}

// The sums of Outputs neighbouring output pairs (held at held, held + 4 lanes, ...: tr, ti, wr,
// wi, each two registers) over the pairs p .. end (4 lanes a pair), in held and back; only the
// sums of Mask are formed. Sum k takes pair value k times the cosine (tr, ti) or the sine (wr,
// wi) of the output's table entry. Output o's first entry is at cs + at[o]; it advances by
// 2 (j + o) entries per pair (step = 2 j), less `wrap` (2 f) when it passes the table's end, as
// the plain butterfly's index t = t + j, less f when above f.
template <class T, Count Lanes, int Outputs, unsigned Mask>
GENERAL_LANE_TARGET __attribute__((noinline)) void accumulate_sums(const T* p, const T* end, const T* cs,
                                                                   const Count* at_start, Count step, Count wrap,
                                                                   T* held) {
    using V = typename GeneralLanes<T>::V;
    constexpr Count width = sizeof(V) / sizeof(T);
    static_assert(2 * width == Lanes, "a lane block is two registers");
    V sum[Outputs][4][2];
    Count at[Outputs];
#pragma GCC unroll 4
    for (int o = 0; o < Outputs; ++o) {
        at[o] = at_start[o];
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
            if (Mask & (1u << k)) {
                sum[o][k][0] = lanes_load<V>(held + 4 * o * Lanes + k * Lanes);
                sum[o][k][1] = lanes_load<V>(held + 4 * o * Lanes + k * Lanes + width);
            }
        }
    }
    // Two pairs per round of the loop: its control and the table's index steps then take a
    // smaller share of the instructions, which limit this loop as much as the arithmetic does.
#pragma GCC unroll 2
    for (; p != end; p += 4 * Lanes) {
        V value[4][2];
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
            if (Mask & (1u << k)) {
                value[k][0] = lanes_load<V>(p + k * Lanes);
                value[k][1] = lanes_load<V>(p + k * Lanes + width);
            }
        }
#pragma GCC unroll 4
        for (int o = 0; o < Outputs; ++o) {
            const V c = lanes_splat<V>(cs + at[o]);
            const V s = lanes_splat<V>(cs + at[o] + 1);
#pragma GCC unroll 4
            for (int k = 0; k < 4; ++k) {
                if (Mask & (1u << k)) {
                    butterflies::general_term(sum[o][k][0], value[k][0], k < 2 ? c : s);
                    butterflies::general_term(sum[o][k][1], value[k][1], k < 2 ? c : s);
                }
            }
            at[o] = at[o] + step + 2 * o;
            if (at[o] >= wrap) at[o] = at[o] - wrap;
        }
    }
#pragma GCC unroll 4
    for (int o = 0; o < Outputs; ++o) {
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
            if (Mask & (1u << k)) {
                lanes_store(held + 4 * o * Lanes + k * Lanes, sum[o][k][0]);
                lanes_store(held + 4 * o * Lanes + k * Lanes + width, sum[o][k][1]);
            }
        }
    }
}

// Output pairs that share one pass over a block of pairs: as many as the registers hold with
// all their sums, the pair values and the table entries.
constexpr int general_outputs_per_pass(unsigned mask) {
    const int sums = mask == all_sums ? 4 : 2;
    return (GENERAL_LANE_REGISTERS == 32 ? 8 : 4) / sums;
}

// The sums of Mask of every output pair over one block of pairs p .. end, pair i0 first,
// general_outputs_per_pass(Mask) output pairs at a time.
template <class T, Count Lanes, unsigned Mask>
GENERAL_LANE_TARGET void accumulate_block(Count f, Count half, Count i0, const T* p, const T* end, const T* cs,
                                          T* sums) {
    constexpr int outputs = general_outputs_per_pass(Mask);
    // The table entry of pair i0 for output j is i0 j reduced to 1 .. f; from one j to the
    // next it moves on by i0. Here `at` is the entry less 1, doubled (interleaved table).
    Count at = 2 * ((i0 - 1) % f);
    Count j = 1;
    for (; j + outputs - 1 <= half; j += outputs) {
        Count starts[outputs];
        for (int o = 0; o < outputs; ++o) {
            starts[o] = at;
            at = at + 2 * i0;
            if (at >= 2 * f) at = at - 2 * f;
        }
        accumulate_sums<T, Lanes, outputs, Mask>(p, end, cs, starts, 2 * j, 2 * f, sums + 4 * (j - 1) * Lanes);
    }
    for (; j <= half; ++j) {
        accumulate_sums<T, Lanes, 1, Mask>(p, end, cs, &at, 2 * j, 2 * f, sums + 4 * (j - 1) * Lanes);
        at = at + 2 * i0;
        if (at >= 2 * f) at = at - 2 * f;
    }
}

// Step 2 for one block: pairs and first as form_pairs left them; sums holds the partial sums
// of every output pair between blocks of pairs (4 lanes of values per j). real_inputs: every
// imaginary input of the block is +0.
template <class T, Count Lanes>
GENERAL_LANE_TARGET void accumulate_outputs(const GeneralRun<T>& run, Count base, Count n, const T* cs,
                                            const T* pairs, const T* first, T* sums, bool real_inputs) {
    const Count f = run.f;
    const Count half = (f - 1) / 2;
    // The sums start from the first row's values (tr, ti) and from zero (wr, wi).
    for (Count j = 1; j <= half; ++j) {
        T* held = sums + 4 * (j - 1) * Lanes;
        for (Count x = 0; x < Lanes; ++x) {
            held[x] = first[x];
            held[Lanes + x] = first[Lanes + x];
            held[2 * Lanes + x] = T(0.0);
            held[3 * Lanes + x] = T(0.0);
        }
    }
    for (Count i0 = 1; i0 <= half; i0 += general_pair_block<T, Lanes>) {
        const Count i1 = i0 + general_pair_block<T, Lanes> - 1 < half ? i0 + general_pair_block<T, Lanes> - 1 : half;
        const T* p = pairs + 4 * (i0 - 1) * Lanes;
        const T* end = pairs + 4 * i1 * Lanes;
        if (run.real_outputs) {
            accumulate_block<T, Lanes, real_output_sums>(f, half, i0, p, end, cs, sums);
        } else if (real_inputs) {
            accumulate_block<T, Lanes, real_input_sums>(f, half, i0, p, end, cs, sums);
        } else {
            accumulate_block<T, Lanes, all_sums>(f, half, i0, p, end, cs, sums);
        }
    }
    for (Count j = 1; j <= half; ++j) {
        const T* held = sums + 4 * (j - 1) * Lanes;
        store_outputs<T, Lanes>(run, base, n, j, held, held + Lanes, held + 2 * Lanes, held + 3 * Lanes);
    }
}

// The whole run, one lane block after another.
template <class T>
GENERAL_LANE_TARGET void butterfly_general_lanes(const GeneralRun<T>& run) {
    using V = typename GeneralLanes<T>::V;
    constexpr Count lanes = 2 * static_cast<Count>(sizeof(V) / sizeof(T));
    static_assert(lanes * sizeof(T) <= general_block_bytes, "the temporary area holds the widest block");
    const Count f = run.f;
    const Count half = (f - 1) / 2;
    // The lane blocks start on a register boundary (the temporary area has room for it).
    constexpr std::uintptr_t align = sizeof(V);
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(run.temp);
    T* pairs = run.temp + ((align - start % align) % align) / sizeof(T);
    T* sums = pairs + 4 * half * lanes;
    T* first = sums + 4 * half * lanes;
    T* cs = first + 2 * lanes;  // entry t's cosine at 2 (t - 1), its sine next to it
    for (Count t = 1; t <= f; ++t) {
        cs[2 * (t - 1)] = run.cos_table[t - 1];
        cs[2 * (t - 1) + 1] = run.sin_table[t - 1];
    }
    for (Count base = 0; base < run.count; base += lanes) {
        const Count n = run.count - base < lanes ? run.count - base : lanes;
        const bool real_inputs = form_pairs<T, lanes>(run, base, n, pairs, first);
        accumulate_outputs<T, lanes>(run, base, n, cs, pairs, first, sums, real_inputs);
    }
}
