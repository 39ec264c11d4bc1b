#pragma once

#include <cstdint>
#include <vector>

#include "strakon/solvers/profileorder.h"

namespace strakon {

// Fill-reducing elimination order of a graph by nested dissection (George
// 1973; George & Liu 1981): every connected part is cut by a level of its
// level structure from a pseudo-peripheral vertex, the two sides are
// ordered first, recursively, and the separator last. order[k] is the
// vertex eliminated k-th.
std::vector<int32_t> NestedDissectionOrder(const AdjacencyGraph& g);

}  // namespace strakon
