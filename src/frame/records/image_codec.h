// The records that image codecs and effects exchange with the host and the base image decompressor.
#pragma once

#include "frame/records/graphics.h"
#include "frame/records/slots.h"

namespace ferrolink {

using SequenceId = int32_t;

inline constexpr FourCharTag kRawCodecType = "raw "_tag;
inline constexpr FourCharTag kCodecInfoResourceType = "cdci"_tag;

// Extensions of an image description.
inline constexpr FourCharTag kBMPCompressionExtension = "bmp "_tag;  // Big-endian u32.
inline constexpr FourCharTag kBMPBottomUpExtension = "bmp1"_tag;     // One byte.
inline constexpr FourCharTag kBMPMasksExtension = "bmp2"_tag;        // Big-endian R, G, B and A masks.
inline constexpr FourCharTag kPixelFormatExtension = "pxfm"_tag;   // Native; `raw ` defers to a second word.
inline constexpr FourCharTag kStreamFormatExtension = "strf"_tag;  // An AVI stream's bitmap header.
inline constexpr FourCharTag kFieldsExtension = "fiel"_tag;        // Field count, field order.
inline constexpr FourCharTag kHuffmanTableExtension = "mjht"_tag;  // A JPEG table segment.

inline constexpr int16_t kNoColorTable = -1;
inline constexpr int16_t kAttachedColorTable = 0;
inline constexpr Fixed16 kDefaultResolution = 72 * kFixedOne;

FERROLINK_BEGIN_PACKED_RECORDS

// Extensions follow it in the block; only host services reach them.
struct ImageDescRecord {
  int32_t size;
  FourCharTag codec_type;
  uint8_t reserved[6];
  int16_t data_reference_index;
  int16_t version;
  int16_t revision;
  FourCharTag vendor;
  CodecQuality temporal_quality;
  CodecQuality spatial_quality;
  int16_t width;
  int16_t height;
  Fixed16 horizontal_resolution;
  Fixed16 vertical_resolution;
  int32_t data_size;
  int16_t frame_count;
  uint8_t name[32];
  int16_t depth;
  int16_t color_table_id;
};

struct CodecInfoRecord {
  uint8_t type_name[32];
  int16_t version;
  int16_t revision;
  FourCharTag vendor;
  uint32_t decompress_flags;
  uint32_t compress_flags;
  uint32_t format_flags;
  uint8_t compression_accuracy;
  uint8_t decompression_accuracy;
  uint16_t compression_speed;
  uint16_t decompression_speed;
  uint8_t compression_level;
  uint8_t reserved;
  int16_t minimum_height;
  int16_t minimum_width;
  int16_t decompress_latency;
  int16_t compress_latency;
  int32_t private_data;
};

// What a codec undertakes to do itself; the host does the rest for it.
enum CodecCapsFlags : uint32_t {
  kCapsScales = 0x1,
  kCapsMasks = 0x2,
  kCapsTransforms = 0x8,
  kCapsTransferModes = 0x10,
  kCapsKeepsPreviousFrame = 0x20,
  kCapsClipsVertically = 0x80,
  kCapsClipsToRectangle = 0x100,
  kCapsRemapsColors = 0x200,
  kCapsDithers = 0x400,
  kCapsCropsSource = 0x800,
  kCapsRedrawsWholeFrames = 0x1000,
  kCapsQueuesFrames = 0x4000,
  kCapsWorksInBackground = 0x8000,
  kCapsDrawsOverDestination = 0x400000,
  kCapsNeedsOffscreen = 0x8000000,
};

struct CodecCapsRecord {
  uint32_t flags;
  int16_t wanted_pixel_size;  // 0 when a list of formats is given.
  int16_t extend_width;       // The margin that the codec draws into, to reach whole blocks.
  int16_t extend_height;
  int16_t band_minimum;
  int16_t band_increment;
  uint8_t host[2];
  uint32_t compress_time;
};

struct BandCodecSetupRecord {
  uint8_t host[4];
  uint32_t frame_record_size;
  bool can_decompress_asynchronously;
};

// The description of a `mask` source.
struct MaskSourceDescription {
  int16_t cell_size;
  int16_t host;
  int16_t word_count;
};

struct FrameTimeRecord {
  Wide64 time;
  int32_t scale;
  int32_t duration;
};

FERROLINK_END_RECORDS

using ImageDescHandle = ImageDescRecord**;

// Where a band lies in its frame, and what has changed since the band before.
enum DecodeConditionFlags : uint32_t {
  kConditionFirstBand = 0x1,
  kConditionLastBand = 0x2,
  kConditionNewDescription = 0x4,
  kConditionNewDepth = 0x8,
  kConditionNewTransform = 0x10,
  kConditionNewSourceRect = 0x20,
  kConditionNewMask = 0x40,
  kConditionNewTransferMode = 0x100,
  kConditionNewColorTable = 0x200,
  kConditionNewDestination = 0x800,
  kConditionWantsChangeMask = 0x8000,
  kConditionChangeMaskBuilt = 0x80000000,  // The codec's answer.
};

// For a compressor this takes the place of `kConditionNewDescription`.
inline constexpr uint32_t kConditionFirstFrame = 0x4;

// Either bit of a compressor's caller flags asks for the coded pixels in the previous frame.
inline constexpr uint16_t kCallerWantsWriteBack = 0x44;
// Asks the base decompressor to prepare the frame now and to draw it when the queue is flushed.
inline constexpr uint16_t kCallerQueuesFrame = 0x8000;

enum MatrixFlags : uint8_t { kMatrixUnitScale = 0x40, kMatrixDoubleSize = 0x80 };

enum ProgressMessage : int16_t { kProgressStart, kProgressUpdate, kProgressEnd };

inline constexpr FourCharTag kMaskSourceType = "mask"_tag;
inline constexpr FourCharTag kBackgroundSourceType = "back"_tag;
inline constexpr FourCharTag kImageMapSourceType = "imap"_tag;

FERROLINK_BEGIN_POINTER_RECORDS

// A procedure of the caller's with the value that is handed back to it as its last argument.
template <class... Parameters>
struct ProcRecord {
  ResultCode (*procedure)(Parameters..., Slot reference);
  Slot reference;

