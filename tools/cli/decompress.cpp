/*
 * Decodes frame files through one codec sequence into numbered pictures. `Decompress` hands the
 * sound codec over before it looks at any picture option. For other codecs `Describe` validates
 * the options and builds the description, which gives the world its size and opens the sequence.
 * The files are drawn in the order given into that one world, which is added to the output after
 * each.
 */
#include "tools/cli/decompress.h"

#include <algorithm>
#include <charconv>

#include "host/imaging/decompression.h"
#include "host/pictures/pictures.h"
#include "tools/cli/imported_file.h"
#include "tools/cli/input.h"

namespace ferrolink::cli {
namespace {

// 0 unless the whole text is a number that a picture's side can have.
int ParseSide(std::string_view text) {
  int16_t side = 0;
  const char* end = text.data() + text.size();
  // An overflowing number also ends at `end`, but `from_chars` then leaves `side` at 0. So 40000
  // gives 0, as does 640a, where parsing stops early.
  return std::from_chars(text.data(), end, side).ptr == end ? side : 0;
}

Rect16 ParseSize(std::string_view text) {
  // Only the first x splits the text: 640x480x2 leaves "480x2" as the height, which `ParseSide`
  // turns into 0.
  const size_t cross = text.find('x');
  const Rect16 picture = cross == text.npos ? Rect16{}
                                            : Rect16::OfSize(ParseSide(text.substr(0, cross)),
                                                             ParseSide(text.substr(cross + 1)));
  if (picture.Empty()) throw UsageError("--size takes a width and a height from 1 to 32767, such as 640x480");
  return picture;
}

host::Colors PaletteOf(const std::string& file) {
  const host::Picture picture = OpenPicture(file);
  host::Colors colors = host::DescriptionColors(picture.description.get());
  if (colors.empty()) throw Failure(file + ": the picture has no colour table");
  return colors;
}

host::UniqueDescription Describe(const DecompressOptions& options) {
  const int depth = options.depth;
  CheckFrameDepth(depth);
  const Rect16 picture = ParseSize(options.size);
  const host::Colors colors = options.palette.empty()
                                  ? host::StandardColors(kGreyDepthOffset + BitsOfDepth(depth))
                                  : PaletteOf(options.palette);
  return host::NewDescription(ParseTag(options.codec), picture.Width(), picture.Height(), depth, colors);
}

}  // namespace

void CheckFrameDepth(int depth) {
  if (std::ranges::find(kFrameDepths, depth) == std::end(kFrameDepths)) {
    throw UsageError("--depth takes 1, 2, 4, 8, 16, 24 or 32, or 33, 34, 36 or 40 for grey");
  }
}

void Decompress(const DecompressOptions& options, const Console& console) {
  if (ParseTag(options.codec) == kSoundQDesign) return DecompressSound(options, console);
  // Compared with the defaults, so a value of 0 cannot be told from an option left out.
  if (options.sound != PacketOptions{}) throw UsageError("--rate, --channels and --bit-rate go with QDMC");
  const host::UniqueDescription description = Describe(options);
  // A null description gives a null world, so the one check below covers both allocations.
  const host::UniqueWorld world =
      description ? host::World::Make(kFormatARGB, host::PictureOf(description.get())) : nullptr;
  if (!world) Check(ErrOutOfMemory, "a picture of " + options.size);
  host::DecompressionSequence sequence(description.get(), *world);
  // Asked before any file is read, so that a refused codec is reported by its code and not as a
  // fault of the first file.
  Check(sequence.Status(), "codec '" + FormatTag((*description)->codec_type) + "'");

  Progress progress(console, "Decompressing", std::ssize(options.files));
  NumberedFiles pictures(options.output, kPictureExtension);
  for (const std::string& file : options.files) {
    Check(sequence.Draw(ReadWholeFile(file)), file);
    pictures.AddPicture(*world);
    progress.Show(pictures.Count());
  }
}

}  // namespace ferrolink::cli
