/*
 * Turns the texts of ID3 tags into user data items. For a version 2 tag, mp3ImportReadID3v2 checks
 * the header, undoes the tag-wide unsynchronisation and steps over the extended header, then hands
 * the frames to the reader for their header layout. Each frame goes through mp3ImportID3v2Frame,
 * which restores its data, and mp3ImportAddID3Text, which finds the value inside. The version 1
 * reader cuts fields from fixed places instead, and both ways meet in AddText. Since that adds a
 * text only where its type is still missing, whichever tag is read first wins.
 */
#include "sound/mp3/tags.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "frame/guards.h"
#include "frame/instance.h"

namespace ferrolink::mp3 {
namespace {

constexpr uint8_t kLatin1 = 0;  // The one text encoding that is taken.
constexpr uint8_t kVersion22 = 2;
constexpr uint8_t kVersion23 = 3;
constexpr uint8_t kVersion24 = 4;
constexpr FourCharTag kZlibSubtype = "zlib"_tag;
// The limit itself is refused too, so the largest text taken inflates to 32767 bytes.
constexpr uint32_t kMaxInflatedBytes = 32768;  // Larger texts are not taken.

// The flags of the tag header.
enum TagFlags : uint8_t {
  kTagUnsynchronised = 0x80,
  kTagExtendedHeader = 0x40,
  kTagCompressed22 = 0x40,  // Version 2.2 had no extended header, but a compression that was never defined.
  kTagFooter = 0x10,
  // A tag with any of these bits set is passed over whole. The mask for 2.3 serves 2.2 as well;
  // the one for 2.4 differs by letting the footer bit 0x10 through.
  kTagFlagsRefused23 = 0x3F,
  kTagFlagsRefused24 = 0x2F,
};

// The second flag byte of a frame.
constexpr uint8_t kCompressed23 = 0x80;  // The data begin with the inflated size.
constexpr uint8_t kEncrypted23 = 0x40;
constexpr uint8_t kGrouped23 = 0x20;
constexpr uint8_t kGrouped24 = 0x40;
constexpr uint8_t kCompressed24 = 0x08;
constexpr uint8_t kEncrypted24 = 0x04;
constexpr uint8_t kUnsynchronised24 = 0x02;
constexpr uint8_t kLengthIndicator24 = 0x01;  // The data begin with the inflated size.

constexpr size_t kFrameHeader22Bytes = 6;
constexpr size_t kFrameHeaderBytes = 10;
constexpr size_t kExtendedHeader23Start = 14;  // After its own size.
constexpr size_t kCommentLanguageBytes = 3;

struct FrameKind {
  FourCharTag id;
  FourCharTag type;
};

// Frames whose id is not listed are dropped. Several ids share a type, such as COMM and TXXX, and
// of those only the first text found is added.
constexpr FrameKind kFrameKinds[] = {
    {"COM!"_tag, user_data::kComment},     {"COMM"_tag, user_data::kComment},
    {"TAL!"_tag, user_data::kAlbum},       {"TALB"_tag, user_data::kAlbum},
    {"TCM!"_tag, user_data::kComposer},    {"TCOM"_tag, user_data::kComposer},
    {"TCR!"_tag, user_data::kCopyright},   {"TCOP"_tag, user_data::kCopyright},
    {"TYE!"_tag, user_data::kDay},         {"TYER"_tag, user_data::kDay},
    {"TDRC"_tag, user_data::kDay},         {"TT1!"_tag, user_data::kDescription},
    {"TIT1"_tag, user_data::kDescription}, {"TEN!"_tag, user_data::kEncodedBy},
    {"TENC"_tag, user_data::kEncodedBy},   {"TXT!"_tag, user_data::kWriter},
    {"TEXT"_tag, user_data::kWriter},      {"TT2!"_tag, user_data::kName},
    {"TIT2"_tag, user_data::kName},        {"TT3!"_tag, user_data::kInformation},
    {"TIT3"_tag, user_data::kInformation}, {"TOA!"_tag, user_data::kOriginal},
    {"TOPE"_tag, user_data::kOriginal},    {"TP1!"_tag, user_data::kArtist},
    {"TPE1"_tag, user_data::kArtist},      {"TP2!"_tag, user_data::kPerformers},
    {"TPE2"_tag, user_data::kPerformers},  {"TRK!"_tag, user_data::kTrack},
    {"TRCK"_tag, user_data::kTrack},       {"TXX!"_tag, user_data::kComment},
    {"TXXX"_tag, user_data::kComment},     {"WXX!"_tag, user_data::kURL},
    {"WXXX"_tag, user_data::kURL},
};

// Four groups of 7 bits, big-endian, as sizes are kept where a tag must not seem to hold a frame sync.
uint32_t SyncSafe32(const uint8_t* bytes) {
  // The top bit of each byte is masked off: 00 00 02 01 gives 2 * 128 + 1 = 257.
  return uint32_t{bytes[0] & 0x7FU} << 21 | uint32_t{bytes[1] & 0x7FU} << 14 |
         uint32_t{bytes[2] & 0x7FU} << 7 | (bytes[3] & 0x7FU);
}

// Undoes the zero byte that the writer put after every 0xFF. Answers the length that is left.
size_t Resynchronise(std::span<uint8_t> bytes) {
  // Works in place, as `to` never gets ahead of `from`. FF 00 E0 becomes FF E0, and FF 00 00
  // becomes FF 00, since only one zero is dropped after each FF. Bytes beyond the returned length
  // are leftovers.
  size_t to = 0;
  for (size_t from = 0; from < bytes.size(); ++from) {
    bytes[to++] = bytes[from];
    if (bytes[from] == 0xFF && from + 1 < bytes.size() && bytes[from + 1] == 0) ++from;
  }
  return to;
}

// The text up to its zero byte, without the spaces at its end, in a new block; null when nothing is left.
ResultCode mp3ImportCopyText(ByteSpan source, Handle& text) {
  // Cleared first, because an empty text answers ResultOK without making a block; callers tell the
  // two apart by the null handle.
  text = nullptr;
  size_t length = std::ranges::find(source, 0) - source.begin();
  while (length > 0 && source[length - 1] == ' ') --length;
  return length ? NewMovableBlockFromBytes(source.data(), &text, length) : ResultOK;
}

// Adds the text unless it is empty or the user data hold one of its type already. The tags' texts are in
// ISO 8859-1, which the Windows set holds at the same codes; the user data hold the host's own characters.
ResultCode AddText(UserData user_data, FourCharTag type, ByteSpan source) {
  Handle text = nullptr;
  if (const ResultCode error = mp3ImportCopyText(source, text)) return error;
  const OwnedBlock<> owned(text);
  // Tested before the conversion, so a text that will not be added is not converted.
  if (!text || CountUserDataItems(user_data, type) > 0) return ResultOK;
  if (const ResultCode error = ConvertTextBlockEncoding(text, kWindowsTextEncoding, kHostTextEncoding))
    return error;
  return AddUserDataTextItem(user_data, text, type, 1, 0);
}

// A description, and then the value.
bool HasDescription(FourCharTag id) {
  return id == "TXXX"_tag || id == "TXX!"_tag || id == "WXXX"_tag || id == "WXX!"_tag;
}

bool IsComment(FourCharTag id) { return id == "COMM"_tag || id == "COM!"_tag; }

// The data begin with the encoding byte, and what follows depends on the id. A text frame has its
// value at once, a TXXX or WXXX frame has a description and a zero byte before it, and a comment
// has a language code and then a description.
ResultCode mp3ImportAddID3Text(UserData user_data, FourCharTag type, FourCharTag id, ByteSpan data) {
  if (data.empty() || data[0] != kLatin1) return ErrBadParameter;
  ByteSpan value = data.subspan(1);
  if (HasDescription(id)) {
    const auto end = std::ranges::find(value, 0);
    if (end == value.end()) return ErrBadParameter;
    // The zero that ends the description is skipped too: "mood", 00, "calm" leaves "calm". An
    // empty value is no error and is dropped in AddText.
    value = value.subspan(end - value.begin() + 1);
  } else if (IsComment(id)) {
    // Only the comment without a description is the file's own; the others belong to programs.
    if (value.size() <= kCommentLanguageBytes || value[kCommentLanguageBytes] != 0) return ResultOK;
    // Past three language letters and the zero of an empty description: "eng", 00, "Hi" leaves
    // "Hi".
    value = value.subspan(kCommentLanguageBytes + 1);
  } else if (id >> 24 != 'T') {
    return ErrBadParameter;
  }
  return AddText(user_data, type, value);
}

// Errors end here, so a frame that cannot be read costs only itself and the readers go on to the
// next one. `inflated_size` matters only when `compressed` is set.
void mp3ImportID3v2Frame(UserData user_data, FourCharTag id, std::span<uint8_t> data, uint32_t inflated_size,
                         bool compressed, bool unsynchronised) {
  const auto kind = std::ranges::find(kFrameKinds, id, &FrameKind::id);
  if (kind == std::end(kFrameKinds)) return;
  // Has to come before inflating, since the inserted zeros lie in the compressed bytes. This
  // overwrites the frame's bytes in the caller's buffer.
  if (unsynchronised) data = data.first(Resynchronise(data));
  if (!compressed) {
    mp3ImportAddID3Text(user_data, kind->type, id, data);
    return;
  }
  // Zero also stands for a compressed 2.4 frame that came without a length indicator; there is
  // then no size to make the block by.
  if (inflated_size == 0 || inflated_size >= kMaxInflatedBytes) return;
  const TemporaryBlock<> inflated(inflated_size);
  ComponentInstance inflater = nullptr;
  if (!inflated || OpenFirstComponentChecked(kDataDecompressorType, kZlibSubtype, &inflater)) return;
  const ResultCode error = DecompressOrParseCall(inflater, data.data(), static_cast<uint32_t>(data.size()),
                                                 inflated.Get(), inflated_size);
  // Released before the error is looked at, so that a failed inflation gives the instance back
  // too.
  ReleaseInstance(inflater);
  if (!error) mp3ImportAddID3Text(user_data, kind->type, id, {inflated.Get(), inflated_size});
}

void ReadFrames22(std::span<uint8_t> area, UserData user_data) {
  // The header is a three-byte id and a three-byte big-endian size, without flags. At least 6
  // bytes are left here, so the subtraction in the size test cannot wrap.
  while (area.size() > kFrameHeader22Bytes - 1) {
    const uint32_t size = uint32_t{area[3]} << 16 | uint32_t{area[4]} << 8 | area[5];
    // A size of 0 is how padding after the last frame reads, so it ends the walk, as does a frame
    // that runs past the area.
    if (size == 0 || size > area.size() - kFrameHeader22Bytes) return;
    // A version 2.2 id, of three characters, is taken with "!" after it.
    const FourCharTag id = (LoadBig32(area.data()) & 0xFFFFFF00) | '!';
    mp3ImportID3v2Frame(user_data, id, area.subspan(kFrameHeader22Bytes, size), 0, false, false);
    area = area.subspan(kFrameHeader22Bytes + size);
  }
}

void ReadFrames(std::span<uint8_t> area, uint8_t version, UserData user_data) {
  while (area.size() >= kFrameHeaderBytes) {
    const FourCharTag id = LoadBig32(area.data());
    // Version 2.3 stores a plain number and 2.4 a sync-safe one: the bytes 00 00 02 01 mean 513 in
    // the first and 257 in the second.
    const uint32_t size = version == kVersion23 ? LoadBig32(&area[4]) : SyncSafe32(&area[4]);
    const uint8_t flags = area[9];
    // The signed test stops at 0, as padding gives, and at sizes from 2^31 up.
    if (static_cast<int32_t>(size) <= 0 || size > area.size() - kFrameHeaderBytes) return;
    std::span<uint8_t> data = area.subspan(kFrameHeaderBytes, size);
    // Moved on before any `continue`, as otherwise a skipped frame would be read again without
    // end.
    area = area.subspan(kFrameHeaderBytes + size);

    const bool v23 = version == kVersion23;
    if (flags & (v23 ? kEncrypted23 | kGrouped23 : kEncrypted24 | kGrouped24)) continue;
    const bool compressed = flags & (v23 ? kCompressed23 : kCompressed24);
    uint32_t inflated_size = 0;
    // In 2.3 the size word comes with compression; in 2.4 it has a flag of its own and may precede
    // uncompressed data, where it must still be cut off. It is read before the frame is
    // resynchronised, which works because sync-safe bytes stay below 0x80 and so draw no inserted
    // zero.
    if (v23 ? compressed : (flags & kLengthIndicator24) != 0) {
      if (data.size() < sizeof inflated_size) continue;
      inflated_size = v23 ? LoadBig32(data.data()) : SyncSafe32(data.data());
      data = data.subspan(sizeof inflated_size);
    }
    // The frame flag counts in 2.4 alone, because mp3ImportReadID3v2 has already resynchronised a
    // 2.3 tag as a whole.
    mp3ImportID3v2Frame(user_data, id, data, inflated_size, compressed, !v23 && (flags & kUnsynchronised24));
  }
}

}  // namespace

uint32_t ID3v2TagSize(ByteSpan header) {
  if (header.size() < kID3v2HeaderBytes || !std::ranges::equal(header.first(3), std::string_view("ID3")))
    return 0;
  if (header[3] == 0xFF || header[4] == 0xFF) return 0;
  // A size byte with its top bit set is not sync-safe, so the bytes are not taken for a tag.
  if (std::ranges::any_of(header.subspan(6, 4), [](uint8_t byte) { return byte >= 0x80; })) return 0;
  const bool has_footer = header[3] >= kVersion24 && (header[5] & kTagFooter);
  // The stored size leaves out header and footer: 257 gives 267 in all, or 277 with a footer.
  return SyncSafe32(&header[6]) + kID3v2HeaderBytes * (has_footer ? 2 : 1);
}

void mp3ImportReadID3v2(std::span<uint8_t> tag, UserData user_data) {
  // A size other than 0 also proves that the 10 header bytes are there, which the indexing below
  // relies on.
  const uint32_t tag_size = ID3v2TagSize(tag);
  if (tag_size == 0 || !user_data) return;
  const uint8_t version = tag[3];
  const uint8_t flags = tag[5];
  if (version < kVersion22 || version > kVersion24) return;
  if (version == kVersion22 && (flags & kTagCompressed22)) return;
  if (flags & (version < kVersion24 ? kTagFlagsRefused23 : kTagFlagsRefused24)) return;

  // The buffer may hold less than the whole tag; the frames that are complete in it are still
  // read.
  size_t end = std::min<size_t>(tag_size, tag.size());
  if (version < kVersion24 && (flags & kTagUnsynchronised)) {
    // The stored size counts the inserted zeros, so the end is first taken from it and then drawn
    // in by what was removed. The header stays outside, as its size bytes are never stuffed.
    end = kID3v2HeaderBytes + Resynchronise(tag.subspan(kID3v2HeaderBytes, end - kID3v2HeaderBytes));
  }
  // In 64 bits, so that adding to a size near 2^32 cannot wrap and slip past the test against
  // `end`.
  uint64_t start = kID3v2HeaderBytes;
  if (flags & kTagExtendedHeader) {
    if (end < kID3v2HeaderBytes + sizeof(uint32_t)) return;
    const uint8_t* size = &tag[kID3v2HeaderBytes];
    // The 2.3 size leaves out its own four bytes and the 2.4 size counts them: a stored 6 puts the
    // frames at 14 + 6 = 20 in the first and at 10 + 6 = 16 in the second. Version 2.2 does not
    // get here, since the same bit made it return above.
    start = version == kVersion23 ? kExtendedHeader23Start + uint64_t{LoadBig32(size)}
                                  : kID3v2HeaderBytes + uint64_t{SyncSafe32(size)};
  }
  if (start > end) return;
  const std::span<uint8_t> area = tag.subspan(static_cast<size_t>(start), end - static_cast<size_t>(start));
  if (version == kVersion22) {
    ReadFrames22(area, user_data);
  } else {
    ReadFrames(area, version, user_data);
  }
}

void mp3ImportReadID3v1(ByteSpan last_bytes, UserData user_data) {
  constexpr size_t kTrackMarkOffset = 125;  // 0 in version 1.1, where the track number follows.
  constexpr size_t kTrackOffset = 126;
  constexpr struct {
    size_t offset;
    size_t length;
    FourCharTag type;
  } kFields[] = {{3, 30, user_data::kName},
                 {33, 30, user_data::kArtist},
                 {63, 30, user_data::kAlbum},
                 {93, 4, user_data::kDay},
                 {97, 30, user_data::kComment}};
  if (last_bytes.size() < kID3v1Bytes || !user_data) return;
  const ByteSpan tag = last_bytes.last(kID3v1Bytes);
  if (!std::ranges::equal(tag.first(3), std::string_view("TAG"))) return;
  // Fields have a fixed length and may lack a zero byte, so each is passed with its bounds. In
  // version 1.1 the zero at 125 ends the comment before the track number. A field that fails does
  // not hold back the others.
  for (const auto& [offset, length, type] : kFields) AddText(user_data, type, tag.subspan(offset, length));
  // Both tests are needed: a byte other than 0 at 125 means the comment fills its 30 bytes, and a
  // track of 0 means none was given.
  if (tag[kTrackMarkOffset] == 0 && tag[kTrackOffset] != 0) {
    // "Track #" takes 7 of the 10 bytes, which leaves room for the three digits of 255, the
    // largest a byte holds. A track of 12 gives "Track #12", whose length comes from `digits.ptr`,
    // as no zero is written.
    std::array<uint8_t, 10> track = {'T', 'r', 'a', 'c', 'k', ' ', '#'};
    const auto digits =
        std::to_chars(reinterpret_cast<char*>(&track[7]),
                      reinterpret_cast<char*>(track.data() + track.size()), tag[kTrackOffset]);
    AddText(user_data, user_data::kTrack, {track.data(), reinterpret_cast<uint8_t*>(digits.ptr)});
  }
}

}  // namespace ferrolink::mp3
