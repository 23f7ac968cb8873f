// Codes pictures of one size as a sequence of frames:
//
//   CompressionSequence sequence(NewDescription("rle "_tag, width, height, depth).get());
//   if (const ResultCode error = sequence.Compress(picture, FrameKind::kKey)) return error;
//   Keep(sequence.Frame());
#pragma once

#include "host/imaging/descriptions.h"
#include "host/imaging/procedures.h"
#include "host/imaging/world.h"

namespace ferrolink::host {

enum class FrameKind { kKey, kDifference };

struct CompressionOptions {
  CodecQuality spatial_quality = kQualityLossless;
  CodecQuality temporal_quality = kQualityLossless;  // 0 for key frames only.

  // With a codec that offers it, differences are taken from what a decompressor shows, not from the picture
  // before, so that errors do not add up.
  bool write_back = true;

  int band_height = 0;  // Rounded up to what the codec can do; 0 for whole frames.

  // Above 0, frames leave through a `PieceCollector`, and the codec's buffer has this size.
  int flush_buffer_bytes = 0;
  size_t failing_flush = 0;

  ProgressFunction progress;
  const World* image_map = nullptr;  // 8 bits a pixel; must outlive the sequence.
};

class CompressionSequence {
 public:
  // Keeps a copy of the description, which gives the codec, the size, the depth and the colours.
  explicit CompressionSequence(ImageDescHandle description, CompressionOptions options = {});
  CompressionSequence(const CompressionSequence&) = delete;
  CompressionSequence& operator=(const CompressionSequence&) = delete;

  // Why the sequence could not start, such as `ErrNoCodec`. Every frame then answers the same.
  ResultCode Status() const { return status_; }

  // The picture has the description's size and any format; indexes of the description's depth are kept as
  // they are. The first frame is a key frame whatever is asked, and so is the one after a failure.
  ResultCode Compress(const PixelView& picture, FrameKind kind);

  // Of the last frame; the bytes hold until the next.
  std::span<const uint8_t> Frame() const { return frame_; }
  Fixed16 Similarity() const { return params_.similarity; }
  const PieceCollector* Pieces() const { return pieces_ ? &*pieces_ : nullptr; }

  ImageDescHandle Description() const { return description_.get(); }
  size_t WorstCaseSize() const { return worst_case_size_; }
  // What the next difference frame is coded against. Null for key frames only.
  const World* Previous() const { return previous_.get(); }

 private:
  ResultCode Open(ImageDescHandle description);
  ResultCode AttachImageMap(const World& map);
  ResultCode CheckRequest(const PixelView& source);
  ResultCode MakeWorlds();
  ResultCode MakeOutput();
  PixelView WorkingView(const PixelView& picture);
  ResultCode CompressBands();
  ResultCode KeepAsPrevious(const PixelView& source);
  bool WritesBack() const { return options_.write_back && capabilities_.flags & kCapsKeepsPreviousFrame; }

  CompressionOptions options_;
  UniqueDescription description_;
  UniqueInstance codec_;
  Rect16 picture_ = {};
  ResultCode status_ = ResultOK;

  UniqueWorld working_;  // For pictures that the codec cannot take as they are.
  UniqueWorld previous_;
  bool previous_valid_ = false;
  UniqueDescription map_description_;
  SourceDataEntry map_source_ = {};

  size_t worst_case_size_ = 0;
  int32_t output_size_ = 0;
  Unique<void*, FreeFixedBlock> output_;
  std::optional<PieceCollector> pieces_;
  std::span<const uint8_t> frame_;

  CodecCapsRecord capabilities_ = {};
  CompressParamBlock params_ = {};
};

}  // namespace ferrolink::host
