// The blender that the cross fade draws with: two sources mixed into a destination rectangle, source 1 over
// source 0 in the proportion of a level from 0 to 255. A source in the destination's form is read where it
// lies; any other is decoded into a picture of that form first, once for each of its samples.
#include <algorithm>

#include "host/components/host_component.h"
#include "host/imaging/decompression.h"
#include "host/imaging/mixing.h"
#include "host/imaging/pixel_rows.h"
#include "host/imaging/region.h"

namespace ferrolink::host {
namespace {

constexpr int kSources = 2;

// Mixes alpha like the colors. The masks cut off the channels above the wanted one; the top
// channel has none above it.
Argb MixColors(Argb a, Argb b, uint32_t level) {
  return MixChannel(a >> 24, b >> 24, level) << 24 | MixChannel(a >> 16 & 0xFF, b >> 16 & 0xFF, level) << 16 |
         MixChannel(a >> 8 & 0xFF, b >> 8 & 0xFF, level) << 8 | MixChannel(a & 0xFF, b & 0xFF, level);
}

// The forms with four channels of one byte each. All bytes are mixed alike, so the order of the
// channels does not matter.
bool IsByteChannels(PixelFormat format) {
  return format == kFormatARGB || format == kFormatBGRA || format == kFormatABGR || format == kFormatRGBA;
}

// Collects two sources, a destination with its rectangle, and a level through separate calls, and
// Draw mixes whatever is set at that time. Sources are remembered by their entries and looked at
// again on every Draw, which decodes one when its data, its seed or the destination has changed.
// The level can therefore be changed between draws without decoding again.
class Blender : public HostComponent {
 public:
  static constexpr auto Methods() {
    using Self = Blender;
    using namespace BlenderCalls;
    return std::array{
        Method<&Self::Setup>(kSetup),
        Method<&Self::AttachSource>(kAttachSource),
        Method<&Self::SetDestination>(kSetDestination),
        Method<&Self::Draw>(kDraw),
        Method<&Self::SetLevel>(kSetLevel),
    };
  }

 private:
  struct Source {
    // Not owned: it is read on each Draw, so it has to outlive its use here.
    const SourceDataEntry* entry = nullptr;
    // The decoded picture, and what it was decoded from.
    UniqueWorld decoded;
    const uint8_t* decoded_data = nullptr;
    // Tells new contents in the same buffer from the old, which the address alone would not.
    uint32_t decoded_seed = 0;
  };

  // Takes the destination as it is.
  ResultCode Setup(DecompressParamBlock* params) {
    if (!params || !params->capabilities) return ErrBadParameter;
    // A list of one format with a zero after it. The blender keeps owning it, so the pointer given
    // out below holds until the next Setup or the end of the blender.
    formats_.reset(HandleOf<PixelFormat>(NewMovableBlock(2 * sizeof(PixelFormat))));
    if (!formats_) return ErrOutOfMemory;
    (*formats_)[0] = params->destination.Format();
    (*formats_)[1] = 0;
    params->wanted_formats = formats_.get();
    params->capabilities->wanted_pixel_size = 0;
    return ResultOK;
  }

  // Above 0 while the source has no data yet.
  int32_t AttachSource(int32_t index, EffectSourceRecord* record) {
    if (index < 0 || index >= kSources) return ErrBadParameter;
    // A record that names an effect counts as a missing source, just like no record.
    const SourceDataEntry* entry = record && !record->effect_type ? record->entry : nullptr;
    // Attaching the same entry again keeps its decoded picture; another entry starts from nothing.
    if (sources_[index].entry != entry) sources_[index] = {.entry = entry};
    return entry && !entry->data ? 1 : 0;
  }

  ResultCode SetDestination(const PixelMapRecord* map, const Rect16* rect) {
    if (!map || !rect) return ErrBadParameter;
    destination_ = PixelView::Of(*map);
    rect_ = *rect;
    // Decoded pictures have the old destination's format and the old rectangle's size.
    for (Source& source : sources_) source.decoded.reset();
    return ResultOK;
  }

  ResultCode SetLevel(int32_t level) {
    level_ = std::clamp(level, 0, kFullBlendLevel);
    return ResultOK;
  }

