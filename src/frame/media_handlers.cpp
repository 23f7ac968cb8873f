#include "frame/media_handlers.h"

#include <algorithm>

#include "frame/component_calls.h"

namespace ferrolink {
namespace {

constexpr int16_t kNumberItem = 1;
constexpr int16_t kNameItem = 2;

// Four bytes of a sample can ask for any amount of memory.
constexpr uint32_t kMaxUnpackedBytes = 1 << 28;

// The size that a description gives itself, as far as its block bears it out.
size_t DescriptionBytes(Handle description) {
  const size_t block_bytes = description ? MovableBlockSize(description) : 0;
  if (block_bytes < sizeof(uint32_t)) return 0;
  return std::min<size_t>(block_bytes, LoadNative<uint32_t>(*description));
}

}  // namespace

ResultCode ReportMediaName(ComponentInstance self, int16_t list_id, uint8_t* name, int32_t* number) {
  if (!name) return ErrBadParameter;
  if (number) {
    if (const ResultCode error = LoadComponentIndexedString(self, name, list_id, kNumberItem)) return error;
    TextToNumber(name, number);
  }
  return LoadComponentIndexedString(self, name, list_id, kNameItem);
}

void FlipDescriptionFields(Handle description, size_t count) {
  constexpr size_t kFirst = offsetof(AtomSampleDescRecord, version);
  const size_t end = std::min(DescriptionBytes(description), kFirst + count * sizeof(uint32_t));
  for (size_t at = kFirst; at + sizeof(uint32_t) <= end; at += sizeof(uint32_t)) {
    StoreNative(*description + at, LoadBig32(*description + at));
  }
}

FourCharTag SampleCompression(Handle description) {
  if (DescriptionBytes(description) < sizeof(AtomSampleDescRecord)) return 0;
  return LoadNative<AtomSampleDescRecord>(*description).compression;
}

ResultCode UnpackAtomSample(ComponentInstance decompressor, ByteSpan sample, uint8_t*& container) {
  container = nullptr;
  ByteReader in(sample);
  const uint32_t size = in.Big32();
  if (size == 0 || size > kMaxUnpackedBytes) return ErrBadCompressedData;
  auto* block = static_cast<uint8_t*>(NewFixedBlock(size));
  if (!block) return LastMemoryError();

  ResultCode error =
      DecompressOrParseCall(decompressor, in.Position(), static_cast<uint32_t>(in.Remaining()), block, size);
  if (!error && !HoldsAtomContainer(block, size)) error = ErrMalformedAtom;
  if (error) {
    FreeFixedBlock(block);
  } else {
    container = block;
  }
  return error;
}

}  // namespace ferrolink
