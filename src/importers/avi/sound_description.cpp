#include "importers/avi/sound_description.h"

#include <algorithm>

#include "frame/guards.h"
#include "frame/instance.h"
#include "frame/wave_atoms.h"
#include "importers/avi/dv.h"
#include "importers/avi/layer3_sound.h"
#include "importers/avi/reader.h"

namespace ferrolink::avi {
namespace {

constexpr FourCharTag kDVSound = "dvca"_tag;
constexpr size_t kShortWaveFormatBytes = 16;  // A wave format without its extra size, as PCM often has.
constexpr int16_t kDVChannels = 2;
constexpr int16_t kDVBits = 16;  // And what every decompressor delivers.
constexpr uint32_t kBytesPerDecodedSample = 2;
constexpr int16_t kVersionWithPackets = 1;
constexpr size_t kAtomListOverhead = 3 * kWaveAtomHeaderBytes + sizeof(FourCharTag);

struct WaveFacts {
  uint16_t tag = 0;
  int16_t channels = 0;
  uint32_t rate = 0;
  uint32_t average_bytes = 0;
  int16_t bits = 0;
};

WaveFacts ReadWaveFormat(ByteSpan format) {
  ByteReader in(format);
  WaveFacts facts;
  facts.tag = in.Little16();
  facts.channels = static_cast<int16_t>(in.Little16());
  facts.rate = in.Little32();
  facts.average_bytes = in.Little32();
  in.Skip(sizeof(uint16_t));  // Block alignment.
  facts.bits = static_cast<int16_t>(in.Little16());
  return facts;
}

// The sound of the first DV frame after the read position, which is left where it was.
ResultCode ReadDVSound(EatAVIGlobals& globals, WaveFacts& facts, bool& is_625_line) {
  const Wide64 saved = AVIGetPosition(globals);
  const AtScopeEnd restore([&] { AVISetPosition(globals, saved); });
  const auto window_bytes = static_cast<uint32_t>(
      std::clamp<Wide64>(globals.file_size - AVIGetPosition(globals), 0, kDVWindowBytes));
  TemporaryBlock<uint8_t> window(kDVWindowBytes);
  if (!window) return LastMemoryError();
  if (const ResultCode error = AVIReadAt(globals, window_bytes, window.Get())) return error;
  const std::optional<DVFrameStart> start = AVIFindDVHeader({window.Get(), window_bytes});
  if (!start) return ErrEndOfFile;

  AVISetPosition(globals, saved + start->offset);
  const auto frame_bytes = static_cast<uint32_t>(
      std::clamp<Wide64>(globals.file_size - AVIGetPosition(globals), 0, kDVWindowBytes));
  if (const ResultCode error = AVIReadAt(globals, frame_bytes, window.Get())) return error;
  const std::optional<DVSound> sound = AVIReadDVAudioPack({window.Get(), frame_bytes});
  facts = {};
  if (!sound) return ResultOK;
  facts = {.tag = kWaveTagPCM,
           .channels = kDVChannels,
           .rate = sound->rate,
           .average_bytes = sound->rate * 4,
           .bits = kDVBits};
  is_625_line = sound->is_625_line;
  globals.dv_samples_per_frame = sound->samples_per_frame;
  return ResultOK;
}

// {12, `frma`, format}, {8 + n, format, the whole `strf`}, {8, 0}.
ResultCode MakeWaveAtoms(FourCharTag format, ByteSpan chunk, OwnedBlock<>& atoms) {
  const size_t size = kAtomListOverhead + chunk.size();
  if (size > kMaxWaveAtomListBytes) return ErrBadParameter;
  *atoms.Out() = NewClearedMovableBlock(size);
  if (!atoms) return LastMemoryError();
  uint8_t* to = BeginWaveAtoms(*atoms.Get(), format);
  StoreBig32(to, static_cast<uint32_t>(kWaveAtomHeaderBytes + chunk.size()));
  StoreBig32(to + sizeof(uint32_t), format);
  std::memcpy(to + kWaveAtomHeaderBytes, chunk.data(), chunk.size());
  EndWaveAtoms(to + kWaveAtomHeaderBytes + chunk.size());
  return ResultOK;
}

// The packet size that the decompressor of the format states once it has the stream's atoms. A lack of
// memory is answered as such, since the walker passes over the lack of a decompressor.
ResultCode AskDecompressor(FourCharTag format, Handle atoms, uint32_t& samples_per_packet,
                           uint32_t& frame_bytes) {
  ComponentInstance decompressor = nullptr;
  if (const ResultCode error = OpenFirstComponentChecked(kSoundDecompressorType, format, &decompressor)) {
    return error == ErrOutOfMemory ? error : ErrNoSoundDecompressor;
  }
  const AtScopeEnd release([&] { ReleaseInstance(decompressor); });
  const BlockLock lock(atoms);
  SoundPacketInfo info = {.size = sizeof(SoundPacketInfo)};
  ResultCode error = SourceWriteStreamInfoCall(decompressor, nullptr, kWaveAtomsSelector, *atoms);
  if (!error) error = GetInfoOrPointCountCall(decompressor, nullptr, kPacketInfoSelector, &info);
  if (error == ErrOutOfMemory) return error;
  if (!error) {
    samples_per_packet = info.samples_per_packet;
    frame_bytes = info.bytes_per_frame;
  }
  // A packet without samples or bytes could not be cut into samples.
  return samples_per_packet && frame_bytes ? ResultOK : ErrNoSoundDecompressor;
}

// Version 1: `samples` samples a packet, `frame_bytes` bytes a frame of packets, decoded to 16 bits.
void SetPackets(SoundDescRecord& record, uint32_t samples, uint32_t frame_bytes) {
  record.version = kVersionWithPackets;
  record.samples_per_packet = samples;
  record.bytes_per_frame = frame_bytes;
  record.bytes_per_packet = frame_bytes / static_cast<uint32_t>(record.channels);
  record.bytes_per_sample = kBytesPerDecodedSample;
}

// The sound of interleaved DV: two channels of 16 bits, each packet the sound of one DV frame. A rate that
// DV does not have leaves the samples of a packet as they were.
void AVIMakeDVSoundDescription(SoundDescRecord& record, FourCharTag format, UFixed16 rate, bool is_625_line) {
  record.size = sizeof(SoundDescRecord);
  record.format = format;
  record.channels = kDVChannels;
  record.bits_per_sample = kDVBits;
  record.sample_rate = rate;
  const auto samples = static_cast<uint32_t>(DVSamplesPerFrame(rate >> 16, is_625_line));
  SetPackets(record, samples ? samples : record.samples_per_packet,
             is_625_line ? kDV625LineFrameBytes : kDV525LineFrameBytes);
}

// A description of the fields, with the atoms, when there are any, as its `wave` extension.
ResultCode NewDescription(const SoundDescRecord& record, Handle atoms, SoundDescHandle& description) {
  Handle block = nullptr;
  if (const ResultCode error = NewMovableBlockFromBytes(&record, &block, static_cast<size_t>(record.size))) {
    return error;
  }
  description = HandleOf<SoundDescRecord>(block);
  if (record.version != kVersionWithPackets || !atoms) return ResultOK;
  return AttachSoundDescriptionExtension(description, atoms, kWaveAtomsSelector);
}

// The wave format of a Layer III stream with the variable bit rate flag, which makes the decompressor take
// variable packets; a plain wave format gains the Layer III fields, 0 but for the id.
ResultCode MakeVariableWaveFormat(ByteSpan format, OwnedBlock<>& wave) {
  constexpr uint16_t kLayer3Extra = sizeof(Mp3WaveFormat) - sizeof(WaveFormatRecord);
  const size_t size = std::max(format.size(), sizeof(Mp3WaveFormat));
  *wave.Out() = NewClearedMovableBlock(size);
  if (!wave) return LastMemoryError();
  uint8_t* bytes = *wave.Get();
  std::memcpy(bytes, format.data(), format.size());
  if (format.size() < sizeof(Mp3WaveFormat)) {
    StoreLittle16(bytes + offsetof(WaveFormatRecord, extra_bytes), kLayer3Extra);
    StoreLittle16(bytes + offsetof(Mp3WaveFormat, id), Mp3WaveFormat::kMpegId);
  }
  uint8_t* flags = bytes + offsetof(Mp3WaveFormat, flags);
  StoreLittle32(flags, LoadLittle32(flags) | Mp3WaveFormat::kVariableBitRate);
  return ResultOK;
}

// The description of a Layer III stream cut at its frames, each chunk a variable packet. A stream whose
// fixed packets the decompressor does not describe is cut so at once.
ResultCode DescribeFrames(EatAVIGlobals& globals, ByteSpan format, SoundDescRecord record,
                          ResultCode& result) {
  OwnedBlock<> wave;
  if (const ResultCode error = MakeVariableWaveFormat(format, wave)) return error;
  OwnedBlock<> atoms;
  ResultCode made = ResultOK;
  {
    const BlockLock lock(wave.Get());
    made = MakeWaveAtoms(kSoundLayer3Variable, {*wave.Get(), MovableBlockSize(wave.Get())}, atoms);
  }
  uint32_t samples_per_packet = 0;
  uint32_t frame_bytes = 0;
  if (!made) made = AskDecompressor(kSoundLayer3Variable, atoms.Get(), samples_per_packet, frame_bytes);
  if (made == ErrOutOfMemory) return made;
  if (made) return ResultOK;  // The stream keeps its fixed packets, if it has them.
  record = {.size = sizeof(SoundDescRecord),
            .format = kSoundLayer3Variable,
            .channels = record.channels,
            .bits_per_sample = record.bits_per_sample,
            .compression = kVariablePackets,
            .sample_rate = record.sample_rate};
  SetPackets(record, samples_per_packet, frame_bytes);
  Layer3Sound& sound = globals.layer3;
  if (const ResultCode error = NewDescription(record, atoms.Get(), sound.frame_description)) return error;
  sound.cut = Layer3Sound::kUndecided;
  if (!result) return ResultOK;
  result = ResultOK;
  return AVICutLayer3SoundAtFrames(globals);
}

}  // namespace

ResultCode AVIDescribeSound(EatAVIGlobals& globals, Media media, ByteSpan format, const DVInformation* dv) {
  FreeBlock(globals.sound_description);
  AVIForgetLayer3Sound(globals);
  WaveFacts facts;
  bool is_625_line = false;
  if (dv) {
    if (const ResultCode error = ReadDVSound(globals, facts, is_625_line)) return error;
  } else {
    if (format.size() < kShortWaveFormatBytes) return ErrBadParameter;
    facts = ReadWaveFormat(format);
  }
  if (facts.channels == 0) facts.channels = 1;
  // No time scale for the media, or no way to cut the sound into samples.
  if (facts.rate == 0 || facts.rate > INT32_MAX || facts.channels < 0) return ErrBadParameter;
  if (facts.bits == 0) {
    facts.bits =
        static_cast<int16_t>(static_cast<int16_t>(facts.average_bytes / facts.rate * 8) / facts.channels);
  }

  // The fields are filled in before the block is made, since every host call may move it.
  SoundDescRecord record = {.size = sizeof(SoundDescRecord),
                            .channels = facts.channels,
                            .bits_per_sample = facts.bits,
                            .sample_rate = facts.rate << 16};
  OwnedBlock<> atoms;
  ResultCode result = ResultOK;
  if (facts.tag == kWaveTagPCM && dv) {
    AVIMakeDVSoundDescription(record, kDVSound, record.sample_rate, is_625_line);
  } else if (facts.tag == kWaveTagPCM) {
    record.format = facts.bits == 8 ? kSoundUnsigned8 : kSoundLittle16;
  } else if (facts.tag == kWaveTagALaw || facts.tag == kWaveTagMuLaw) {
    record.format = facts.tag == kWaveTagALaw ? kSoundALaw : kSoundMuLaw;
    record.bits_per_sample = kDVBits;
    SetPackets(record, 1, static_cast<uint32_t>(facts.channels));
  } else {
    record.format = SoundFormatOfWaveTag(facts.tag);
    record.bits_per_sample = kDVBits;
    if (!format.empty()) result = MakeWaveAtoms(record.format, format, atoms);
    uint32_t samples_per_packet = 0;
    uint32_t frame_bytes = 0;
    if (!result) {
      result = atoms ? AskDecompressor(record.format, atoms.Get(), samples_per_packet, frame_bytes)
                     : ErrNoSoundDecompressor;
    }
    if (!result) SetPackets(record, samples_per_packet, frame_bytes);
  }
  if (record.version != kVersionWithPackets) record.size = SoundDescRecord::kVersion0Bytes;
  if (const ResultCode error = NewDescription(record, atoms.Get(), globals.sound_description)) return error;
  if (facts.tag == kWaveTagLayer3 && !format.empty()) {
    if (const ResultCode error = DescribeFrames(globals, format, record, result)) return error;
  }
  // Without a decompressor that states the packets, the media keeps the stream header's rate.
  if (result) return result;
  ChangeMediaTimeScale(media, static_cast<int32_t>(facts.rate));
  return ResultOK;
}

}  // namespace ferrolink::avi
