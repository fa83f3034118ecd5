#pragma once
// Zeroing the keyboard's large fixed tables.
#include <cstddef>

// Sets `size` bytes at `table` to zero, writing only the memory pages that hold something
// else: the pages of a table that never held an entry stay untouched, so a fresh table
// costs no memory until loading writes its entries.
void ClearTable(void* table, size_t size);
