// Vector instructions beyond SSE2, which every machine that we run on has, are chosen at run time.
#pragma once

namespace ferrolink {

inline bool HasSSSE3() { return __builtin_cpu_supports("ssse3"); }
inline bool HasAVX2() { return __builtin_cpu_supports("avx2"); }

}  // namespace ferrolink
