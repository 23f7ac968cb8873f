// A media link file is XML. The attributes of its first `embed` element name a movie elsewhere, and say how
// it is to be played:
//
//   <embed src="clip.avi" type="video/x-msvideo" autoplay="true" controller="false" loop="palindrome"/>
//
// Each setting becomes a user data item of the movie. Numbers in the items are big-endian, except `volu`.
#pragma once

#include <string_view>

#include "frame/records/numbers.h"

namespace ferrolink::medialink {

inline constexpr std::string_view kEmbedElement = "embed";

inline constexpr FourCharTag kAutoplayItem = "play"_tag;      // u8 1 to start at once
inline constexpr FourCharTag kControllerItem = "ctyp"_tag;    // the controller's four bytes
inline constexpr FourCharTag kPresentationItem = "ptv "_tag;  // u16 size, four zeros, a zero, a 1
inline constexpr FourCharTag kHrefItem = "href"_tag;          // a URL data reference
inline constexpr FourCharTag kNoSavingItem = "nsav"_tag;      // becomes the movie's property instead
inline constexpr FourCharTag kLoopItem = "LOOP"_tag;          // u32 `LoopMode`
inline constexpr FourCharTag kPlugInItem = "plug"_tag;        // "key=value", no terminating zero
inline constexpr FourCharTag kEveryFrameItem = "AllF"_tag;    // u8 1 to play every frame
inline constexpr FourCharTag kNextItem = "next"_tag;          // a URL data reference
inline constexpr FourCharTag kQuitItem = "aqui"_tag;          // u8 1 to quit when done
inline constexpr FourCharTag kVolumeItem = "volu"_tag;        // u16 in 1/256, low byte first

inline constexpr FourCharTag kNoController = "none"_tag;
inline constexpr uint8_t kStandardController[] = {0x00, 's', 't', 'd'};

enum PresentationSize : uint16_t { kNormalSize, kDoubleSize, kHalfSize, kFullScreen, kCurrentSize };
inline constexpr size_t kPresentationBytes = 8;
inline constexpr size_t kPresentationFlagByte = 7;

enum LoopMode : uint32_t { kLoopForward = 0, kLoopPalindrome = 1 };

inline constexpr std::string_view kMovieNameKey = "moviename=";
inline constexpr std::string_view kMovieIDKey = "movieid=";

inline constexpr int32_t kMostVolume =
    100;  // A volume attribute is a percentage; this much is `kFullVolume`.

inline constexpr std::string_view kTrue = "true";

}  // namespace ferrolink::medialink
