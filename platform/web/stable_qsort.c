// SPDX-License-Identifier: MIT
// platform/web/stable_qsort.c — qsort as glibc's sorts, stably, for the web build of
// libimagequant (scripts/web-libs.sh): it sorts its palette by popularity with qsort, and
// glibc's merge sort keeps equally popular colours in order where emscripten's musl does
// not, so without this the page's palettes would be runica-convert's in another order.
#include <stdlib.h>
#include <string.h>

void runica_stable_qsort(void* base, size_t count, size_t size, int (*compare)(const void*, const void*)) {
  unsigned char* items = base;
  unsigned char* held = malloc(size);
  if (held == NULL) {
    qsort(base, count, size, compare);  // no room: sorted all the same, if not stably
    return;
  }
  // Insertion sort: stable, and plenty for a palette of at most 256 entries.
  for (size_t i = 1; i < count; ++i) {
    size_t j = i;
    memcpy(held, items + i * size, size);
    while (j > 0 && compare(items + (j - 1) * size, held) > 0) --j;
    if (j != i) {
      memmove(items + (j + 1) * size, items + j * size, (i - j) * size);
      memcpy(items + j * size, held, size);
    }
  }
  free(held);
}
