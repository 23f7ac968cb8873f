// Draws the frames of one description into one world:
//
//   DecompressionSequence sequence(description.get(), *world);
//   if (const ResultCode error = sequence.Draw(frame)) return error;
//
// The codec draws straight into the world when it can do all that is asked. Otherwise it draws into a buffer
// that starts black and persists across frames, and each frame that succeeds is composed from there.
// Uncompressed data need no codec.
#pragma once

#include <deque>

#include "host/imaging/compositor.h"
#include "host/imaging/descriptions.h"
#include "host/imaging/procedures.h"
#include "host/imaging/world.h"

namespace ferrolink::host {

struct DecompressionOptions {
  // By default the first decompressor of the description's type.
  Component codec = Component::kNone;

  // The part of the picture to show. Whole bands above it are parsed, not drawn.
  std::optional<Rect16> source_rect;
  Matrix3x3 matrix = kIdentityMatrix;  // From the picture's coordinates to the world's.
  TransferMode mode = kModeCopy;
  ColorRGB16 color = {};       // See `Composition`.
  std::optional<Region> mask;  // In the world's coordinates.
  CodecQuality accuracy = kQualityNormal;

  // Lets a codec that needs a margin draw directly, over the world's pixels right of and below the picture.
  bool may_draw_margin = false;
  bool wants_changed_pixels = false;

  // Rounded up to what the codec can do; 0 for whole frames. Each band comes with its own source and
  // destination rectangles and `kConditionNewSourceRect`, and its data start where the band before stopped.
  int band_height = 0;

  // Above 0, data come through a `PieceLoader`, and this is the buffer size and the size of the first piece.
  int piece_bytes = 0;
  size_t failing_request = 0;

  ProgressFunction progress;
};

// The records must last until the frame is drawn.
struct FrameOptions {
  std::optional<int32_t> number;  // By default frames count up from 1.
  const FrameTimeRecord* time = nullptr;
  const FrameTimingRecord* scheduled_time = nullptr;
  CompletionProcRecord completion = {};  // Called once, whatever becomes of the frame.
};

class DecompressionSequence {
 public:
  // Keeps a copy of the description. The world must outlive the drawing.
  DecompressionSequence(ImageDescHandle description, World& destination, DecompressionOptions options = {});
  DecompressionSequence(const DecompressionSequence&) = delete;
  DecompressionSequence& operator=(const DecompressionSequence&) = delete;
  ~DecompressionSequence();  // Drops queued frames.

  // Null for no living sequence.
  static DecompressionSequence* Find(SequenceId id);
  SequenceId Id() const { return params_.sequence_id; }

  // Why the sequence could not start, such as `ErrNoCodec`. Every frame then answers the same.
  ResultCode Status() const { return status_; }

  // Settles with the codec how to draw; the first frame does so by itself. Some codecs look at the data.
  ResultCode Negotiate(std::span<const uint8_t> frame = {});

  // Frames must not lie in a block that can move. An empty one is damaged.
  ResultCode Draw(std::span<const uint8_t> frame, const FrameOptions& options = {});
  // For a caller that does not know the size; the codec goes by the data or the description.
  ResultCode DrawUnsized(const uint8_t* frame, const FrameOptions& options = {});

  // Has the frame prepared now and drawn by `Flush` or ahead of the next `Draw`; its bytes must last until
  // then. With bands or pieces the answer is `ErrCannotSchedule`.
  ResultCode Queue(std::span<const uint8_t> frame, const FrameOptions& options = {});
  // Answers the first failure. Effects refuse it; their queue is drawn only ahead of a `Draw`.
  ResultCode Flush();
  bool Busy() const;

  // These take effect with the next frame.
  void SetMatrix(const Matrix3x3& matrix);
  // The list stays the caller's, who sets it again after every change: that is a new source seed.
  void SetSources(SourceDataEntry* first);
  void SetTimeBase(TimeBase time_base);

  // What the negotiation came to.
  bool DrawsDirectly() const { return !buffer_; }
  const World* Buffer() const { return buffer_.get(); }
  const CodecCapsRecord& Capabilities() const { return capabilities_; }

  ComponentInstance Codec() const { return codec_.get(); }  // Null for uncompressed data.
  const DecompressParamBlock& Parameters() const { return params_; }

  // Of the last frame. Null unless they were asked for and, for the mask, the codec built it.
  const Region* ChangedPixels() const;
  const PieceLoader* Pieces() const { return pieces_ ? &*pieces_ : nullptr; }

 private:
  // Where the codec is asked to draw. In a buffer that is the picture's own place, unless it transforms.
  struct Placement {
    Rect16 source_rect = {};
    Rect16 destination_rect = {};
    Matrix3x3 matrix = kIdentityMatrix;
  };

  ResultCode Open(ImageDescHandle description);

  // negotiation.cpp
  ResultCode Settle();
  ResultCode AskForDestination();
  ResultCode AskForBuffer(PixelFormat format);
  ResultCode Ask(World& world, const Placement& placement, TransferMode mode);
  bool CodecWrites(const World& world) const;
  bool CodecDoesItAll() const;
  bool CodecTakesMatrix() const;
  bool CodecStaysWithin(Rect16 bounds) const;
  bool CodecTransforms() const { return capabilities_.flags & kCapsTransforms; }
  PixelFormat WantedFormat() const;
  ResultCode MakeBuffer(PixelFormat format, bool in_destination_space);
  void GiveBitmap();
  Placement CallersPlacement() const;

  ResultCode Submit(const uint8_t* data, size_t size, const FrameOptions& options, bool queued);
  ResultCode Prepare(const uint8_t* data, size_t size, const FrameOptions& options, bool queued);
  ResultCode Decode(const CompletionProcRecord& completion, bool queued);
  ResultCode DrawRaw(const uint8_t* data, size_t size);
  ResultCode DrawBands();
  void SetData(const uint8_t* data, size_t size);
  void SetBand(int start, int stop);
  void RefreshBackdrop();
  void ComposeBuffer();
  void Complete(ResultCode result);
  Composition CallersComposition() const;
  World& Canvas() const { return buffer_ ? *buffer_ : destination_; }

  World& destination_;
  DecompressionOptions options_;
  UniqueDescription description_;
  UniqueInstance codec_;
  Rect16 picture_ = {};
  ResultCode status_ = ResultOK;

  bool settled_ = false;
  bool in_codec_ = false;
  bool has_drawn_ = false;
  uint32_t news_ = 0;  // The conditions that the codec has yet to take in.
  Placement placement_;
  UniqueWorld buffer_;
  Region bitmap_bits_;  // The drawing mask, or the changed pixels.
  MaskBitmapRecord bitmap_ = {};
  UniqueBlock<RegionRecord> mask_region_;
  std::optional<PieceLoader> pieces_;
  std::deque<CompletionProcRecord> unfinished_;  // One for each frame that the codec has not completed.

  CodecCapsRecord capabilities_ = {};
  DecompressParamBlock params_ = {};
};

}  // namespace ferrolink::host
