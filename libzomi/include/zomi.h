/* libzomi: the zomi quality score of a coded 8-bit grey picture against its reference, as a
 * library. The score, the five distortion factors and their maps are the ones the zomi command
 * prints and writes, to the last bit.
 *
 * The library never prints and never ends the process: every failure comes back as a status.
 *
 * Threads: the transform inside the pipeline keeps process-wide scratch and is single-threaded,
 * so every call of zomi_score() takes one process-wide lock for its whole run. Calls from
 * several threads are safe but run one at a time; score pictures in parallel with processes.
 */
#ifndef ZOMI_H
#define ZOMI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZOMI_VERSION_MAJOR 1
#define ZOMI_VERSION_MINOR 1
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
    ZOMI_TRANSFORM_FAILED = 5  /* the frequency transform failed */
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

/* Scores `coded` against `reference`. On ZOMI_OK fills *result (and the maps asked for); on any
 * other status *result and the map buffers hold nothing meaningful. `options` may be null for
 * the defaults. Serialised with every other call by one process-wide lock. */
zomi_status zomi_score(const zomi_picture* reference, const zomi_picture* coded, const zomi_options* options,
                       zomi_result* result);

/* The out_of_range bits (bit k-1: weighted factor k above its design range) of five weighted
 * factors the caller formed, such as their mean over the frames of a video. */
unsigned zomi_out_of_range(const double weighted[ZOMI_FACTOR_COUNT]);

/* A fixed English sentence for a status, without a final period; never null. */
const char* zomi_status_message(zomi_status status);

/* The library's version, "MAJOR.MINOR.PATCH". */
const char* zomi_version(void);

#ifdef __cplusplus
}
#endif

#endif
