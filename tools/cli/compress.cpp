#include "tools/cli/compress.h"

#include <algorithm>
#include <array>

#include "host/imaging/compression.h"
#include "tools/cli/decompress.h"
#include "tools/cli/imported_file.h"

namespace ferrolink::cli {
namespace {

// Up to this depth frames hold indexes, which they take from the pictures as they are; grey and deeper
// frames take the pictures' colours.
constexpr int kMostIndexedDepth = 8;

// A temporal quality of 0 asks a codec for key frames only, so the lowest quality that still codes
// differences stands for it; key frames are chosen by `--key-every` alone.
constexpr CodecQuality kLeastTemporalQuality = 1;

void CheckOptions(const CompressOptions& options) {
  CheckFrameDepth(options.depth);
  if (options.quality < 0 || options.quality > int{kQualityLossless}) {
    throw UsageError("--quality takes 0 to 1024");
  }
  if (options.key_every < 0) throw UsageError("--key-every takes 0 or more");
}

// The first picture gives the sequence its size and, for indexes, its colours.
host::UniqueDescription Describe(const CompressOptions& options, const host::Picture& first) {
  const Rect16 bounds = host::PictureOf(first.description.get());
  const host::Colors colors =
      options.depth <= kMostIndexedDepth ? host::DescriptionColors(first.description.get()) : host::Colors();
  host::UniqueDescription description =
      host::NewDescription(ParseTag(options.codec), bounds.Width(), bounds.Height(), options.depth, colors);
  if (!description) Check(ErrOutOfMemory, "a description");
  return description;
}

// "8 or 40"
std::string ListOfDepths(const std::vector<int>& depths) {
  std::string list;
  for (size_t i = 0; i < depths.size(); ++i) {
    list += (i == 0 ? "" : i + 1 == depths.size() ? " or " : ", ") + std::to_string(depths[i]);
  }
  return list;
}

// A codec refuses a depth that it cannot code as a bad parameter, which names neither. The depths that it
// takes are those at which it opens a sequence of pictures of this size.
void CheckCodecDepth(ResultCode status, const host::UniqueDescription& description) {
  if (status != ErrBadParameter) return;
  const ImageDescRecord& image = **description;
  std::vector<int> depths;
  for (const int depth : kFrameDepths) {
    const host::UniqueDescription other =
        host::NewDescription(image.codec_type, image.width, image.height, depth);
    if (other && host::CompressionSequence(other.get()).Status() == ResultOK) depths.push_back(depth);
  }
  if (depths.empty()) return;
  throw UsageError("codec '" + FormatTag(image.codec_type) + "' takes --depth " + ListOfDepths(depths) +
                   ", not " + std::to_string(image.depth));
}

void CheckPicture(const host::Picture& picture, const host::UniqueDescription& description,
                  const std::string& file) {
  const ImageDescRecord& image = **picture.description;
  if (image.width != (*description)->width || image.height != (*description)->height) {
    throw Failure(file + ": the pictures of a sequence have one size, here " +
                  std::to_string((*description)->width) + "x" + std::to_string((*description)->height));
  }
  if ((*description)->depth > kMostIndexedDepth) return;
  if (image.depth != (*description)->depth) {
    throw Failure(file + ": a picture of depth " + std::to_string(image.depth) + ", not " +
                  std::to_string((*description)->depth));
  }
}

// Which indexes the pixels of a picture of indexes hold. A byte's first pixel lies in its high bits.
std::array<bool, host::kMaxColors> UsedIndexes(const host::PixelView& view) {
  const int bits = BitsOfDepth(view.format), mask = (1 << bits) - 1;
  std::array<bool, host::kMaxColors> used = {};
  for (int y = view.bounds.top; y < view.bounds.bottom; ++y) {
    const uint8_t* row = view.Row(y);
    for (int bit = 0; bit < view.bounds.Width() * bits; bit += bits) {
      used[row[bit / 8] >> (8 - bits - bit % 8) & mask] = true;
    }
  }
  return used;
}

// Indexes are kept and drawn with the first picture's colours, so each index that a picture holds must mean
// the same colour in both tables; an index past the end of a table is black, as it is drawn. Entries that
// no pixel holds may differ, so that a table that has spare entries at its end, or fewer, is taken.
void CheckColors(const host::Picture& picture, const host::World& drawn, const host::Colors& sequence_colors,
                 const std::string& file) {
  const host::Colors colors = host::DescriptionColors(picture.description.get());
  const auto color = [](const host::Colors& table, size_t index) {
    return index < table.size() ? table[index] : ColorRGB16{};
  };
  const std::array<bool, host::kMaxColors> used = UsedIndexes(drawn.View());
  for (size_t index = 0; index < used.size(); ++index) {
    if (used[index] && color(colors, index) != color(sequence_colors, index)) {
      throw Failure(file + ": a picture of other colours than the first");
    }
  }
}

}  // namespace

void Compress(const CompressOptions& options, const Console& console) {
  CheckOptions(options);
  const host::Picture first = OpenPicture(options.files.front());
  const host::UniqueDescription description = Describe(options, first);
  const auto quality = static_cast<CodecQuality>(options.quality);
  host::CompressionSequence sequence(
      description.get(),
      {.spatial_quality = quality,
       .temporal_quality = options.key_every == 1 ? 0 : std::max(quality, kLeastTemporalQuality)});
  CheckCodecDepth(sequence.Status(), description);
  Check(sequence.Status(), "codec '" + FormatTag((*description)->codec_type) + "'");
  MakeFolder(options.output);
  NumberedFiles frames(options.output, ".frame");
  const host::Colors sequence_colors = host::DescriptionColors(description.get());

  Progress progress(console, "Compressing", std::ssize(options.files));
  for (int index = 0; index < std::ssize(options.files); ++index) {
    const std::string& file = options.files[static_cast<size_t>(index)];
    const host::Picture picture = index == 0 ? host::Picture() : OpenPicture(file);
    const host::Picture& shown = index == 0 ? first : picture;
    CheckPicture(shown, description, file);
    const host::UniqueWorld world = DrawImportedPicture(shown, file);
    if (options.depth <= kMostIndexedDepth) CheckColors(shown, *world, sequence_colors, file);
    const bool key = options.key_every > 0 ? index % options.key_every == 0 : index == 0;
    Check(sequence.Compress(world->View(), key ? host::FrameKind::kKey : host::FrameKind::kDifference), file);
    frames.Add(sequence.Frame());
    progress.Show(index + 1);
  }
}

}  // namespace ferrolink::cli
