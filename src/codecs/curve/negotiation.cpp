// Tells the host which destination the decompressor wants, and what it can do there.
#include "codecs/curve/decompressor.h"
#include "frame/host_services.h"
#include "frame/pixel_formats.h"

namespace ferrolink::curve {
namespace {

// Added to the flags whatever the stream or destination. `CurveNegotiateDestination` adds two more
// that depend on them.
constexpr uint32_t kOwnCapabilities = kCapsScales | kCapsTransforms | kCapsClipsToRectangle |
                                      kCapsRemapsColors | kCapsCropsSource | kCapsWorksInBackground |
                                      kCapsDrawsOverDestination;

// The word of a first atom that asks for a depth, else 0. Hosts say "no data yet" with null or -1.
uint32_t DepthRequest(const DecompressParamBlock& params) {
  constexpr int32_t kRequestBytes = kVectorAtomHeaderBytes + sizeof(uint32_t);
  if (!params.data || ToSlot(params.data) == -1) return 0;
  const int32_t size = params.buffer_size != 0 ? params.buffer_size : (*params.description)->data_size;
  // A size that is still 0 is unknown rather than too small, so the atom is read all the same.
  if (size != 0 && size < kRequestBytes) return 0;
  ByteReader in({params.data, kRequestBytes});
  // The three reads must stay in this order: the atom's size, its type and then the request
  // itself.
  return in.Big32() >= kRequestBytes && in.Big32() == kMinimumDepthAtom ? in.Big32() : 0;
}

PixelFormat ChooseFormat(const DecompressParamBlock& params, uint32_t minimum_depth) {
  PixelFormat format = params.destination.Format();
  if (static_cast<uint32_t>(PixelSizeOfFormat(format)) < minimum_depth) {
    // A depth other than 16 or 32 serves as the format itself, and the last line of the function
    // replaces it if it is not usable.
    format = minimum_depth == 16 ? kFormatL555 : minimum_depth == 32 ? kFormatBGRA : minimum_depth;
  }
  if (params.accuracy > kQualityNormal && format != kFormatBGRA) format = kFormatL555;
  const TransferMode mode = WithoutDither(params.transfer_mode);
  // Comes after the depth and accuracy rules so that it overrides them.
  if (mode >= kModeStraightAlpha && mode <= kModeStraightAlphaBlend) format = kFormatBGRA;
  return format == kFormatIndexed8 || DirectPixelSize(format) != 0 ? format : kFormatBGRA;
}

}  // namespace

ResultCode CurveNegotiateDestination(CurveGlobals& globals, DecompressParamBlock* params) {
  // The word holds a depth and a flag. The flag is masked out for the choice of format and looked
  // at again for the capabilities.
  const uint32_t request = DepthRequest(*params);
  (*globals.wanted_formats)[0] = ChooseFormat(*params, request & ~kMinimumDepthWantsOffscreen);
  (*globals.wanted_formats)[1] = 0;
  // The host gets the instance's own list, which the next call overwrites.
  params->wanted_formats = globals.wanted_formats;

  CodecCapsRecord& caps = *params->capabilities;
  caps.flags |= kOwnCapabilities;
  if (request & kMinimumDepthWantsOffscreen) caps.flags |= kCapsNeedsOffscreen;
  // Frames clip to the region's box only, which would draw too much for any other shape.
  if (params->mask_region && (*params->mask_region)->IsRectangle()) caps.flags |= kCapsMasks;
  caps.wanted_pixel_size = caps.extend_width = caps.extend_height = 0;
  caps.band_minimum = caps.band_increment = 1;
  return ResultOK;
}

}  // namespace ferrolink::curve
