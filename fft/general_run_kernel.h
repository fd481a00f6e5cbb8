// The lanes of the general butterfly, written once for every register width. The including
// file defines GENERAL_LANE_BYTES (the bytes of one register) and GENERAL_LANE_TARGET (the
// target attribute of its functions, or nothing) and includes this inside an unnamed
// namespace, so that each width's code stays in its own file.
//
// A lane block is two registers of lanes: positions base .. base + lanes - 1 of the run, the
// last block padded with zero lanes whose results are dropped. For each block:
//  1. the pairs i = 1 .. half (sums and differences of rows i and f - i) are formed as in the
//     plain butterfly, with the sums of the first row, and laid out pair by pair;
//  2. for each output pair j the four sums over i of pair values times cos(t) or sin(t),
//     t = i j mod f, run in increasing i, a block of pairs at a time: the pair values of the
//     block stay in the first-level cache while every j passes over them, and each j's partial
//     sums wait in the temporary area between blocks. Every sum still takes its terms in
//     increasing i, from the plain butterfly's starting values.

typedef double general_lanes_vd __attribute__((vector_size(GENERAL_LANE_BYTES)));
typedef float general_lanes_vf __attribute__((vector_size(GENERAL_LANE_BYTES)));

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

// Pairs whose values one pass over the outputs reuses: 32 pairs of a block of 64 bytes of
// lanes are 8 KiB, a quarter of the first-level cache, next to the factor's table.
constexpr Count general_pair_block = 32;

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

template <class V, class T>
GENERAL_LANE_TARGET inline V lanes_splat(T x) {
    V v;
    for (unsigned k = 0; k < sizeof(V) / sizeof(T); ++k) v[k] = x;
    return v;
}

// Step 1 for the block of positions base .. base + n - 1 (n <= lanes): pairs of pair i at
// pairs + 4 (i - 1) lanes (sums re, sums im, differences re, differences im), the first row's
// values at first (re, then im). Writes the first row's outputs.
template <class T, Count Lanes>
GENERAL_LANE_TARGET void form_pairs(const GeneralRun<T>& run, Count base, Count n, T* pairs, T* first) {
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
        if (n == Lanes) {
            for (Count x = 0; x < Lanes; ++x) {
                sr[x] = r1[x] + r2[x];
                tr[x] = sr[x] + tr[x];
                si[x] = i1[x] + i2[x];
                ti[x] = si[x] + ti[x];
                dr[x] = r1[x] - r2[x];
                di[x] = i1[x] - i2[x];
            }
        } else {
            for (Count x = 0; x < Lanes; ++x) {
                sr[x] = x < n ? r1[x] + r2[x] : T(0);
                tr[x] = sr[x] + tr[x];
                si[x] = x < n ? i1[x] + i2[x] : T(0);
                ti[x] = si[x] + ti[x];
                dr[x] = x < n ? r1[x] - r2[x] : T(0);
                di[x] = x < n ? i1[x] - i2[x] : T(0);
            }
        }
    }
    for (Count x = 0; x < n; ++x) {
        run.re[base + x] = tr[x];
        run.im[base + x] = ti[x];
    }
}

// Writes output pair j (rows j and f - j) of the block's n positions from its sums.
template <class T, Count Lanes>
GENERAL_LANE_TARGET void store_outputs(const GeneralRun<T>& run, Count base, Count n, Count j, const T* tr,
                                       const T* ti, const T* wr, const T* wi) {
    T* FFT_RESTRICT r1 = run.re + j * run.span + base;
    T* FFT_RESTRICT i1 = run.im + j * run.span + base;
    T* FFT_RESTRICT r2 = run.re + (run.f - j) * run.span + base;
    T* FFT_RESTRICT i2 = run.im + (run.f - j) * run.span + base;
    for (Count x = 0; x < n; ++x) {
        r1[x] = tr[x] - wi[x];
        i1[x] = ti[x] + wr[x];
        r2[x] = tr[x] + wi[x];
        i2[x] = ti[x] - wr[x];
    }
}

