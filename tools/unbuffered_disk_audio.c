/* For tools/bench_play.sh: SDL's disk audio driver writes its file through
 * stdio, which holds 4 KB before anything reaches the file (102 ms of sound
 * at 10 kHz, whatever the buffer), so the file cannot tell when a buffer
 * was handed to the "device". Preloaded, this opens that one file
 * unbuffered: each buffer is in the file the moment the driver plays it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static FILE* unbuffered(FILE* f, const char* path) {
    const char* audio = getenv("SDL_DISKAUDIOFILE");
    if (f && audio && strcmp(path, audio) == 0) setvbuf(f, NULL, _IONBF, 0);
    return f;
}

FILE* fopen(const char* path, const char* mode) {
    FILE* (*real)(const char*, const char*) = (FILE * (*)(const char*, const char*)) dlsym(RTLD_NEXT, "fopen");
    return unbuffered(real(path, mode), path);
}

FILE* fopen64(const char* path, const char* mode) {
    FILE* (*real)(const char*, const char*) = (FILE * (*)(const char*, const char*)) dlsym(RTLD_NEXT, "fopen64");
    return unbuffered(real(path, mode), path);
}
