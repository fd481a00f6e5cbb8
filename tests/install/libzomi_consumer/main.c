/* A C program on the installed libzomi: prints the library's version, scores two raw
 * 256 x 256 files as zomi -d 1 prints them, and shows the status of a mismatched pair. */
#include <stdio.h>
#include <stdlib.h>

#include <zomi.h>

/* An enum constant may size the static arrays below; in C a const int may not. */
enum { side = 256 };

static int read_picture(const char* path, unsigned char* pixels) {
    FILE* file = fopen(path, "rb");
    if (file == NULL) return 0;
    /* A full picture is 256 x 256 = 65536 bytes. A shorter file is refused, while in a longer one
       the rest is ignored. */
    const size_t got = fread(pixels, 1, (size_t)side * side, file);
    fclose(file);
    return got == (size_t)side * side;
}

int main(int argc, char** argv) {
    /* Static storage keeps these 131072 bytes off the stack. */
    static unsigned char reference_pixels[side * side], coded_pixels[side * side];
    if (argc != 3 || !read_picture(argv[1], reference_pixels) || !read_picture(argv[2], coded_pixels)) {
        fprintf(stderr, "usage: consumer REFERENCE CODED (raw 256 x 256 files)\n");
        return 2;
    }
    printf("zomi %s\n", zomi_version());

    const zomi_picture reference = {reference_pixels, side, side, 0};
    const zomi_picture coded = {coded_pixels, side, side, 0};
    zomi_result result;
    zomi_status status = zomi_score(&reference, &coded, NULL, &result);
    if (status != ZOMI_OK) {
        printf("status %d: %s\n", (int)status, zomi_status_message(status));
        return 1;
    }
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        /* Factors are numbered from 1, and the format must match the program's own lines exactly,
           because the test compares the text. */
        printf("factor%d: %14.10f, weighted: %11.8f\n", k + 1, result.factors[k], result.weighted[k]);
    }
    printf("ZOMI = %11.8f\n", result.score);

    /* Halving one side to 128 makes the sizes differ, which must give the status line the test
       expects last. */
    const zomi_picture half = {coded_pixels, side, side / 2, 0};
    status = zomi_score(&reference, &half, NULL, &result);
    printf("status %d: %s\n", (int)status, zomi_status_message(status));
    /* The mismatch was wanted, so the program still ends with success. */
    return 0;
}
