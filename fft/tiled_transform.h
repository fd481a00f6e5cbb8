// The fast traversal of one dimension: the lines of the dimension are staged, a tile of them at
// a time, side by side in a buffer (element j of tile column w at j * width + w), so
// that every rotation applies to a contiguous run of `width` elements; the passes and the
// reordering run on the tile, which then goes back in place. Each line gets exactly the
// arithmetic of the plain traversal, so the results are the same to the bit.
#pragma once

#include <algorithm>
#include <cstring>

#include "fast_passes.h"
#include "kernel_state.h"
#include "radix_driver.h"
#include "reorder.h"
#include "scratch.h"
#include "transpose_lines.h"

// Columns of one tile: runs of this many elements fill several vectors, and a staged row piece
// of the slower dimensions covers whole cache lines. Fewer columns cost more than a tile that
// outgrows the second-level cache: with 8 columns of 4096 doubles (a tile that just fits a
// 512 KiB cache) both dimensions of a 4096 x 4096 array ran more than twice as slow as with 16,
// the row pieces of the second dimension being single cache lines 32 KiB apart; 32 columns
// (row pieces of four cache lines, a 2 MiB tile) took another sixth off at 4096 x 4096 and a
// quarter at 1024 x 1024, while 64 were slower again.
inline constexpr Pos tile_width_limit = 32;
// Bytes of both parts of one tile at most; longer lines get fewer columns. Lines too long to
// give a tile two columns run in place.
inline constexpr std::size_t tile_budget_bytes = 8 * 1024 * 1024;

// True when the fast traversal gives the results of the plain one, failures included: it needs
// contiguous elements and limits under which no pass and no reordering stage can fail (with
// smaller limits the plain traversal fails part way, and the state it leaves is kept).
template <class T>
bool fast_traversal_applies(const KernelState<T>& s) {
    if (s.stride != 1) return false;
    long long centre_product = 1;
    for (int j = 1; j <= s.factor_count; ++j) {
        const int f = s.f(j);
        if (f != 2 && f != 3 && f != 4 && f != 5 && f > s.work_limit) return false;
        if (j > s.sq_count && j <= s.factor_count - s.sq_count) centre_product *= f;
    }
    const bool square_free_stage = 2 * s.sq_count + 1 < s.factor_count;
    return !square_free_stage || centre_product - 1 <= s.perm_limit;
}

// Copies `count` elements of both parts. Runs are short: a full tile width has a size known at
// compile time, so the copy becomes a few vector moves instead of a library call.
template <class T>
inline void copy_run(Pos count, const T* from_re, const T* from_im, T* to_re, T* to_im) {
    if (count == tile_width_limit) {
        std::memcpy(to_re, from_re, tile_width_limit * sizeof(T));
        std::memcpy(to_im, from_im, tile_width_limit * sizeof(T));
    } else {
        std::memcpy(to_re, from_re, static_cast<std::size_t>(count) * sizeof(T));
        std::memcpy(to_im, from_im, static_cast<std::size_t>(count) * sizeof(T));
    }
}

// Copies tile columns [first, first + width) of the dimension into the tile (to_tile) or back.
template <class T>
void stage_tile(const KernelState<T>& s, Pos first, Pos width, T* tile_re, T* tile_im, bool to_tile) {
    const Pos n = s.length;
    if (s.step == 1) {
        // Columns are whole lines, one after another in memory. One part at a time: with both
        // at once, lines a power of two apart (4096 doubles) give twice as many streams, all in
        // the same sets of the first-level cache, and the staging took three times as long.
        tile_staging::transpose_lines(n, width, s.real + first * n, tile_re, to_tile);
        tile_staging::transpose_lines(n, width, s.imag + first * n, tile_im, to_tile);
        return;
    }
    // Columns are neighbouring offsets of the faster dimensions within one block: copy rows.
    const Pos block = first / s.step;
    const Pos offset = first % s.step;
    T* row_re = s.real + block * n * s.step + offset;
    T* row_im = s.imag + block * n * s.step + offset;
    for (Pos j = 0; j < n; ++j) {
        if (to_tile) {
            copy_run(width, row_re + j * s.step, row_im + j * s.step, tile_re + j * width, tile_im + j * width);
        } else {
            copy_run(width, tile_re + j * width, tile_im + j * width, row_re + j * s.step, row_im + j * s.step);
        }
    }
}

