/* libzomi: the zomi quality score of a coded 8-bit grey picture against its reference, as a
 * library. The score, the five distortion factors and their maps are the ones the zomi command
 * prints and writes, to the last bit.
 *
 * The library never prints and never ends the process: every failure comes back as a status.
 *
 * Threads: the library keeps no process-wide mutable state and takes no process-wide lock.
 * zomi_score() may be called from any number of threads at once, and the calls run in parallel,
 * each on its caller's thread. An engine (zomi_engine_create) runs each of its calls on its own
 * threads and keeps what depends only on the picture size (and on the reference picture given
 * to zomi_engine_set_reference) from one call to the next; one engine runs one call at a time
 * (calls made on it from several threads at once take turns), so give each thread its own
 * engine or use zomi_score() for parallel calls. Every result is the same to the last bit
 * whatever the thread count. A process that forks may go on using zomi_score() in the child;
 * an engine created before the fork starts its threads again in the child on its first call,
 * unless a call was running on it at the fork (the child must then leave it alone).
 *
 * What a caller may rely on across versions with the same ZOMI_VERSION_MAJOR (one soname):
 * zomi_picture, zomi_options and zomi_result keep their layout and never grow; the structs that
 * begin with a `size` member (zomi_engine_options, zomi_engine_result) may gain members at
 * their end, and the library reads and writes no byte beyond the `size` the caller set, giving
 * members the caller's struct does not have their documented defaults; zomi_engine is opaque.
 * Statuses may be added; zomi_status_message() names every one.
 */
#ifndef ZOMI_H
#define ZOMI_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZOMI_VERSION_MAJOR 1
#define ZOMI_VERSION_MINOR 2
#define ZOMI_VERSION_PATCH 0

/* Number of distortion factors; arrays indexed by factor hold factor 1 at index 0. */
#define ZOMI_FACTOR_COUNT 5

/* Largest width and largest height a picture may have. */
#define ZOMI_MAX_SIDE 16383

/* Outcome of a call. */
typedef enum zomi_status {
    ZOMI_OK = 0,
    ZOMI_INVALID_ARGUMENT = 1, /* a null pointer, a side or block size of 0 or less, |stride| < width */
    ZOMI_SIZE_MISMATCH = 2,    /* the two pictures differ in width or height */
    ZOMI_TOO_LARGE = 3,        /* a side above ZOMI_MAX_SIDE */
    ZOMI_NO_MEMORY = 4,        /* a plane of the pipeline could not be allocated */
    ZOMI_TRANSFORM_FAILED = 5, /* the frequency transform failed */
    ZOMI_INTERRUPTED = 6,      /* zomi_engine_interrupt() asked the call to stop */
    ZOMI_NO_REFERENCE = 7      /* zomi_engine_score_coded() before any zomi_engine_set_reference() */
} zomi_status;

/* A picture the caller owns: one unsigned byte per pixel, row 0 first. Row r starts at
 * pixels + r * stride; a stride of 0 means rows are packed (stride = width). A negative stride
 * walks the rows upwards in memory. Pixels are only read. */
typedef struct zomi_picture {
    const uint8_t* pixels;
    int width;
    int height;
    ptrdiff_t stride;
} zomi_picture;

/* Settings of one call. Start from zomi_default_options(). */
typedef struct zomi_options {
    int block_size; /* spacing of the coding block grid of the blocking factor; 8 by default */
    /* Optional outputs, each width * height elements, packed rows, row 0 first, caller-owned;
     * null (the default) leaves that output out. */
    double* factor_maps[ZOMI_FACTOR_COUNT];   /* factor k's map, as doubles */
    uint8_t* map_pictures[ZOMI_FACTOR_COUNT]; /* factor k's map stretched to 0..255, the bytes
                                                 zomi -f writes to PREFIX.factorK */
} zomi_options;

/* What one call computes. */
typedef struct zomi_result {
    double factors[ZOMI_FACTOR_COUNT];  /* f1 .. f5 */
    double weighted[ZOMI_FACTOR_COUNT]; /* each factor times its weight in the score */
    double score;                       /* 5.797 + the sum of the weighted factors */
    /* Bit k-1 set: |weighted factor k| is above its design range (0.1, 0.1, 1.5, 3.5, 3.5),
     * where zomi prints its out-of-range warning. */
    unsigned out_of_range;
    /* Smallest and largest element of factor k's map, for each factor whose map or map picture
     * was asked for; NaN for the others. */
    double map_minimum[ZOMI_FACTOR_COUNT];
    double map_maximum[ZOMI_FACTOR_COUNT];
} zomi_result;

/* Options with block size 8 and no maps. */
zomi_options zomi_default_options(void);