// Step 2 for one block: pairs and first as form_pairs left them; sums holds the partial sums
// of every output pair between blocks of pairs (4 lanes of values per j).
template <class T, Count Lanes>
GENERAL_LANE_TARGET void accumulate_outputs(const GeneralRun<T>& run, Count base, Count n, const T* cs,
                                            const T* pairs, const T* first, T* sums) {
    using V = typename GeneralLanes<T>::V;
    constexpr Count width = sizeof(V) / sizeof(T);
    static_assert(Lanes == 2 * width, "a lane block is two registers");
    const Count f = run.f;
    const Count half = (f - 1) / 2;
    for (Count i0 = 1; i0 <= half; i0 += general_pair_block) {
        const Count i1 = i0 + general_pair_block - 1 < half ? i0 + general_pair_block - 1 : half;
        const bool first_block = i0 == 1;
        const bool last_block = i1 == half;
        for (Count j = 1; j <= half; ++j) {
            T* held = sums + 4 * (j - 1) * Lanes;
            V tr0, tr1, ti0, ti1, wr0, wr1, wi0, wi1;
            if (first_block) {
                tr0 = lanes_load<V>(first);
                tr1 = lanes_load<V>(first + width);
                ti0 = lanes_load<V>(first + Lanes);
                ti1 = lanes_load<V>(first + Lanes + width);
                wr0 = wr1 = wi0 = wi1 = lanes_splat<V>(T(0.0));
            } else {
                tr0 = lanes_load<V>(held);
                tr1 = lanes_load<V>(held + width);
                ti0 = lanes_load<V>(held + Lanes);
                ti1 = lanes_load<V>(held + Lanes + width);
                wr0 = lanes_load<V>(held + 2 * Lanes);
                wr1 = lanes_load<V>(held + 2 * Lanes + width);
                wi0 = lanes_load<V>(held + 3 * Lanes);
                wi1 = lanes_load<V>(held + 3 * Lanes + width);
            }
            // The table entry of pair i0 for output j: i0 j reduced to 1 .. f, as the plain
            // butterfly's running index t = t + j (less f when above f) has it.
            Count t = (i0 * j - 1) % f + 1;
            const T* p = pairs + 4 * (i0 - 1) * Lanes;
            for (Count i = i0; i <= i1; ++i, p += 4 * Lanes) {
                const V c = lanes_splat<V>(cs[2 * (t - 1)]);
                const V s = lanes_splat<V>(cs[2 * (t - 1) + 1]);
                tr0 = lanes_load<V>(p) * c + tr0;
                tr1 = lanes_load<V>(p + width) * c + tr1;
                ti0 = lanes_load<V>(p + Lanes) * c + ti0;
                ti1 = lanes_load<V>(p + Lanes + width) * c + ti1;
                wr0 = lanes_load<V>(p + 2 * Lanes) * s + wr0;
                wr1 = lanes_load<V>(p + 2 * Lanes + width) * s + wr1;
                wi0 = lanes_load<V>(p + 3 * Lanes) * s + wi0;
                wi1 = lanes_load<V>(p + 3 * Lanes + width) * s + wi1;
                t = t + j;
                if (t > f) t = t - f;
            }
            lanes_store(held, tr0);
            lanes_store(held + width, tr1);
            lanes_store(held + Lanes, ti0);
            lanes_store(held + Lanes + width, ti1);
            lanes_store(held + 2 * Lanes, wr0);
            lanes_store(held + 2 * Lanes + width, wr1);
            lanes_store(held + 3 * Lanes, wi0);
            lanes_store(held + 3 * Lanes + width, wi1);
            if (last_block) store_outputs<T, Lanes>(run, base, n, j, held, held + Lanes, held + 2 * Lanes, held + 3 * Lanes);
        }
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
    T* cs = run.temp;  // entry t's cosine at 2 (t - 1), its sine next to it
    T* pairs = cs + 2 * f;
    T* sums = pairs + 4 * half * lanes;
    T* first = sums + 4 * half * lanes;
    for (Count t = 1; t <= f; ++t) {
        cs[2 * (t - 1)] = run.cos_table[t - 1];
        cs[2 * (t - 1) + 1] = run.sin_table[t - 1];
    }
    for (Count base = 0; base < run.count; base += lanes) {
        const Count n = run.count - base < lanes ? run.count - base : lanes;
        form_pairs<T, lanes>(run, base, n, pairs, first);
        accumulate_outputs<T, lanes>(run, base, n, cs, pairs, first, sums);
    }
}
