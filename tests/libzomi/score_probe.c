/* A C program on libzomi for the tests: scores two raw files of WIDTH x HEIGHT bytes and prints
 * the factor lines and the score line as zomi -d 1 does, or the status and its sentence.
 * Exit status 0 when the call returned (whatever its status), 2 when the files could not be read.
 * With --messages it prints the sentences of a few status values, valid or not. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zomi.h"

static unsigned char* read_picture(const char* path, size_t size) {
    FILE* file = fopen(path, "rb");
    unsigned char* pixels = malloc(size > 0 ? size : 1);
    size_t got = 0;
    if (file != NULL && pixels != NULL) got = fread(pixels, 1, size, file);
    if (file != NULL) fclose(file);
    if (got != size) {
        free(pixels);
        return NULL;
    }
    return pixels;
}

static void print_messages(void) {
    const int values[] = {-1, 0, 5, 8, 99};
    for (size_t i = 0; i < sizeof values / sizeof values[0]; ++i) {
        printf("%d: %s\n", values[i], zomi_status_message((zomi_status)values[i]));
    }
}

int main(int argc, char** argv) {
    if (argc == 2 && strcmp(argv[1], "--messages") == 0) {
        print_messages();
        return 0;
    }
    if (argc != 6) {
        fprintf(stderr, "usage: score_probe WIDTH HEIGHT BLOCK REFERENCE CODED\n");
        return 2;
    }
    const int width = atoi(argv[1]);
    const int height = atoi(argv[2]);
    const size_t size = (size_t)width * (size_t)height;
    unsigned char* reference_pixels = read_picture(argv[4], size);
    unsigned char* coded_pixels = read_picture(argv[5], size);
    if (reference_pixels == NULL || coded_pixels == NULL) {
        fprintf(stderr, "cannot read the pictures\n");
        return 2;
    }

    const zomi_picture reference = {reference_pixels, width, height, 0};
    const zomi_picture coded = {coded_pixels, width, height, 0};
    zomi_options options = zomi_default_options();
    options.block_size = atoi(argv[3]);
    zomi_result result;
    const zomi_status status = zomi_score(&reference, &coded, &options, &result);
    if (status == ZOMI_OK) {
        for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
            printf("factor%d: %14.10f, weighted: %11.8f\n", k + 1, result.factors[k], result.weighted[k]);
        }
        printf("ZOMI = %11.8f\n", result.score);
    } else {
        printf("status %d: %s\n", (int)status, zomi_status_message(status));
    }
    free(reference_pixels);
    free(coded_pixels);
    return 0;
}
