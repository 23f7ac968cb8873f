/*
 * Works out what a destination colour becomes when a source colour is transferred onto it under a
 * `TransferRecord`. A record must go through `CurvePrepareTransfer` before it is used, because the
 * pixel calls rely on the method and classification set there. Plain copies and exclusive-ors act
 * directly on the colour as it is stored. Other records take both colours to the record's space,
 * test or combine them there, and bring the result back to the destination's space. Packed pixels
 * come in through `CurveTransferSpan`, which remembers recent results.
 */
#include "codecs/curve/transfer.h"

#include <utility>

#include "codecs/curve/arithmetic.h"

namespace ferrolink::curve {
namespace {

// Components after a matrix, which may leave the range of a colour.
using Values = std::array<int32_t, 4>;

constexpr Wide64 kFull = kFullComponent;
constexpr Wide64 kValueLimit = 1 << 29;  // Far beyond any clamp, and safe to multiply.
constexpr int kOffsetRow = 4;

// Saturates instead of wrapping. Two values at the limit multiply to 2^58, so the products in
// `Combine` stay within 64 bits.
int32_t Limited(Wide64 value) { return static_cast<int32_t>(std::clamp(value, -kValueLimit, kValueLimit)); }

// Components are combined one by one, never packed.
uint32_t WorkingSpace(const TransferRecord& record) {
  return record.space & (kSpaceModelMask | kSpaceHasAlpha);
}

// The components that a transfer judges and combines. A colour treated as one component is its first alone,
// and the others keep the destination's values.
int CombinedCount(const TransferRecord& record) {
  return record.flags & TransferRecord::kOneComponent ? 1 : ComponentCount(record.space);
}

// Looks at the first `count` rows and columns and their offsets alone, so cells of components that
// the transfer leaves out do not call for a matrix.
bool IsIdentity(const TransferMatrix& matrix, int count) {
  for (int column = 0; column < count; ++column) {
    for (int row = 0; row < count; ++row) {
      if (matrix.at[row][column] != (row == column ? kFixedOne : 0)) return false;
    }
    if (matrix.at[kOffsetRow][column] != 0) return false;
  }
  return true;
}

// Each result is a column's sum over the four values and a constant full component, which the
// offset row scales. With 2.0 on the diagonal and 1.0 as offset, 0x4000 becomes 0x8000 plus a full
// component. Such a value stays out of range until the final clamp.
Values Through(const TransferMatrix& matrix, const Values& values) {
  const auto cells = std::bit_cast<std::array<int32_t, 20>>(matrix);
  const int32_t terms[] = {values[0], values[1], values[2], values[3], kFullComponent};
  Values result;
  for (int column = 0; column < 4; ++column) {
    result[column] = Limited(ShiftWideRounded(SumProducts(5, terms, 1, &cells[column], 4), kFixedBits));
  }
  return result;
}

// A range whose minimum is above its maximum wraps around and leaves out the gap between them.
// From 0xC000 to 0x4000 it holds 0x2000 and 0xE000, but not 0x8000.
bool Contains(ComponentRange range, int value) {
  const bool above = value >= range.minimum, below = value <= range.maximum;
  return range.minimum <= range.maximum ? above && below : above || below;
}

uint16_t Clamped(ComponentRange range, int value) {
  if (range.minimum <= range.maximum) return std::clamp<int>(value, range.minimum, range.maximum);
  // Values below zero or above full also count as inside a wrapped range, so they still need this
  // clamp.
  if (Contains(range, value)) return std::clamp(value, 0, kFullComponent);
  // In the gap, the nearer end wins, and a tie goes to the minimum. With minimum 49152 and maximum
  // 16384, 30000 becomes 16384 and 32768 becomes 49152.
  return value - range.maximum < range.minimum - value ? range.maximum : range.minimum;
}

// One side of a transfer, after its matrix.
struct Operand {
  Values values;
  Wide64 alpha;
};

// After a matrix, the fourth value is taken as alpha in any space. It is clamped because it serves
// as a weight. A colour without alpha counts as opaque.
Operand OperandOf(const ColorRecord& color, const TransferMatrix* matrix) {
  const Values own = {color.components[0], color.components[1], color.components[2], color.components[3]};
  const Values values = matrix ? Through(*matrix, own) : own;
  const bool has_alpha =
      matrix || color.space == (kSpaceRGB | kSpaceHasAlpha) || color.space == (kSpaceGray | kSpaceHasAlpha);
  return {values, has_alpha ? std::clamp<Wide64>(values[3], 0, kFull) : kFull};
}

// Colours are not premultiplied, so the weighted sums are divided by the resulting alpha. Where
// that is zero, `mean` answers its third argument, which also avoids a division by zero.
Wide64 CombineByAlpha(uint8_t mode, Wide64 s, Wide64 s_alpha, Wide64 d, Wide64 d_alpha) {
  const Wide64 both = s_alpha * d_alpha / kFull;
  const auto mean = [](Wide64 sum, Wide64 weight, Wide64 otherwise) {
    return weight ? sum / weight : otherwise;
  };
  switch (mode) {
    case kCombineOver:
      return mean(d * d_alpha + (s - d * d_alpha / kFull) * s_alpha, s_alpha + d_alpha - both, d);
    case kCombineAtop: return d + s_alpha * (s - d) / kFull;
    case kCombineEither:
      return mean(s * (s_alpha - both) + d * (d_alpha - both), s_alpha + d_alpha - 2 * both, d);
    // A mean weighted by the two alphas: 40000 at alpha 30000 with 8000 at alpha 10000 gives
    // 32000. Two clear colours are averaged evenly.
    default: return mean(s * s_alpha + d * d_alpha, s_alpha + d_alpha, (s + d) / 2);
  }
}

// Results may leave the range of a component, and the caller clamps them. Modes not listed,
// `kCombineReplace` among them, answer `unchanged`.
Wide64 Combine(const TransferComponent& rule, int component, const Operand& source,
               const Operand& destination, Wide64 unchanged) {
  const Wide64 s = source.values[component], d = destination.values[component], operand = rule.operand;
  switch (rule.mode) {
    case kCombineCopy: return s;
    case kCombineAdd: return s + d;
    case kCombineBlend: return d * (kFull - operand) / kFull + s * operand / kFull;
    // Moves the destination toward the source by at most the operand: from 100 with an operand of
    // 10, a source of 200 gives 110 and one of 105 gives 105.
    case kCombineMigrate: return std::clamp(s, d - operand, d + operand);
    case kCombineMinimum: return std::min(s, d);
    case kCombineMaximum: return std::max(s, d);
    case kCombineAnd: return s & d;
    case kCombineOr: return s | d;
    case kCombineXor: return s ^ d;
    case kCombineMultiply: return s * d / kFull;
    case kCombineScreen: return s + d - s * d / kFull;
    case kCombineExclusion: return s + d - 2 * s * d / kFull;
    case kCombineOver:
    case kCombineAtop:
    case kCombineEither:
    case kCombineFade: return CombineByAlpha(rule.mode, s, source.alpha, d, destination.alpha);
    default: return unchanged;
  }
}

// Colours count as equal when a pixel of `bits` for each component could not tell them apart.
Components Replace(const Components& source, const Components& destination, const TransferRecord& record,
                   int bits) {
  // Swaps two colours, the source and the one made of the operands, and leaves others alone. The
  // shift drops the bits a pixel lacks: with 5 bits, 0x8000 equals 0x87FF. If the destination
  // matches both, the operands win.
  Components operands = destination;
  bool is_source = true, is_operands = true;
  for (int i = 0; i < ComponentCount(record.space); ++i) {
    operands[i] = record.components[i].operand;
    is_source &= (destination[i] ^ source[i]) >> (16 - bits) == 0;
    is_operands &= (destination[i] ^ operands[i]) >> (16 - bits) == 0;
  }
  return is_source ? operands : is_operands ? source : destination;
}

// A colour is inside only if all its combined components are. The flags turn round the answer for
// the whole colour, so one component outside is enough for "outside". The test sees the colours
// before any matrix.
bool RangesAdmit(const Components& source, const Components& destination, const TransferRecord& record) {
  bool source_inside = true, destination_inside = true;
  for (int i = 0; i < CombinedCount(record); ++i) {
    source_inside &= Contains(record.components[i].source, source[i]);
    destination_inside &= Contains(record.components[i].destination, destination[i]);
  }
  return source_inside == !(record.flags & TransferRecord::kOutsideSource) &&
         destination_inside == !(record.flags & TransferRecord::kOutsideDestination);
}

Components CombineComponents(const ColorRecord& source, const ColorRecord& destination,
                             const TransferRecord& record) {
  const auto has = [&](TransferRecord::Classification bit) { return (record.classification & bit) != 0; };
  // When all components are plain copies, nothing reads the destination's operand, so its matrix
  // can be left out.
  const bool maps_destination = has(TransferRecord::kUsesDestinationMatrix) && !has(TransferRecord::kAllCopy);
  const Operand s =
      OperandOf(source, has(TransferRecord::kUsesSourceMatrix) ? &record.source_matrix : nullptr);
  const Operand d = OperandOf(destination, maps_destination ? &record.destination_matrix : nullptr);

  const int count = CombinedCount(record);
  Components result = destination.components;
  // These start from the destination before its matrix, so components that are not combined enter
  // the result matrix as they were.
  Values values = {result[0], result[1], result[2], result[3]};
  for (int i = 0; i < count; ++i) {
    const TransferComponent& rule = record.components[i];
    const bool exchanged = rule.flags & TransferComponent::kExchangesRoles;
    values[i] = Limited(Combine(rule, i, exchanged ? d : s, exchanged ? s : d, values[i]));
  }
  if (has(TransferRecord::kUsesResultMatrix)) values = Through(record.result_matrix, values);

  // Only combined components are written back; the others keep the destination's values even after
  // a result matrix. Wrapping comes before the clamp and keeps the low bits, so full plus 2 gives
  // 1.
  for (int i = 0; i < count; ++i) {
    const TransferComponent& rule = record.components[i];
    result[i] =
        Clamped(rule.clamp, rule.flags & TransferComponent::kWraps ? values[i] & kFullComponent : values[i]);
  }
  // Comes after the clamp, so that no clamp range can bring index 0 back.
  if ((record.space & kSpaceModelMask) == kSpaceIndexed) result[0] = std::max<uint16_t>(result[0], 1);
  return result;
}

// Works on copies, so a failed conversion or a refused range leaves the destination untouched.
void TransferByComponents(ColorRecord source, ColorRecord& destination, const TransferRecord& record) {
  ColorRecord result = destination;
  if (!ConvertColorSpace(source, WorkingSpace(record), record.color_set) ||
      !ConvertColorSpace(result, WorkingSpace(record), record.color_set)) {
    return;
  }
  if (record.components[0].mode == kCombineReplace) {
    // A packed destination is compared at its own precision, as its low bits were lost when it was
    // stored.
    const int bits = PackedBits(destination.space) ? PackedBits(destination.space) : 16;
    const Components replaced = Replace(source.components, result.components, record, bits);
    // An unchanged colour returns here and is spared the conversion back.
    if (std::exchange(result.components, replaced) == replaced) return;
  } else {
    if (!RangesAdmit(source.components, result.components, record)) return;
    result.components = CombineComponents(source, result, record);
  }
  if (ConvertColorSpace(result, destination.space, destination.set)) destination = result;
}

}  // namespace

// The reader is a copy, so the caller's position does not move. `color_set` is not filled from the
// data.
TransferRecord ReadTransferRecord(ByteReader in) {
  TransferRecord record;
  record.space = in.Big32();
  in.Skip(sizeof(uint32_t));
  record.always = in.Big32();
  for (TransferMatrix* matrix : {&record.source_matrix, &record.destination_matrix, &record.result_matrix}) {
    for (auto& row : matrix->at) {
      for (Fixed16& cell : row) cell = static_cast<Fixed16>(in.Big32());
    }
  }
  record.flags = in.Little32();
  const auto range = [&] { return ComponentRange{in.Big16(), in.Big16()}; };
  for (TransferComponent& rule : record.components) {
    // Braces evaluate their initializers from left to right, so the order here is the order of the
    // bytes. A call with parentheses would not promise that.
    rule = {in.Byte(), in.Byte(), range(), range(), range(), in.Big16()};
  }
  return record;
}

// Must run again after a change to the record's matrices, rules, space or flags, since what it
// stores is derived from them.
void CurvePrepareTransfer(TransferRecord& record) {
  const int count = CombinedCount(record);
  int found = 0;
  if (!IsIdentity(record.source_matrix, count)) found |= TransferRecord::kUsesSourceMatrix;
  if (!IsIdentity(record.destination_matrix, count)) found |= TransferRecord::kUsesDestinationMatrix;
  if (!IsIdentity(record.result_matrix, count)) found |= TransferRecord::kUsesResultMatrix;

  const uint8_t mode = record.components[0].mode;
  // The matrices must be judged first, because `found` still being 0 here means that none is used.
  bool all_copy = true, plain = found == 0 && (mode == kCombineCopy || mode == kCombineXor);
  for (int i = 0; i < count; ++i) {
    const TransferComponent& rule = record.components[i];
    const bool admits_all = rule.source == ComponentRange{} && rule.destination == ComponentRange{};
    all_copy &= admits_all && rule.mode == kCombineCopy && !(rule.flags & TransferComponent::kExchangesRoles);
    plain &= admits_all && rule.mode == mode && rule.flags == 0 && rule.clamp == ComponentRange{};
  }
  if (all_copy) found |= TransferRecord::kAllCopy;
  if (!plain) found |= TransferRecord::kGeneral;
  // Only a plain copy in `kSpaceRGB` without `always` is left inactive.
  if (!plain || mode == kCombineXor || record.space != kSpaceRGB || record.always)
    found |= TransferRecord::kActive;
  record.classification = static_cast<uint16_t>(found);
  record.method = !plain                ? TransferRecord::kByComponents
                  : mode == kCombineXor ? TransferRecord::kByXor
                                        : TransferRecord::kByCopy;
}

// Copy and exclusive-or convert nothing, so both colours must already be in the same space. The
// exclusive-or touches just the 32 bits of the first two components.
void CurveTransferPixel(const ColorRecord& source, ColorRecord& destination, const TransferRecord& record) {
  if (record.method == TransferRecord::kByCopy) {
    destination = source;
  } else if (record.method == TransferRecord::kByXor) {
    for (int i = 0; i < 2; ++i) destination.components[i] ^= source.components[i];  // The packed pixel.
  } else {
    TransferByComponents(source, destination, record);
  }
}

// The key is the two pixels alone, so a cache serves one record and one space; setting `stored` to
// 0 empties it. The search runs from the newest entry back.
uint32_t CurveTransferSpan(TransferCache& cache, uint32_t space, uint32_t destination, uint32_t source) {
  const uint64_t pair = uint64_t{destination} << 32 | source;
  for (uint64_t age = 1; age <= std::min<uint64_t>(cache.stored, TransferCache::kEntries); ++age) {
    const size_t entry = (cache.stored - age) % TransferCache::kEntries;
    if (cache.pairs[entry] == pair) return cache.results[entry];
  }
  ColorRecord result = {space, nullptr, std::bit_cast<Components>(uint64_t{destination})};
  CurveTransferPixel({space, nullptr, std::bit_cast<Components>(uint64_t{source})}, result, *cache.record);
  // `stored` counts all results ever kept, and its remainder picks the slot, so a full cache loses
  // its oldest entry.
  const size_t entry = cache.stored++ % TransferCache::kEntries;
  cache.pairs[entry] = pair;
  return cache.results[entry] = static_cast<uint32_t>(std::bit_cast<uint64_t>(result.components));
}

}  // namespace ferrolink::curve
