// How host records are laid out. `layout_checks.cpp` holds every size and offset.
#pragma once

#include <cstdint>

// Records without pointers have the same bytes on every build.
#define FERROLINK_BEGIN_PACKED_RECORDS _Pragma("pack(push, 2)")

// Records that hold pointers are byte-exact with 4-byte pointers and naturally aligned with larger ones.
#if UINTPTR_MAX == UINT32_MAX
#define FERROLINK_BEGIN_POINTER_RECORDS _Pragma("pack(push, 2)")
#else
#define FERROLINK_BEGIN_POINTER_RECORDS _Pragma("pack(push, 8)")
#endif

#define FERROLINK_END_RECORDS _Pragma("pack(pop)")
