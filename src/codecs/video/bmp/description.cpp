/*
 * Turns the depth of an image description and its optional extensions into a `DataForm`. The depth
 * is checked first, then compression, masks and row order are read over defaults, so an absent
 * extension leaves its default standing. The masks are looked for only if the compression calls
 * for them. The first error ends the reading, and `data` may then be partly filled.
 */
#include "codecs/video/bmp/description.h"

#include "frame/description_extension.h"

namespace ferrolink::bmp {
namespace {

// Every extension is optional, but one that memory was too short to fetch must not pass for absent.
template <class Read>
ResultCode ReadExtension(ImageDescHandle description, FourCharTag type, Read read) {
  const ImageDescExtension extension(description, type);
  if (!extension) return extension.Status() == ErrOutOfMemory ? ErrOutOfMemory : ResultOK;
  ByteReader in = extension.Reader();
  read(in);
  return in.RanShort() ? ErrBadCompressedData : ResultOK;
}

constexpr bool IsKnownDepth(int depth) {
  switch (depth) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
    case kGreyDepthOffset + 4:
    case kGreyDepthOffset + 8: return true;
    default: return false;
  }
}

// Rows whose masks are the usual ones, or say nothing, are plain rows.
ResultCode ReadMasks(ImageDescHandle description, DataForm& form) {
  ChannelMasks masks = {};
  const auto read = [&](ByteReader& in) { masks = {in.Big32(), in.Big32(), in.Big32(), in.Big32()}; };
  if (const ResultCode error = ReadExtension(description, kBMPMasksExtension, read)) return error;

  // Alpha is left out of the comparison. At 16 bits the 565 masks do not match, so they stay bit
  // fields, and `Is565` finds them later.
  if (masks.SameColorsAs({}) || masks.SameColorsAs(form.bits == 16 ? kMasks555 : kMasks888)) {
    form.compression = kPlainRows;
    return ResultOK;
  }
  form.masks = masks;
  // 0xFF00 has 8 ones, 16 zeros above and 8 below, 32 in all, and passes. 0xF0F0 comes to 8 + 16 +
  // 4 = 28 and has a gap. `ScaleOf` relies on this check.
  const bool sound =
      IsOneField(masks.red) && IsOneField(masks.green) && IsOneField(masks.blue) && IsOneField(masks.alpha);
  return sound ? ResultOK : ErrBadCompressedData;
}

}  // namespace

ResultCode ReadDescription(ImageDescHandle description, DescribedData& data) {
  const int depth = (*description)->depth;
  if (!IsKnownDepth(depth)) return ErrBadCompressedData;
  data = {.form = {.bits = BitsOfDepth(depth), .compression = kRLE8, .bottom_up = true}};

  const auto read_compression = [&](ByteReader& in) {
    data.form.compression = Compression{in.Big32()};
    data.compression_stated = true;
  };
  if (const ResultCode error = ReadExtension(description, kBMPCompressionExtension, read_compression))
    return error;
  // The extension can hold any 32-bit number, so the range is checked before anything depends on
  // the value.
  if (data.form.compression > kBitFields) return ErrBadCompressedData;
  if (data.form.HasMasks()) {
    if (const ResultCode error = ReadMasks(description, data.form)) return error;
  }
  return ReadExtension(description, kBMPBottomUpExtension,
                       [&](ByteReader& in) { data.form.bottom_up = in.Byte() != 0; });
}

}  // namespace ferrolink::bmp