// What the fast traversal does with a tile's results as they go back: by default it copies
// them. A finishing step (see fft_finished.h) instead writes every element of a row piece
// through its own function, which may apply the one operation that would otherwise follow in a
// sweep of its own over the whole array; `done` records that it ran on every element. Tiles may
// run on several threads at once, so the function must be safe to call so (each call writes its
// own elements only).
template <class T>
struct TileWriteBack {
    // Writes elements element .. element + count - 1 of the array (positions from 0) from the
    // tile's rows; null: plain copies.
    void (*write)(void* context, Pos element, Pos count, const T* from_re, const T* from_im, T* to_re, T* to_im) =
        nullptr;
    void* context = nullptr;
    // `write` reads only from_re: the tile's last pass and reordering then form and move the
    // real parts alone.
    bool real_parts_only = false;
    bool done = false;
};

// Writes tile columns [first, first + width) of a dimension with step > 1 back through `back`.
template <class T>
void write_back_row_pieces(const KernelState<T>& s, Pos first, Pos width, const T* tile_re, const T* tile_im,
                           const TileWriteBack<T>& back) {
    const Pos n = s.length;
    const Pos block = first / s.step;
    const Pos offset = first % s.step;
    const Pos start = block * n * s.step + offset;
    for (Pos j = 0; j < n; ++j) {
        const Pos element = start + j * s.step;
        back.write(back.context, element, width, tile_re + j * width, tile_im + j * width, s.real + element,
                   s.imag + element);
    }
}

// Transforms one staged tile of `width` columns with the angles of the whole array, on the work
// arrays and factor table of `scratch`.
template <class T>
void transform_tile(const KernelState<T>& s, const FactorRecord& factors, FftScratch& scratch, T* tile_re, T* tile_im,
                    Pos width) {
    KernelState<T> t = s;
    t.work_re = static_cast<T*>(scratch.work_re);
    t.work_im = static_cast<T*>(scratch.work_im);
    t.cos_table = static_cast<T*>(scratch.cos_table);
    t.sin_table = static_cast<T*>(scratch.sin_table);
    t.perm = scratch.perm_table;
    t.factors = scratch.factor_table;
    t.real = tile_re;
    t.imag = tile_im;
    t.step = width;
    t.period = width * s.length;
    t.extent = t.period;
    t.wrap = t.extent - 1;
    t.cur_span = t.period;
    t.total_count = static_cast<int>(t.period);
    t.factor_pos = 0;
    t.table_factor = 0;
    // The reordering of the previous tile overwrote the factor table.
    std::copy(factors.factors, factors.factors + factor_table_size, t.factors);
    t.sq_count = factors.sq_count;
    FastPasses<T>::run_all(t, s.step);
    reorder(t);
}

// Gives workers 1 .. count - 1 work arrays of the call's limits and a staging area of `bytes`
// (any worker may take any tile); false when one of them cannot have them (the tiles then run
// on the calling thread alone).
template <class T>
bool prepare_workers(const KernelState<T>& s, Pos count, std::size_t bytes) {
    for (int worker = 1; worker < count; ++worker) {
        FftScratch& own = s.workers->scratch(worker);
        unsigned work_limit = static_cast<unsigned>(s.work_limit);
        unsigned perm_limit = static_cast<unsigned>(s.perm_limit);
        if (!grow_scratch(own, work_limit, perm_limit, sizeof(T))) return false;
        if (reserve_line_block(own, bytes) == nullptr) return false;
    }
    return true;
}

