// Tells the host which destination the decompressor wants, and what it can do there.
#include "codecs/animation/decompressor.h"
#include "frame/guards.h"
#include "frame/pixel_formats.h"

namespace ferrolink::animation {
namespace {

bool DrawsDirectly(int depth, int pixel_size) {
  if (depth == 8 || depth == 16 || depth == 24)
    return pixel_size == 8 || pixel_size == 16 || pixel_size == 32;
  return pixel_size == depth;
}

bool IsAlphaMode(TransferMode mode) {
  return mode == kModeStraightAlpha || mode == kModePremulWhiteAlpha || mode == kModePremulBlackAlpha;
}

// Answers the wanted pixel size and adds to the capability flags.
int ChooseDestination(const DecompressParamBlock& params, uint32_t& flags) {
  const int described_depth = (*params.description)->depth;
  const int depth = BitsOfDepth(described_depth);
  const int full_size = depth == 24 ? 32 : depth;
  const TransferMode mode = WithoutDither(params.transfer_mode);
  const bool unit_scale = params.matrix_flags & kMatrixUnitScale;
  int pixel_size = params.destination.pixel_size;
  int wanted = DrawsDirectly(depth, pixel_size) ? pixel_size : full_size;

  if (depth == 32 && unit_scale && IsAlphaMode(mode)) {
    flags |= kCapsTransferModes;
    wanted = pixel_size == 16 && mode == kModeStraightAlpha ? 16 : 32;
  }
  if (depth >= 16 && !unit_scale && params.matrix_flags & kMatrixDoubleSize) flags |= kCapsScales;

  // Our ordered dither is the quick one. When accuracy matters, the host dithers from the full colours.
  if (depth >= 16 && pixel_size == 8 && params.accuracy > kQualityNormal &&
      params.transfer_mode & kModeDitherFlag) {
    wanted = pixel_size = full_size;
    flags &= ~kCapsScales;
  }
  if (depth >= 16 && !params.load_data) {
    flags |= kCapsQueuesFrames;
    if (depth == 16 && pixel_size >= 8 && unit_scale)
      flags |= kCapsMasks | kCapsClipsVertically | kCapsClipsToRectangle;
  }
  if (pixel_size == 8) {
    flags |= kCapsRemapsColors;
  } else if (IsGreyDepth(described_depth) && wanted == depth) {
    wanted = described_depth;
  }
  return wanted;
}

// Lists the formats of the wanted size where it has several, or is the destination's own. False otherwise.
bool ListFormats(PixelFormatList list, PixelFormat destination, int wanted) {
  const int destination_size = destination == kFormatIndexed8 ? 8 : DirectPixelSize(destination);
  const bool listed = destination_size != 0 ? wanted == destination_size : wanted == 16 || wanted == 32;

  const BlockLock lock(list);
  PixelFormat* cursor = *list;
  if (listed)
    AddPreferredPixelFormat(static_cast<int16_t>(wanted), &cursor, destination_size != 0 ? destination : 0);
  *cursor = 0;
  return listed;
}

}  // namespace

ResultCode RLE_CDPreflight(RLEGlobals& globals, DecompressParamBlock* params) {
  DecompressorState& state = globals.decompressor;
  UnlockMaskRuns(state);

  uint32_t flags = params->capabilities->flags;
  const int wanted = ChooseDestination(*params, flags);
  const bool listed = ListFormats(state.wanted_formats, params->destination.Format(), wanted);
  params->wanted_formats = state.wanted_formats;

  CodecCapsRecord& caps = *params->capabilities;
  caps.flags = flags;
  caps.wanted_pixel_size = static_cast<int16_t>(listed ? 0 : wanted);
  caps.extend_width = caps.extend_height = 0;
  caps.band_minimum = caps.band_increment = 1;
  return ResultOK;
}

}  // namespace ferrolink::animation
