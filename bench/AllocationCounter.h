#pragma once

// The number of blocks the program has asked the allocator for so far (operator new and the C
// allocator: malloc, calloc, realloc and the aligned forms).
unsigned long long allocationCount();