// The fast traversal, falling back to the plain one where it does not apply. With a finishing
// `back.write`, the results of a dimension staged in row pieces go back through it (back.done
// set); in every other case they stay in place unfinished.
template <class T>
KernelFailure tiled_transform(KernelState<T>& s, TileWriteBack<T>& back) {
    if (!fast_traversal_applies(s)) return plain_transform(s);
    const Pos n = s.length;
    const Pos columns = s.total_count / n;
    Pos width = static_cast<Pos>(tile_budget_bytes / (2 * sizeof(T) * static_cast<std::size_t>(n)));
    width = std::min({width, s.step == 1 ? fast_passes_line_columns(n, tile_width_limit) : tile_width_limit,
                      s.step == 1 ? columns : s.step});
    if (width < 2 && s.step == 1) return plain_transform(s);
    const std::size_t temp = FastPasses<T>::general_temp_need(s);
    const std::size_t tile = width < 2 ? 0 : 2 * static_cast<std::size_t>(width * n);
    const std::size_t bytes = (tile + temp) * sizeof(T);
    void* block = bytes == 0 ? nullptr : reserve_line_block(*s.scratch, bytes);
    if (bytes != 0 && block == nullptr) return plain_transform(s);
    s.run_temp = static_cast<T*>(block) + tile;
    if (width < 2) {
        // Lines too long for a tile: the vector loops run over the whole array in place.
        FastPasses<T>::run_all(s, s.step);
        reorder(s);
        return KernelFailure::none;
    }
    const FactorRecord factors = s.scratch->last_factors;
    // A tile never spans two blocks of the faster dimensions: the tiles of one block start at
    // its first column and every `width` columns after it.
    const Pos block_columns = s.step == 1 ? columns : s.step;
    const Pos tiles_per_block = (block_columns + width - 1) / width;
    const Pos tile_count = columns / block_columns * tiles_per_block;
    struct Tiles {
        const KernelState<T>& s;
        const FactorRecord& factors;
        Pos width, block_columns, tiles_per_block, tile_elements;   // tile_elements: both parts
        FftScratch* scratch;   // of the calling thread, whose staging area is set up above
        const TileWriteBack<T>* back;
        // Stages, transforms and puts back tile `index` with worker `worker`'s scratch.
        void run(Pos index, int worker) {
            const Pos first = index / tiles_per_block * block_columns + index % tiles_per_block * width;
            const Pos w = std::min(width, block_columns - index % tiles_per_block * width);
            FftScratch& own = worker == 0 ? *scratch : s.workers->scratch(worker);
            T* tile_re = static_cast<T*>(own.line_block);
            T* tile_im = tile_re + tile_elements / 2;
            KernelState<T> t = s;
            t.run_temp = tile_re + tile_elements;
            const bool finished = back->write != nullptr && s.step != 1;
            t.real_results = finished && back->real_parts_only;
            stage_tile(t, first, w, tile_re, tile_im, true);
            transform_tile(t, factors, own, tile_re, tile_im, w);
            if (finished) {
                write_back_row_pieces(t, first, w, tile_re, tile_im, *back);
            } else {
                stage_tile(t, first, w, tile_re, tile_im, false);
            }
        }
    } tiles{s, factors, width, block_columns, tiles_per_block, static_cast<Pos>(tile), s.scratch, &back};
    if (s.workers != nullptr && s.workers->count() > 1 && tile_count > 1 &&
        prepare_workers(s, s.workers->count(), bytes)) {
        s.workers->run(
            tile_count, [](void* context, long index, int worker) { static_cast<Tiles*>(context)->run(index, worker); },
            &tiles);
    } else {
        for (Pos index = 0; index < tile_count; ++index) tiles.run(index, 0);
    }
    back.done = back.write != nullptr && s.step != 1;
    return KernelFailure::none;
}

// The fast traversal with plain copies back.
template <class T>
KernelFailure tiled_transform(KernelState<T>& s) {
    TileWriteBack<T> copies;
    return tiled_transform(s, copies);
}
