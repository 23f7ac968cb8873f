// The sound description that names the Layer III decompressor and carries the stream's wave format.
#include "frame/guards.h"
#include "sound/mp3/importer.h"

namespace ferrolink::mp3 {
namespace {

constexpr size_t kWaveExtensionBytes = kWaveAtomHeaderBytes + kMp3WaveAtomsBytes;
constexpr size_t kDescriptionBytes = sizeof(SoundDescRecord) + kWaveExtensionBytes;
// This total is also stored in the record's size field, so a change in the record or the atoms
// that alters it stops the build here.
static_assert(kDescriptionBytes == 128);

}  // namespace

// The description is put together in a local array and copied to a movable block at the end. The
// handle is set only on success, and the caller must then free it.
ResultCode MakeImportDescription(const Mp3WaveFormat& format, SoundDescHandle& description) {
  const StreamParameters stream = ParametersOf(format);
  // One type serves as the record's format, selects the packet figures and goes into the wave
  // atoms. They must agree, since the decompressor looks for the format under its own subtype.
  const FourCharTag type =
      stream.flags & Mp3WaveFormat::kVariableBitRate ? kSoundLayer3Variable : kSoundLayer3;
  const auto packets = DescribePackets(type, stream);
  if (!packets) return ErrCannotImport;

  // The rate is stored as 16.16 fixed point: 44100 becomes 0xAC440000.
  const SoundDescRecord fields = {.size = kDescriptionBytes,
                                  .format = type,
                                  .data_reference_index = 1,
                                  .version = 1,
                                  .channels = static_cast<int16_t>(stream.channels),
                                  .bits_per_sample = 16,
                                  .compression = packets->compression,
                                  .sample_rate = stream.sample_rate << 16,
                                  .samples_per_packet = packets->samples_per_packet,
                                  .bytes_per_packet = packets->bytes_per_packet,
                                  .bytes_per_frame = packets->bytes_per_frame,
                                  .bytes_per_sample = packets->bytes_per_sample};
  uint8_t bytes[kDescriptionBytes] = {};
  StoreNative(bytes, fields);
  uint8_t* extension = bytes + sizeof fields;
  // The atom's length counts its own header, and both header words are big-endian, whereas the
  // record before them is in native order.
  StoreBig32(extension, kWaveExtensionBytes);
  StoreBig32(extension + sizeof(uint32_t), kWaveAtomsSelector);
  WriteMp3WaveAtoms(extension + kWaveAtomHeaderBytes, type, format);

  Handle block = nullptr;
  if (const ResultCode error = NewMovableBlockFromBytes(bytes, &block, sizeof bytes)) return error;
  description = HandleOf<SoundDescRecord>(block);
  return ResultOK;
}

}  // namespace ferrolink::mp3