/* Scores `coded` against `reference` on the calling thread alone. On ZOMI_OK fills *result (and
 * the maps asked for); on any other status *result and the map buffers hold nothing meaningful.
 * `options` may be null for the defaults. Everything the call makes is released before it
 * returns; calls from several threads run in parallel. */
zomi_status zomi_score(const zomi_picture* reference, const zomi_picture* coded, const zomi_options* options,
                       zomi_result* result);

/* The out_of_range bits (bit k-1: weighted factor k above its design range) of five weighted
 * factors the caller formed, such as their mean over the frames of a video. */
unsigned zomi_out_of_range(const double weighted[ZOMI_FACTOR_COUNT]);

/* ---- Engines: a caller-held scorer with its own threads and what it keeps between calls. */

/* An engine. It holds its worker threads, the frequency transform's scratch for each of them,
 * the planes and the two frequency weight tables of the last picture size it scored, and the
 * reference picture (a copy) with its edge map and energies from zomi_engine_set_reference(). */
typedef struct zomi_engine zomi_engine;

/* Settings of one engine call. Start from zomi_engine_default_options(), which sets `size`. */
typedef struct zomi_engine_options {
    size_t size;    /* sizeof(zomi_engine_options) as the caller compiled it */
    int block_size; /* spacing of the coding block grid; 8 by default */
    /* Optional outputs as in zomi_options: null (the default) leaves that output out, and no
     * map is made at all when none is asked for. */
    double* factor_maps[ZOMI_FACTOR_COUNT];
    uint8_t* map_pictures[ZOMI_FACTOR_COUNT];
} zomi_engine_options;

/* What one engine call computes; set `size` (zomi_engine_default_result() does) before the call. */
typedef struct zomi_engine_result {
    size_t size;                        /* sizeof(zomi_engine_result) as the caller compiled it */
    double factors[ZOMI_FACTOR_COUNT];  /* as in zomi_result */
    double weighted[ZOMI_FACTOR_COUNT];
    double score;
    unsigned out_of_range;
    double map_minimum[ZOMI_FACTOR_COUNT];
    double map_maximum[ZOMI_FACTOR_COUNT];
} zomi_engine_result;

/* Engine options with block size 8 and no maps, sized for the caller's header. */
static inline zomi_engine_options zomi_engine_default_options(void) {
    zomi_engine_options options;
    memset(&options, 0, sizeof options);
    options.size = sizeof options;
    options.block_size = 8;
    return options;
}

/* An empty engine result sized for the caller's header. */
static inline zomi_engine_result zomi_engine_default_result(void) {
    zomi_engine_result result;
    memset(&result, 0, sizeof result);
    result.size = sizeof result;
    return result;
}

/* A new engine running each call on `threads` threads (the caller's and threads - 1 workers);
 * 0 means as many as the processors this process may run on (its affinity mask). Null when
 * threads is below 0 or above 1024, or memory or a thread could not be had. */
zomi_engine* zomi_engine_create(int threads);

/* Ends the engine's threads and frees everything it holds. Null is ignored. Not while a call
 * on the engine runs. */
void zomi_engine_release(zomi_engine* engine);

/* The number of threads each call of the engine runs on. */
int zomi_engine_threads(const zomi_engine* engine);

/* Scores `coded` against `reference` as zomi_score() does, on the engine's threads; keeps the
 * size's planes and weight tables for the next call. `options` may be null for the defaults. */
zomi_status zomi_engine_score(zomi_engine* engine, const zomi_picture* reference, const zomi_picture* coded,
                              const zomi_engine_options* options, zomi_engine_result* result);

/* Copies `reference` into the engine and computes what depends on it alone (its edge map and
 * energies), for zomi_engine_score_coded(); replaces an earlier reference. */
zomi_status zomi_engine_set_reference(zomi_engine* engine, const zomi_picture* reference);

/* Scores `coded` against the engine's reference: the bits of zomi_engine_score() with that
 * reference. ZOMI_NO_REFERENCE without one, ZOMI_SIZE_MISMATCH for another size. */
zomi_status zomi_engine_score_coded(zomi_engine* engine, const zomi_picture* coded,
                                    const zomi_engine_options* options, zomi_engine_result* result);

/* Asks the engine's running call (or, when none runs, its next one) to stop: it returns
 * ZOMI_INTERRUPTED soon after. May be called from any thread and from a signal handler. Every
 * call clears the request when it returns. */
void zomi_engine_interrupt(zomi_engine* engine);

/* A fixed English sentence for a status, without a final period; never null. */
const char* zomi_status_message(zomi_status status);

/* The library's version, "MAJOR.MINOR.PATCH". */
const char* zomi_version(void);

#ifdef __cplusplus
}
#endif

#endif
