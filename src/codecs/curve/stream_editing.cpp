// Makes streams, and finds atoms in them.
#include "codecs/curve/path_calls.h"
#include "frame/byte_reader.h"
#include "frame/guards.h"

namespace ferrolink::curve {
namespace {

// The data come through a master pointer, because growing the stream may move them.
ResultCode Append(Handle stream, FourCharTag type, const uint8_t* const* data, size_t size) {
  if (!stream || (size > 0 && !*data)) return ErrBadParameter;
  const size_t offset = MovableBlockSize(stream);
  // The sum is made in 64 bits, so a huge `size` cannot wrap around and pass the test.
  if (uint64_t{offset} + kVectorAtomHeaderBytes + size > INT32_MAX) return ErrOutOfMemory;
  if (const ResultCode error = ResizeBlock(stream, offset + kVectorAtomHeaderBytes + size)) return error;
  uint8_t* const atom = *stream + offset;
  StoreBig32(atom, static_cast<uint32_t>(kVectorAtomHeaderBytes + size));
  StoreBig32(atom + sizeof(uint32_t), type);
  if (size > 0) std::memcpy(atom + kVectorAtomHeaderBytes, *data, size);
  return ResultOK;
}

}  // namespace

ResultCode CurveMakeStream(void*, Handle* stream) {
  if (!stream) return ErrBadParameter;
  *stream = NewMovableBlock(0);
  return LastMemoryError();
}

// Nothing updates this local master pointer when blocks move, so `data` must not lie in a block
// that growing the stream may move.
ResultCode CurveAppendAtom(void*, FourCharTag type, uint32_t size, const void* data, Handle stream) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  return Append(stream, type, &bytes, size);
}

ResultCode CurveAppendPathAtom(void*, Handle path, Handle stream) {
  return path ? Append(stream, kPathAtom, path, MovableBlockSize(path)) : ErrBadParameter;
}

// `Append` writes an ordinary header, and its size is then set to 0, at which readers stop. The
// header is found anew from the block's end, because the stream has grown.
ResultCode CurveAppendEndAtom(void*, Handle stream) {
  if (const ResultCode error = Append(stream, kEndAtom, nullptr, 0)) return error;
  StoreBig32(*stream + MovableBlockSize(stream) - kVectorAtomHeaderBytes, 0);
  return ResultOK;
}

// The size answered leaves out the header: an atom of 12 bytes gives 4, and an end atom, stored as
// 0, gives -8. The pointer leads into the stream's block and holds only until that block moves.
ResultCode CurveFindAtom(void*, Handle stream, FourCharTag type, int32_t* size, uint8_t** data) {
  if (!stream || (!size && !data)) return ErrBadParameter;
  const auto answer = [&](uint32_t atom_size, uint8_t* atom_data) {
    if (size) *size = static_cast<int32_t>(atom_size) - int32_t{kVectorAtomHeaderBytes};
    if (data) *data = atom_data;
    return ResultOK;
  };
  if (type == 0) return answer(0, nullptr);

  for (ByteReader in({*stream, MovableBlockSize(stream)}); in.Has(kVectorAtomHeaderBytes);) {
    const uint32_t atom_size = in.Big32();
    const FourCharTag atom_type = in.Big32();
    uint8_t* const atom_data = *stream + (in.Position() - *stream);
    if (atom_size == 0) return atom_type == type ? answer(0, atom_data) : ErrAtomNotFound;
    // The skip comes before the match, so that an atom is answered only when the block holds all
    // of its data.
    if (atom_size < kVectorAtomHeaderBytes || !in.Skip(atom_size - kVectorAtomHeaderBytes)) break;
    if (atom_type == type) return answer(atom_size, atom_data);
  }
  return ErrAtomNotFound;
}

}  // namespace ferrolink::curve
