// What the processor has beyond SSE2, which every machine that we run on has. The library and the host run on
// the same processor and choose their vector routines at run time by these alone, so both sides see them.
#pragma once

namespace ferrolink {

inline bool HasSSSE3() { return __builtin_cpu_supports("ssse3"); }
inline bool HasAVX2() { return __builtin_cpu_supports("avx2"); }

}  // namespace ferrolink
