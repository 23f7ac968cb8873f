#include "codecs/curve/stream.h"

namespace ferrolink::curve {

bool HoldsAtomData(FourCharTag type, ByteSpan data) {
  switch (type) {
    case kPathAtom: return HoldsCurvePath(data.data(), data.size());
    case kColorAtom: return data.size() >= sizeof(ColorARGB16);
    case kGradientCentreAtom: return data.size() >= sizeof(FixedXY);
    case kFillRuleAtom:
    case kPenWidthAtom:
    case kMiterLimitAtom:
    case kJoinStyleAtom:
    case kCapStyleAtom:
    case kAntiAliasingAtom:
    case kGradientKindAtom:
    case kGradientAngleAtom:
    case kGradientRadiusAtom: return data.size() >= sizeof(uint32_t);
    default: return true;
  }
}

// The size that ends the walk is included, so that a damaged one is reported when the stream is read.
ByteSpan StreamUpToEndAtom(const uint8_t* data) {
  for (size_t offset = 0;;) {
    const uint64_t size = LoadBig32(data + offset);
    if (size < kVectorAtomHeaderBytes || offset + size > INT32_MAX) return {data, offset + sizeof(uint32_t)};
    offset += RoundUp(static_cast<size_t>(size), kAtomAlignment);
  }
}

}  // namespace ferrolink::curve
