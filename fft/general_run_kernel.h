// The lanes of the general butterfly, written once for every register width. The including
// file defines GENERAL_LANE_TARGET (the target attribute of its functions, or nothing), the
// register types general_lanes_vd and general_lanes_vf (vectors of doubles and of floats of
// one width) and general_lane_splat(p) (the value at p in every lane of such a register), and
// includes this inside an unnamed namespace, so that each width's code stays in its own file.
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

// Pairs whose values one pass over the outputs reuses: 64 pairs of a block of 64 bytes of
// lanes are 16 KiB, half the first-level cache, next to the factor's table. Against 32 pairs
// the partial sums are loaded and stored half as often (a few per cent at factors of 1021 and
// 2039); 128 pairs no longer fit beside the rest and ran 60 % slower.
constexpr Count general_pair_block = 64;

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
// values at first (re, then im). Writes the first row's outputs. Returns true when every
// imaginary input of the block is +0 (all bits zero).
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
    return imaginary_parts_zero(run, base, n);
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

// The four sums of one output pair over pairs p .. end (step 4 lanes), the table entry of the
// first at cs + at: the sums tr (pair sums re times cos), ti (sums im times cos), wr
// (differences re times sin) and wi (differences im times sin), each two registers, in held
// and back. The entry advances by `step` (2 j) entries per pair, less `wrap` (2 f) when it
// passes the table's end, as the plain butterfly's index t = t + j, less f when above f.
template <class T, Count Lanes>
GENERAL_LANE_TARGET __attribute__((noinline)) void accumulate_pairs(const T* p, const T* end, const T* cs,
                                                                    Count at, Count step, Count wrap, T* held) {
    using V = typename GeneralLanes<T>::V;
    constexpr Count width = sizeof(V) / sizeof(T);
    V tr0 = lanes_load<V>(held), tr1 = lanes_load<V>(held + width);
    V ti0 = lanes_load<V>(held + Lanes), ti1 = lanes_load<V>(held + Lanes + width);
    V wr0 = lanes_load<V>(held + 2 * Lanes), wr1 = lanes_load<V>(held + 2 * Lanes + width);
    V wi0 = lanes_load<V>(held + 3 * Lanes), wi1 = lanes_load<V>(held + 3 * Lanes + width);
    for (; p != end; p += 4 * Lanes) {
        const V c = lanes_splat<V>(cs + at);
        const V s = lanes_splat<V>(cs + at + 1);
        tr0 = lanes_load<V>(p) * c + tr0;
        tr1 = lanes_load<V>(p + width) * c + tr1;
        ti0 = lanes_load<V>(p + Lanes) * c + ti0;
        ti1 = lanes_load<V>(p + Lanes + width) * c + ti1;
        wr0 = lanes_load<V>(p + 2 * Lanes) * s + wr0;
        wr1 = lanes_load<V>(p + 2 * Lanes + width) * s + wr1;
        wi0 = lanes_load<V>(p + 3 * Lanes) * s + wi0;
        wi1 = lanes_load<V>(p + 3 * Lanes + width) * s + wi1;
        at = at + step;
        if (at >= wrap) at = at - wrap;
    }
    lanes_store(held, tr0);
    lanes_store(held + width, tr1);
    lanes_store(held + Lanes, ti0);
    lanes_store(held + Lanes + width, ti1);
    lanes_store(held + 2 * Lanes, wr0);
    lanes_store(held + 2 * Lanes + width, wr1);
    lanes_store(held + 3 * Lanes, wi0);
    lanes_store(held + 3 * Lanes + width, wi1);
}

