// The ID3 tags of an MP3 file, whose texts become user data of the movie made from it: a version 2 tag at
// the start (2.2, 2.3 or 2.4) and a version 1 or 1.1 tag in the last 128 bytes.
#pragma once

#include "frame/byte_reader.h"
#include "frame/component_calls.h"

namespace ferrolink::mp3 {

inline constexpr size_t kID3v2HeaderBytes = 10;
inline constexpr size_t kID3v1Bytes = 128;

// The user data types of the texts: the byte 0xA9 and three letters.
namespace user_data {
inline constexpr FourCharTag kComment = 0xA9636D74;      // "cmt"
inline constexpr FourCharTag kAlbum = 0xA9616C62;        // "alb"
inline constexpr FourCharTag kComposer = 0xA9636F6D;     // "com"
inline constexpr FourCharTag kCopyright = 0xA9637079;    // "cpy"
inline constexpr FourCharTag kDay = 0xA9646179;          // "day"
inline constexpr FourCharTag kDescription = 0xA9646573;  // "des"
inline constexpr FourCharTag kEncodedBy = 0xA9656E63;    // "enc"
inline constexpr FourCharTag kWriter = 0xA9777274;       // "wrt"
inline constexpr FourCharTag kName = 0xA96E616D;         // "nam"
inline constexpr FourCharTag kInformation = 0xA9696E66;  // "inf"
inline constexpr FourCharTag kOriginal = 0xA96F7065;     // "ope"
inline constexpr FourCharTag kArtist = 0xA9415254;       // "ART"
inline constexpr FourCharTag kPerformers = 0xA9707266;   // "prf"
inline constexpr FourCharTag kTrack = 0xA974726B;        // "trk"
inline constexpr FourCharTag kURL = 0xA975726C;          // "url"
}  // namespace user_data

// The whole length of the version 2 tag that the first 10 bytes begin, footer included, or 0.
uint32_t ID3v2TagSize(ByteSpan header);

// Reads the frames of a version 2 tag into the user data. The tag is changed in place where it was
// unsynchronised. Whatever does not fit stops the reading; what was read stays.
void mp3ImportReadID3v2(std::span<uint8_t> tag, UserData user_data);

// Reads the version 1 tag in the last 128 bytes of a file, when they hold one. Texts of a type that the
// user data have already are not added.
void mp3ImportReadID3v1(ByteSpan last_bytes, UserData user_data);

}  // namespace ferrolink::mp3
