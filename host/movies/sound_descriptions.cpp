// The extensions of a sound description: big-endian atoms that follow the fields of its version.
#include <algorithm>

#include "host/movies/records.h"

namespace ferrolink::host {

ResultCode AttachSoundDescriptionExtension(SoundDescHandle description, Handle extension, FourCharTag type) {
  const size_t old_size = BytesOf(description).size();
  if (!Given(old_size >= SoundDescRecord::kVersion0Bytes, extension)) return ErrBadParameter;
  const std::span<const uint8_t> data = BytesOf(extension);
  std::vector<uint8_t> atom(kWaveAtomHeaderBytes + data.size());
  StoreBig32(atom.data(), static_cast<uint32_t>(atom.size()));
  StoreBig32(atom.data() + sizeof(uint32_t), type);
  std::ranges::copy(data, atom.begin() + kWaveAtomHeaderBytes);
  if (const ResultCode error = AppendBytesToMovableBlock(atom.data(), description, atom.size())) {
    return ReportMovieStatus(error);
  }
  (*description)->size = static_cast<int32_t>(old_size + atom.size());
  return ResultOK;
}

std::span<const uint8_t> SoundDescriptionExtension(std::span<const uint8_t> description, FourCharTag type) {
  if (description.size() < SoundDescRecord::kVersion0Bytes) return {};
  const bool is_version_0 = LoadLittle16(&description[offsetof(SoundDescRecord, version)]) == 0;
  const size_t fields = is_version_0 ? SoundDescRecord::kVersion0Bytes : sizeof(SoundDescRecord);
  std::span<const uint8_t> atoms = description.subspan(std::min(fields, description.size()));
  while (atoms.size() >= kWaveAtomHeaderBytes) {
    const uint32_t size = LoadBig32(atoms.data());
    if (size < kWaveAtomHeaderBytes || size > atoms.size()) break;
    if (LoadBig32(&atoms[sizeof size]) == type) return atoms.first(size).subspan(kWaveAtomHeaderBytes);
    atoms = atoms.subspan(size);
  }
  return {};
}

}  // namespace ferrolink::host
