// Allocation wrappers of the resampler: sizes are byte counts, and a size of
// zero or below yields no block.
#include <cstdlib>

#include "zarvresample/zarvpcmchange.h"

// Puts a thin layer over malloc, realloc and free, and builds matrices as row pointers into one
// contiguous float block. All of it comes from the C heap.
void* Czarvpcmchange::UTmalloc(int size) {
  if (size <= 0) return nullptr;
  return std::malloc(static_cast<std::size_t>(size));
}

void* Czarvpcmchange::UTrealloc(void* p, int size) {
  if (size <= 0) {
    // The old block is gone after this, so the caller must drop p.
    std::free(p);
    return nullptr;
  }
  if (!p) return UTmalloc(size);
  return std::realloc(p, static_cast<std::size_t>(size));
}

void Czarvpcmchange::UTfree(void* p) { std::free(p); }

float** Czarvpcmchange::MAfAllocMat(int rows, int cols) {
  if (rows <= 0 || cols <= 0) return nullptr;
  const std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
  float** row = static_cast<float**>(std::malloc(static_cast<std::size_t>(rows) * sizeof(float*)));
  float* block = static_cast<float*>(std::malloc(cells * sizeof(float)));
  if (!row || !block) {
    // free accepts null, so whichever of the two allocations succeeded is released.
    std::free(row);
    std::free(block);
    return nullptr;
  }
  // row[0] is the start of the block itself, so a matrix is released by freeing row[0] first and
  // then row.
  for (int i = 0; i < rows; ++i) row[i] = block + static_cast<std::size_t>(i) * cols;
  return row;
}
