// The video description of a stream's format chunk, its colour table, and the frame timing.
#include <algorithm>

#include "frame/byte_reader.h"
#include "frame/guards.h"
#include "importers/avi/descriptions.h"
#include "importers/avi/jpeg_tables.h"
#include "importers/avi/reader.h"
#include "importers/avi/sound_description.h"
#include "importers/avi/timing.h"

namespace ferrolink::avi {
namespace {

constexpr FourCharTag kImageTranscoderType = "imtc"_tag;
// The tag is used twice: for the resource that is loaded to list components, and for the child of
// each component's atom that holds the stream codes it publishes.
constexpr FourCharTag kAVICodesResource = "avvd"_tag;
constexpr int16_t kAVICodesId = 1;
constexpr FourCharTag kMotionJPEGCodec = "dmb1"_tag;
constexpr FourCharTag kBitmapCodec = "WRLE"_tag;
constexpr FourCharTag kDV525LineCodec = "dvc "_tag;
constexpr FourCharTag kDV625LineCodec = "dvcp"_tag;
constexpr int16_t kDVDepth = 24;

constexpr bool IsDVCompression(FourCharTag code) {
  return code == "dvsd"_tag || code == "DVSD"_tag || code == "pcdv"_tag;
}

// The codec type of a stream's code: the DV codec for the DV codes, else the subtype of the decompressor
// that publishes the code, else `otherwise`.
FourCharTag CodecTypeOf(FourCharTag code, FourCharTag dv_codec, FourCharTag otherwise) {
  // DV codes skip the component search, because the codec to use depends on the line count and not
  // on the code.
  if (IsDVCompression(code)) return dv_codec;
  // Decompressors are searched before transcoders, so a code that both kinds publish gives the
  // decompressor's subtype. A subtype of zero means that nothing was found, and the search moves
  // on.
  for (const FourCharTag type : {kImageDecompressorType, kImageTranscoderType}) {
    if (const FourCharTag subtype = AVIFindDecompressorForFourCC({.type = type}, code)) return subtype;
  }
  return otherwise;
}

// The typical Huffman tables as a new movable block, which the caller owns.
ResultCode AVIMakeJPEGHuffmanTables(Handle* tables) {
  return NewMovableBlockFromBytes(kTypicalHuffmanSegment.data(), tables, kTypicalHuffmanSegment.size());
}

// `block` owns the copy of the bytes for the length of this call, so neither return needs cleanup
// of its own.
ResultCode AttachExtension(ImageDescHandle description, const void* bytes, size_t size, FourCharTag type) {
  OwnedBlock<> block;
  if (const ResultCode error = NewMovableBlockFromBytes(bytes, block.Out(), size)) return error;
  return AttachDescriptionExtension(description, block.Get(), type);
}

// Besides setting the media's scale, this writes the corrected frame period back into the main
// header, so later readers agree with the scale. With a header period of 2000 (500 frames a
// second) and a stream rate of 30, the period becomes 33333, the scale 600 and the frame duration
// 20. A second run starts from 33333 and gives the same result.
void SetVideoTiming(EatAVIGlobals& globals, Media media) {
  const VideoTiming timing =
      AVIVideoTiming({.microseconds_per_frame = globals.main_header.microseconds_per_frame,
                      .stream_scale = globals.video_header.scale,
                      .stream_rate = globals.video_header.rate,
                      .total_frames = globals.main_header.total_frames});
  globals.main_header.microseconds_per_frame = timing.microseconds_per_frame;
  ChangeMediaTimeScale(media, timing.time_scale);
  globals.frame_duration = timing.frame_duration;
}

// `format` holds the bitmap header and the colours after it, or nothing for an interleaved DV stream.
ResultCode DescribeVideo(EatAVIGlobals& globals, Media media, ByteSpan format, const DVInformation* dv) {
  // The globals hold one video description, so one left by an earlier call goes before a new one
  // is made.
  FreeBlock(globals.video_description);
  BitmapHeader bitmap = {};
  // A format shorter than the bitmap header counts as no bitmap at all. That is accepted only
  // beside a DV record, since the picture's size and depth are then fixed below.
  const bool has_bitmap = format.size() >= sizeof bitmap;
  if (has_bitmap) {
    std::memcpy(&bitmap, format.data(), sizeof bitmap);
  } else if (!dv) {
    return ErrBadParameter;  // Too short to describe a picture.
  }

  // A DV information record tells the television system; without one the picture's height does.
  const bool is_625_line = dv ? (dv->video_source_pack & kDV625LineVideoBit) != 0
                              : static_cast<int16_t>(bitmap.height) == kDV625LineHeight;
  const FourCharTag dv_codec = is_625_line ? kDV625LineCodec : kDV525LineCodec;
  // With a DV information record the stream header's handler names the codec. An interleaved stream has
  // no compression code to fall back on, and its record says that it is DV.
  const FourCharTag code = dv ? globals.video_header.handler : Swap32(bitmap.compression);
  // When no component publishes the code, an interleaved DV stream still gets the DV codec. Every
  // other stream keeps its own code as the codec type, so the description goes on naming the codec
  // that the stream asks for.
  const FourCharTag otherwise = dv && !has_bitmap ? dv_codec : code;

  // The fields are filled in before the block is made, since every host call may move it.
  ImageDescRecord record = {.size = sizeof(ImageDescRecord),
                            .codec_type = CodecTypeOf(code, dv_codec, otherwise),
                            .vendor = kKorvaneVendor,
                            .temporal_quality = kQualityNormal,
                            .spatial_quality = kQualityNormal,
                            .horizontal_resolution = kDefaultResolution,
                            .vertical_resolution = kDefaultResolution,
                            .frame_count = 1,
                            .color_table_id = kNoColorTable};
  // A DV record settles the dimensions even when a bitmap header is present too; the header's own
  // width, height and depth are then not used.
  if (dv) {
    record.width = kDVWidth;
    record.height = is_625_line ? kDV625LineHeight : kDV525LineHeight;
    record.depth = kDVDepth;
  } else {
    record.width = static_cast<int16_t>(bitmap.width);
    record.height = static_cast<int16_t>(bitmap.height);
    record.depth = static_cast<int16_t>(bitmap.bits_per_pixel);
  }
  CodecInfoRecord info = {};
  // The name is optional: if the lookup fails, the zeros from the record's initialisation stay and
  // the description is still made.
  if (CodecNameInfo(&info, record.codec_type, Component::kNone) == ResultOK) {
    std::memcpy(record.name, info.type_name, sizeof info.type_name);
  }
  Handle block = nullptr;
  if (const ResultCode error = NewMovableBlockFromBytes(&record, &block, sizeof record)) return error;
  // From here the globals own the block. The error returns below leave it there, and the next call
  // frees it at its start.
  globals.video_description = HandleOf<ImageDescRecord>(block);
  const ImageDescHandle description = globals.video_description;

  if (has_bitmap) {
    // Just the bitmap header goes into the extension; colours that follow it in the chunk are
    // handled separately below.
    if (const ResultCode error =
            AttachExtension(description, format.data(), sizeof bitmap, kStreamFormatExtension)) {
      return error;
    }
  }
  if (has_bitmap && bitmap.colours_used != 0) {
    // The header's colour count is not taken at its word. If it claims 256 colours but the chunk
    // has room for 16 whole entries, 16 are read. For a stream with its own DV format chunk,
    // `format` holds the header alone, so `held` is 0 and no table is set.
    const size_t held = (format.size() - sizeof bitmap) / kColourEntryBytes;
    const auto count =
        static_cast<int32_t>(std::min<size_t>({bitmap.colours_used, held, kMaxPaletteEntries}));
    if (count > 0) {
      if (const ResultCode error = AVISetPaletteFromChunk(count, format.data() + sizeof bitmap, description,
                                                          ColourOrder::kBitmap)) {
        return error;
      }
    }
  }
  if (record.codec_type == kMotionJPEGCodec) {
    OwnedBlock<> tables;
    if (const ResultCode error = AVIMakeJPEGHuffmanTables(tables.Out())) return error;
    if (const ResultCode error =
            AttachDescriptionExtension(description, tables.Get(), kHuffmanTableExtension)) {
      return error;
    }
    // Set only once the tables are attached, so a failure above leaves the flag as it was.
    globals.field_check_pending = true;
  }
  if (record.codec_type == kBitmapCodec) globals.uncompressed_check_pending = true;
  // Timing comes last, so a description that fails part way changes neither the media's time scale
  // nor the main header.
  SetVideoTiming(globals, media);
  return ResultOK;
}

// Reads `count` bytes at the read position into a temporary block, which the caller frees.
ResultCode ReadBlock(EatAVIGlobals& globals, uint32_t count, OwnedBlock<>& block) {
  // The size comes from the file, so it is checked against what the file holds before memory is
  // asked for; a damaged size then ends as `ErrEndOfFile` and not as a huge allocation.
  if (!AVIFileHolds(globals, count)) return ErrEndOfFile;
  *block.Out() = NewMovableBlock(count);
  if (!block) return LastMemoryError();
  // The read gets the block's bare address, so the block must not move until the read is done.
  const BlockLock lock(block.Get());
  return AVIReadAt(globals, count, *block.Get());
}

}  // namespace

// Works out which form the chunk has, reads it, and hands it on by the track's media type.
// Interleaved DV yields a DV record alone, a DV video chunk yields a bitmap header and a record,
// and anything else yields the whole chunk as a block. Media that is neither video nor sound
// succeeds without a description.
ResultCode AVIReadStreamFormat(EatAVIGlobals& globals, uint32_t size, FourCharTag, Movie, Track track) {
  DVInformation dv_record = {};
  const DVInformation* dv = nullptr;
  OwnedBlock<> format;
  if (globals.interleaved_dv) {
    if (const ResultCode error = AVIReadRecord(globals, dv_record)) return error;
    dv = &dv_record;
  } else {
    const Wide64 start = AVIGetPosition(globals);
    BitmapHeader bitmap = {};
    // The size alone does not prove DV, so the compression code is tested as well. The code is
    // swapped to compare with the tags. The DV record is then read from where the header ended,
    // which makes the order of these two reads matter.
    if (size == kDVFormatChunkBytes && AVIReadRecord(globals, bitmap) == ResultOK &&
        IsDVCompression(Swap32(bitmap.compression))) {
      if (const ResultCode error = AVIReadRecord(globals, dv_record)) return error;
      dv = &dv_record;
      if (const ResultCode error = NewMovableBlockFromBytes(&bitmap, format.Out(), sizeof bitmap))
        return error;
    } else {
      // The test above may already have read a bitmap header, so the position goes back to the
      // start of the chunk before all `size` bytes are read.
      AVISetPosition(globals, start);
      if (const ResultCode error = ReadBlock(globals, size, format)) return error;
    }
  }

  const Media media = TrackMedia(track);
  if (!media) return ErrTrackMissing;
  FourCharTag type = 0;
  MediaHandlerType(media, &type, nullptr, nullptr);
  const ByteSpan bytes = format ? ByteSpan(*format.Get(), MovableBlockSize(format.Get())) : ByteSpan();
  // `bytes` points straight into the block, and the describing calls below allocate memory, so the
  // block stays locked until they return.
  const BlockLock lock(format.Get());
  if (type == kVideoMediaType) return DescribeVideo(globals, media, bytes, dv);
  if (type == kSoundMediaType) return AVIDescribeSound(globals, media, bytes, dv);
  return ResultOK;
}

// `count` must be at least 1 and `entries` must hold that many whole entries; the caller ensures
// both. A count of 256 gives a last index of 255.
ResultCode AVISetPaletteFromChunk(int32_t count, const uint8_t* entries, ImageDescHandle description,
                                  ColourOrder order) {
  OwnedBlock<PaletteRecord> table(NewClearedMovableBlock(PaletteRecord::BytesFor(count)));
  if (!table) return LastMemoryError();
  PaletteRecord& palette = **table.Get();
  palette.last_index = static_cast<int16_t>(count - 1);
  for (int32_t index = 0; index < count; ++index) {
    // Bitmap entries store blue first: the bytes 10, 20, 30 become red 30, green 20, blue 10. In
    // the other order the same bytes are red 10, green 20, blue 30.
    const uint8_t* entry = entries + index * kColourEntryBytes;
    palette.Entries()[index] = {static_cast<uint16_t>(index),
                                order == ColourOrder::kBitmap
                                    ? ColorRGB16::FromBytes(entry[2], entry[1], entry[0])
                                    : ColorRGB16::FromBytes(entry[0], entry[1], entry[2])};
  }
  return SetDescriptionColorTable(description, table.Get());
}

// Builds a new table from the old colours and lays the changed range over them; `entries` are red
// first. With 16 old colours, `first` 20 and `count` 4, the new table has 24 entries: 0 to 15 are
// kept, 16 to 19 are zero, and 20 to 23 are new.
ResultCode AVIChangePaletteEntries(int32_t first, int32_t count, const uint8_t* entries,
                                   ImageDescHandle description) {
  OwnedBlock<PaletteRecord> current;
  // A description with no colour table counts as having no old colours, so the change then starts
  // a table of its own.
  const int32_t kept = DescriptionColorTable(description, current.Out()) == ResultOK && current
                           ? std::clamp((*current.Get())->Count(), 0, kMaxPaletteEntries)
                           : 0;
  const int32_t total = std::max(kept, first + count);
  OwnedBlock<PaletteRecord> table(NewClearedMovableBlock(PaletteRecord::BytesFor(total)));
  if (!table) return LastMemoryError();
  PaletteRecord& palette = **table.Get();
  palette.last_index = static_cast<int16_t>(total - 1);
  for (int32_t index = 0; index < total; ++index) {
    palette.Entries()[index] = {static_cast<uint16_t>(index),
                                index < kept ? (*current.Get())->Entries()[index].color : ColorRGB16{}};
  }
  for (int32_t index = 0; index < count; ++index) {
    const uint8_t* entry = entries + index * kColourEntryBytes;
    palette.Entries()[first + index].color = ColorRGB16::FromBytes(entry[0], entry[1], entry[2]);
  }
  return SetDescriptionColorTable(description, table.Get());
}

// Returns the subtype of the first listed component that publishes the code, or 0. A list that
// cannot be loaded also gives 0, so callers see it as nothing found.
FourCharTag AVIFindDecompressorForFourCC(ComponentDescription wanted, FourCharTag compression) {
  AtomContainer list = nullptr;
  if (LoadComponentResourceList(kAVICodesResource, kAVICodesId, 0, &wanted, nullptr, nullptr, &list) ||
      !list) {
    return 0;
  }
  const AtScopeEnd destroy([&] { DestroyAtomContainer(list); });
  LockAtomContainer(list);
  // Guards run in reverse order, so the list is unlocked before it is destroyed. The lock is
  // needed because `data` points into the list.
  const AtScopeEnd unlock([&] { UnlockAtomContainer(list); });
  const int16_t count = CountChildAtoms(list, kRootAtom, kComponentAtomType);
  for (int16_t index = 1; index <= count; ++index) {
    int32_t id = 0;
    const AtomRef component = LocateChildAtomByIndex(list, kRootAtom, kComponentAtomType, index, &id);
    const AtomRef codes = LocateChildAtomById(list, component, kAVICodesResource, kAVICodesId, nullptr);
    int32_t size = 0;
    const uint8_t* data = nullptr;
    // A component without a readable code list is passed over, and the search continues with the
    // next one.
    if (!codes || AtomDataPointer(list, codes, &size, &data) || !data) continue;
    // The codes are packed as big-endian 32-bit values. A tail shorter than four bytes is ignored:
    // a size of 10 gives the offsets 0 and 4.
    for (int32_t offset = 0; offset + 4 <= size; offset += 4) {
      if (LoadBig32(data + offset) != compression) continue;
      ComponentDescription found = {};
      // The atom's id is itself the component reference, so the component can be described without
      // being opened.
      DescribeComponent(static_cast<Component>(id), &found, nullptr, nullptr, nullptr);
      return found.subtype;
    }
  }
  return 0;
}

}  // namespace ferrolink::avi
