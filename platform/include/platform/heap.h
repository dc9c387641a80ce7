// The process heap (HeapAlloc and HeapFree) over the C library's allocator.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>

#define HEAP_ZERO_MEMORY 0x00000008u
// The one heap of the process; every heap call takes it (or any handle).
HANDLE GetProcessHeap();
// Null when the memory cannot be had; zero-filled with HEAP_ZERO_MEMORY.
LPVOID HeapAlloc(HANDLE heap, DWORD flags, std::size_t bytes);
// Null pointers are accepted (and nothing happens).
BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID memory);