  explicit operator bool() const { return procedure != nullptr; }
  ResultCode operator()(Parameters... parameters) const {
    return StatusOf(procedure(parameters..., reference));
  }
};

// (message, fraction done). A failure asks the codec to stop.
using ProgressProcRecord = ProcRecord<ProgressMessage, Fixed16>;
// (bytes, count) appends to the frame; (null, offset) moves the write position within it.
using FlushProcRecord = ProcRecord<const uint8_t*, int32_t>;
// (data pointer, count) makes that many bytes readable from the pointer, which it may move. With null for
// the pointer's address it passes over that many bytes.
using DataProcRecord = ProcRecord<const uint8_t**, int32_t>;
// (result, `CompletionFlags`).
using CompletionProcRecord = ProcRecord<ResultCode, uint16_t>;

enum CompletionFlags : uint16_t { kCompletedSource = 0x1, kCompletedDestination = 0x2, kCompletedAll = 0x3 };

struct FrameTimingRecord {
  static constexpr uint32_t kHasVirtualTimes = 0x1;

  Wide64 time;
  int32_t scale;
  TimeBase time_base;
  int32_t duration;
  Fixed16 rate;
  int32_t record_size;
  int32_t frame_number;
  uint32_t flags;
  Wide64 virtual_start;
  int32_t virtual_duration;
};

// One sample in the queue of a timed source.
struct SourceSampleElement {
  SourceSampleElement* next;
  uint32_t description_seed;
  ImageDescHandle description;
  const uint8_t* data;
  int32_t data_size;
  uint8_t host[4];
  int32_t start_time;
  int32_t duration;
  int32_t scale;
};

struct QueueElement {
  QueueElement* next;
};

struct QueueHeader {
  int16_t flags;
  QueueElement* head;
  QueueElement* tail;
};

// One of the further sources of a sequence.
struct SourceDataEntry {
  uint8_t host1[4];
  SourceDataEntry* next;
  uint8_t host2[8];
  FourCharTag type;
  uint8_t host3[4];
  const uint8_t* data;
  ImageDescHandle description;  // A `MaskSourceDescription` for a `mask` source.
  uint32_t seed;
  // Converts the current data into the wanted description.
  ResultCode (*convert)(Slot reference, int32_t, ImageDescHandle wanted, Slot, Slot, Slot, Slot, Slot);
  Slot convert_reference;
  int32_t data_size;
  QueueHeader* sample_queue;  // Of `SourceSampleElement`s; null for a still image.
  const uint8_t* original_data;
  int32_t original_data_size;
  ImageDescHandle original_description;
  uint32_t original_description_seed;
};

struct DecompressParamBlock {
  SequenceId sequence_id;
  ImageDescHandle description;
  const uint8_t* data;
  int32_t buffer_size;  // Bytes at `data`; 0 when the caller does not say.
  int32_t frame_number;
  int32_t start_line;
  int32_t stop_line;
  uint32_t conditions;  // `DecodeConditionFlags`
  uint16_t caller_flags;
  CodecCapsRecord* capabilities;
  ProgressProcRecord progress;
  CompletionProcRecord completion;
  DataProcRecord load_data;  // When given, the data arrive in pieces.
  GraphicsPort port;
  PixelMapRecord destination;
  MaskBitmapRecord* mask;
  uint8_t host1[4];
  Rect16 source_rect;
  Matrix3x3* matrix;
  CodecQuality accuracy;
  uint16_t transfer_mode;
  FrameTimingRecord* scheduled_time;
  uint8_t host2[4];
  uint8_t matrix_flags;  // `MatrixFlags`
  uint8_t host3;
  Rect16 destination_rect;
  uint16_t source_seed;
  uint8_t host4[2];
  SourceDataEntry* sources;
  RegionHandle mask_region;
  PixelFormatList wanted_formats;  // The codec's; it stays the owner.
  uint8_t host5[10];
  FrameTimeRecord* frame_time;
  bool redraw_on_time_change;
  uint8_t host6;
  bool redraw_on_source_change;
  uint8_t host7[5];
  GraphicsPort final_port;
};

struct CompressParamBlock {
  SequenceId sequence_id;
  ImageDescHandle description;
  uint8_t* data;
  int32_t buffer_size;
  int32_t frame_number;
  int32_t start_line;
  int32_t stop_line;
  uint32_t conditions;
  uint16_t caller_flags;
  CodecCapsRecord* capabilities;
  ProgressProcRecord progress;
  CompletionProcRecord completion;
  FlushProcRecord flush;  // When given, the frame leaves in pieces.
  PixelMapRecord source;
  PixelMapRecord previous;  // Without a base when there is no previous frame.
  CodecQuality spatial_quality;
  CodecQuality temporal_quality;  // 0 for a key frame.
  Fixed16 similarity;
  uint8_t host[12];
  SourceDataEntry* sources;
};

struct BandDrawRecord {
  uint8_t* base;  // The band's first pixel.
  int32_t row_bytes;
  const uint8_t* data;  // The codec advances it.
  ProgressProcRecord progress;
  DataProcRecord load_data;
  void* frame_record;  // The codec's own, of the size that it stated.
};

FERROLINK_END_RECORDS

}  // namespace ferrolink
