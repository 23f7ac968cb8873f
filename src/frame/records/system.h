// The entries of the host's core library, and what it says of itself.
#pragma once

#include "frame/records/components.h"

#ifdef _WIN32
#define FERROLINK_EXPORT extern "C" __declspec(dllexport)
#else
#define FERROLINK_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace ferrolink {

// A selector holds the service's family in its high half and the routine in its low half.
using DispatcherEntry = Slot (*)(uint32_t selector, const Slot* arguments);
using CallComponentEntry = Slot (*)(ComponentInstance instance, ComponentCallBlock* call);
using CallWithStorageEntry = Slot (*)(void* storage, ComponentCallBlock* call, ComponentHandler handler);

// Answers a version word: major (8 bits), minor (4), patch (4), stage (8), pre-release revision (8).
inline constexpr FourCharTag kHostVersionAttribute = "lvim"_tag;
// One byte: whether the host wants to be told of a version conflict, in place of the user.
inline constexpr FourCharTag kNotifyPreference = "@ini"_tag;

// Answers flags.
inline constexpr FourCharTag kSoundAttribute = "snd "_tag;
inline constexpr int32_t kSoundHasComponents = 0x8;

// For `ConvertTextBlockEncoding`. The Windows set holds all the characters of ISO 8859-1, at the same codes.
inline constexpr uint32_t kHostTextEncoding = 0;
inline constexpr uint32_t kWindowsTextEncoding = 0x500;

inline constexpr FourCharTag kVersionResourceType = "vers"_tag;

}  // namespace ferrolink