  ResultCode Draw() {
    const Rect16 visible = Intersection(rect_, destination_.bounds);
    if (!destination_.base || visible.Empty()) return ResultOK;
    std::optional<PixelView> pictures[kSources];
    for (int i = 0; i < kSources; ++i) {
      // Both sources are made ready before the first pixel is written, so a failure leaves the
      // destination as it was.
      if (const ResultCode error = PixelsOf(sources_[i], pictures[i])) return error;
    }
    // A missing source mixes with what the destination shows.
    const PixelView& under = pictures[0] ? *pictures[0] : destination_;
    const PixelView& over = pictures[1] ? *pictures[1] : destination_;
    // Pictures start at (0, 0) and the destination has its own coordinates. With the rectangle at
    // 40 and the visible part from 50, a picture is read from column 50 - 40 = 10, but a
    // destination standing in for a missing source from column 50.
    const int dx = pictures[0] ? rect_.left : 0, dy = pictures[0] ? rect_.top : 0;
    const int ox = pictures[1] ? rect_.left : 0, oy = pictures[1] ? rect_.top : 0;
    const auto level = static_cast<uint32_t>(level_);
    const int width = visible.Width();

    // The sources have the destination's format by now, so bytes can be mixed without unpacking
    // pixels.
    if (IsByteChannels(destination_.format)) {
      const size_t bytes = static_cast<size_t>(width) * 4;
      for (int y = visible.top; y < visible.bottom; ++y) {
        // Columns count from the left bound: column 14 in bounds that start at 10 lies (14 - 10) *
        // 4 = 16 bytes into the row.
        const uint8_t* a = under.Row(y - dy) + (visible.left - dx - under.bounds.left) * 4;
        const uint8_t* b = over.Row(y - oy) + (visible.left - ox - over.bounds.left) * 4;
        // With a source missing, one input is the very row being written.
        MixBytes(a, b, destination_.Row(y) + (visible.left - destination_.bounds.left) * 4, bytes, level);
      }
      return ResultOK;
    }
    // Other formats go through rows of Argb values, and the first row buffer also takes the
    // result.
    const RowReader read_under(under), read_over(over);
    RowWriter write(destination_);
    std::vector<Argb> a(static_cast<size_t>(width)), b(a.size());
    for (int y = visible.top; y < visible.bottom; ++y) {
      read_under.Read(visible.left - dx, y - dy, a);
      read_over.Read(visible.left - ox, y - oy, b);
      for (size_t i = 0; i < a.size(); ++i) a[i] = MixColors(a[i], b[i], level);
      write.Write(visible.left, y, a);
    }
    return ResultOK;
  }

  // The source's pixels in the destination's form and the rectangle's size, placed at (0, 0); none for a
  // source that is missing. A source that cannot be decoded is answered, and nothing is drawn.
  ResultCode PixelsOf(Source& source, std::optional<PixelView>& pixels) {
    const SourceDataEntry* entry = source.entry;
    if (!entry || !entry->data || entry->data_size <= 0 || !IsDescription(entry->description))
      return ResultOK;
    const ImageDescHandle description = entry->description;
    const Rect16 size = Rect16::OfSize(rect_.Width(), rect_.Height());
    // The row length is not stored but derived: 4800 bytes over 40 rows make 120 a row, enough for
    // 30 pixels of 4 bytes. The lower limit of 1 avoids dividing by an empty rectangle's height.
    const int64_t row_bytes = int64_t{entry->data_size} / std::max<int>(1, size.Height());
    // Reading in place needs the same format, the same size and rows that are long enough; failing
    // one of these, the source is decoded.
    if (RawFormatOf(description) == destination_.format && host::PictureOf(description) == size &&
        row_bytes >= PackedRowBytes(destination_.format, size.Width())) {
      // The cast is needed to fill the view; Draw does no more than read from it.
      pixels = PixelView{const_cast<uint8_t*>(entry->data), static_cast<ptrdiff_t>(row_bytes), size,
                         destination_.format, destination_.table};
      return ResultOK;
    }
    if (!source.decoded || source.decoded_data != entry->data || source.decoded_seed != entry->seed) {
      source.decoded = World::Make(destination_.format, size, destination_.IndexColors());
      if (!source.decoded) return ErrOutOfMemory;
      // Guards the divisions below. No pixels are set, so the source counts as missing.
      if ((*description)->width <= 0 || (*description)->height <= 0) return ResultOK;
      Matrix3x3 fit = kIdentityMatrix;
      // Scales the image to the rectangle: 160 pixels into 80 gives a factor of one half.
      fit.a = FixedQuotient(IntegerToFixed(size.Width()), IntegerToFixed((*description)->width));
      fit.d = FixedQuotient(IntegerToFixed(size.Height()), IntegerToFixed((*description)->height));
      DecompressionSequence sequence(description, *source.decoded, {.matrix = fit});
      if (const ResultCode error = sequence.Draw({entry->data, static_cast<size_t>(entry->data_size)})) {
        // Keeps a partly decoded picture from being taken for a finished one at the next Draw.
        source.decoded.reset();
        return error;
      }
      // Noted after success alone, since these two values vouch for the picture.
      source.decoded_data = entry->data;
      source.decoded_seed = entry->seed;
    }
    pixels = source.decoded->View();
    return ResultOK;
  }

  PixelView destination_;
  Rect16 rect_ = {};
  int32_t level_ = 0;
  Source sources_[kSources];
  UniqueBlock<PixelFormat> formats_;
};

[[maybe_unused]] const Component kBlender =
    RegisterHostComponent<Blender>(kBlenderType, kBlenderSubtype, "Blender");

}  // namespace
}  // namespace ferrolink::host