// The same for two output pairs a and b at once when the block's imaginary inputs are all +0:
// then every pair sum and difference of imaginary parts is +0, each of their products is +0 or
// -0, and the sums ti and wi, which start at +0, stay +0 exactly, as held has them. Only tr and
// wr are formed.
template <class T, Count Lanes>
GENERAL_LANE_TARGET __attribute__((noinline)) void accumulate_real_pairs(const T* p, const T* end, const T* cs,
                                                                         Count at_a, Count step_a, Count at_b,
                                                                         Count step_b, Count wrap, T* held_a,
                                                                         T* held_b) {
    using V = typename GeneralLanes<T>::V;
    constexpr Count width = sizeof(V) / sizeof(T);
    V tra0 = lanes_load<V>(held_a), tra1 = lanes_load<V>(held_a + width);
    V wra0 = lanes_load<V>(held_a + 2 * Lanes), wra1 = lanes_load<V>(held_a + 2 * Lanes + width);
    V trb0 = lanes_load<V>(held_b), trb1 = lanes_load<V>(held_b + width);
    V wrb0 = lanes_load<V>(held_b + 2 * Lanes), wrb1 = lanes_load<V>(held_b + 2 * Lanes + width);
    for (; p != end; p += 4 * Lanes) {
        const V sr0 = lanes_load<V>(p), sr1 = lanes_load<V>(p + width);
        const V dr0 = lanes_load<V>(p + 2 * Lanes), dr1 = lanes_load<V>(p + 2 * Lanes + width);
        const V ca = lanes_splat<V>(cs + at_a);
        const V sa = lanes_splat<V>(cs + at_a + 1);
        const V cb = lanes_splat<V>(cs + at_b);
        const V sb = lanes_splat<V>(cs + at_b + 1);
        tra0 = sr0 * ca + tra0;
        tra1 = sr1 * ca + tra1;
        wra0 = dr0 * sa + wra0;
        wra1 = dr1 * sa + wra1;
        trb0 = sr0 * cb + trb0;
        trb1 = sr1 * cb + trb1;
        wrb0 = dr0 * sb + wrb0;
        wrb1 = dr1 * sb + wrb1;
        at_a = at_a + step_a;
        if (at_a >= wrap) at_a = at_a - wrap;
        at_b = at_b + step_b;
        if (at_b >= wrap) at_b = at_b - wrap;
    }
    lanes_store(held_a, tra0);
    lanes_store(held_a + width, tra1);
    lanes_store(held_a + 2 * Lanes, wra0);
    lanes_store(held_a + 2 * Lanes + width, wra1);
    lanes_store(held_b, trb0);
    lanes_store(held_b + width, trb1);
    lanes_store(held_b + 2 * Lanes, wrb0);
    lanes_store(held_b + 2 * Lanes + width, wrb1);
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
    for (Count i0 = 1; i0 <= half; i0 += general_pair_block) {
        const Count i1 = i0 + general_pair_block - 1 < half ? i0 + general_pair_block - 1 : half;
        const T* p = pairs + 4 * (i0 - 1) * Lanes;
        const T* end = pairs + 4 * i1 * Lanes;
        // The table entry of pair i0 for output j is i0 j reduced to 1 .. f; from one j to the
        // next it moves on by i0. Here `at` is the entry less 1, doubled (interleaved table).
        Count at = 2 * ((i0 - 1) % f);
        Count j = 1;
        if (real_inputs) {
            for (; j + 1 <= half; j += 2) {
                Count at_b = at + 2 * i0;
                if (at_b >= 2 * f) at_b = at_b - 2 * f;
                accumulate_real_pairs<T, Lanes>(p, end, cs, at, 2 * j, at_b, 2 * (j + 1), 2 * f,
                                                sums + 4 * (j - 1) * Lanes, sums + 4 * j * Lanes);
                at = at_b + 2 * i0;
                if (at >= 2 * f) at = at - 2 * f;
            }
        }
        for (; j <= half; ++j) {
            accumulate_pairs<T, Lanes>(p, end, cs, at, 2 * j, 2 * f, sums + 4 * (j - 1) * Lanes);
            at = at + 2 * i0;
            if (at >= 2 * f) at = at - 2 * f;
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
        const bool real_inputs = form_pairs<T, lanes>(run, base, n, pairs, first);
        accumulate_outputs<T, lanes>(run, base, n, cs, pairs, first, sums, real_inputs);
    }
}
