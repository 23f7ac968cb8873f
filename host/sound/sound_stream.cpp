/*
 * Turns stored sound into sample frames a piece at a time. A supply callback refills a buffer,
 * from which TakePackets hands out whole packets. Read returns these as they are or, for
 * compressed formats, pulls from a decompressor, which fetches its input through FillRecord. The
 * decompressor's feed holds the stream's address, so the stream must stay where it is while open.
 */
#include "host/sound/sound_stream.h"

#include <algorithm>

#include "host/movies/movies.h"
#include "host/registry/registry.h"
#include "host/sound/source.h"

namespace ferrolink::host {
namespace {

using namespace SoundComponentCalls;

constexpr int32_t kDecodedSampleBytes = 2;
constexpr int32_t kMaxSampleBytes = 4;
constexpr uint32_t kMediaPieceBytes = 0x10000;

// 0 for a format that needs a decompressor.
int32_t StoredSampleBytes(const SoundDescRecord& fields) {
  switch (fields.format) {
    // Widths round up to whole bytes: 12 bits take 2, and a width of 0 still counts as 1.
    case kSoundLittle16: return std::max(DivideRoundingUp<int32_t>(fields.bits_per_sample, 8), 1);
    case kSoundUnsigned8:
    case kSoundALaw:
    case kSoundMuLaw: return 1;
    default: return 0;
  }
}

// Reads a media's runs in order, the long ones in pieces, each as much as the stream takes of it. No
// variable packet is long enough to be cut.
class MediaSupply {
 public:
  MediaSupply(Media media, const SoundStream& stream) : media_(media), stream_(stream) {}

  ResultCode operator()(std::vector<uint8_t>& piece) {
    const auto& runs = MediaSamples(media_).Runs();
    // Runs from which the stream takes nothing are skipped here, because an empty piece would be
    // read as the end of the sound.
    while (rest_bytes_ == 0) {
      if (next_run_ == runs.size()) return ResultOK;
      const SampleRun& run = runs[next_run_++];
      // The stream was opened with a single description, so a run that uses another cannot be
      // decoded with it.
      if (run.description != runs.front().description) return ErrWrongFormat;
      rest_offset_ = run.offset;
      rest_bytes_ = stream_.BytesOfRun(run.count, run.bytes);
    }
    // A run of 150000 bytes comes in pieces of 65536, 65536 and 18928. The minimum is taken in 64
    // bits, so the narrowing loses nothing.
    const SampleRun part = {
        .offset = rest_offset_,
        .bytes = static_cast<uint32_t>(std::min<uint64_t>(rest_bytes_, kMediaPieceBytes))};
    rest_offset_ += part.bytes;
    rest_bytes_ -= part.bytes;
    return ReadSampleData(media_, part, piece);
  }

 private:
  Media media_;
  // Held by reference because the packet sizes are not known until the stream has opened; they are
  // asked for as each run begins.
  const SoundStream& stream_;
  size_t next_run_ = 0;
  uint64_t rest_offset_ = 0;  // Of the run being read.
  uint64_t rest_bytes_ = 0;
};

}  // namespace

ResultCode SoundStream::Open(std::span<const uint8_t> description, SoundSupply supply, uint32_t time_scale) {
  // A supply that is set marks the stream as open.
  if (supply_ || description.size() < SoundDescRecord::kVersion0Bytes) return ErrBadParameter;
  SoundDescRecord fields = {};
  // Copied out, since the bytes need not be aligned for the record.
  std::memcpy(&fields, description.data(), SoundDescRecord::kVersion0Bytes);
  const int32_t stored_bytes = StoredSampleBytes(fields);
  format_ = {.encoding = stored_bytes ? fields.format : kSoundLittle16,
             .channels = fields.channels,
             .bytes_per_sample = stored_bytes ? stored_bytes : kDecodedSampleBytes,
             .rate = SampleRate(fields.sample_rate, time_scale)};
  if (format_.channels < 1 || format_.rate == 0 || stored_bytes > kMaxSampleBytes) return ErrWrongFormat;

  // Without a decompressor a packet is one sample frame, 4 bytes for 16-bit stereo, and
  // packet_samples_ stays 0.
  packet_bytes_ = format_.FrameBytes();
  if (!stored_bytes) {
    const auto wave_atoms = SoundDescriptionExtension(description, kWaveAtomsSelector);
    if (const ResultCode error = OpenDecompressor(fields, wave_atoms)) return error;
  }
  // Set only after everything else has succeeded, so after a failed open Read still answers
  // ErrNoSource.
  supply_ = std::move(supply);
  return ResultOK;
}

ResultCode SoundStream::Open(Media media) {
  const SampleTable& samples = MediaSamples(media);
  if (!samples.IsSound()) return ErrWrongFormat;
  return Open(samples.Description(1), MediaSupply(media, *this), MediaTimeScale(media));
}

uint64_t SoundStream::BytesOfRun(int32_t count, uint32_t bytes) const {
  if (packet_samples_ == 0) return bytes;
  // With packets of 1024 samples and 500 bytes, a run of 2500 samples gives 2 packets, 1000 bytes.
  // A negative count gives none.
  return static_cast<uint64_t>(std::max(count, 0) / packet_samples_) * packet_bytes_;
}

ResultCode SoundStream::OpenDecompressor(const SoundDescRecord& fields, std::span<const uint8_t> wave_atoms) {
  const Component component = FindFirstComponent(kSoundDecompressorType, fields.format);
  if (fields.format == 0 || component == Component::kNone) return ErrNoSoundDecompressor;
  // The decompressor gets the list below as a bare pointer without a length, so its structure has
  // to be checked first.
  if (!HoldsWaveAtomList(wave_atoms.data(), wave_atoms.size())) return ErrMalformedAtom;
  // Owned locally until all steps have succeeded, so each early return closes the instance.
  UniqueInstance opened;
  if (const ResultCode error = OpenComponentChecked(component, Out(opened))) return error;
  const ComponentInstance codec = opened.get();
  if (const ResultCode error = AttachSoundSource(codec)) return error;

  // The atoms are only read.
  void* list = const_cast<uint8_t*>(wave_atoms.data());
  if (const ResultCode error = Call(codec, kWriteStreamInfo, nullptr, kWaveAtomsSelector, list)) return error;
  SoundFeed feed = {.format = {.format = fields.format,
                               .channels = fields.channels,
                               .bits_per_sample = fields.bits_per_sample,
                               .sample_rate = fields.sample_rate},
                    .fill = [this](SoundDataRecord& record) { return FillRecord(record); }};
  if (const ResultCode error = Call(codec, kFeedSourceBuffer, nullptr, &feed, 0)) return error;

  // Records are cut as the decompressor will read them, whatever the description claims.
  SoundPacketInfo packets = {.size = sizeof packets};
  if (const ResultCode error = Call(codec, kReadStreamInfo, nullptr, kPacketInfoSelector, &packets))
    return error;
  const bool variable = packets.compression == kVariablePackets;
  // Zero bytes would make TakePackets divide by zero, and zero samples would pass for variable
  // packets.
  if (!variable && (packets.bytes_per_frame == 0 || packets.samples_per_packet == 0)) return ErrWrongFormat;
  // Variable packets are handled in units of one byte, so whatever is waiting goes out together
  // and pieces that came whole stay whole.
  packet_bytes_ = variable ? 1 : packets.bytes_per_frame;
  packet_samples_ = variable ? 0 : packets.samples_per_packet;
  decompressor_ = std::move(opened);
  return ResultOK;
}

// Empty at the end. Never more than a record can count.
ResultCode SoundStream::TakePackets(std::span<uint8_t>& packets) try {
  while (stored_.size() - taken_ < packet_bytes_ && !supply_ended_) {
    // Dropping what was handed on keeps the buffer from growing; less than a packet remains. It
    // also invalidates the span from the previous call.
    stored_.erase(stored_.begin(), stored_.begin() + static_cast<ptrdiff_t>(std::exchange(taken_, 0)));
    piece_.clear();
    if (const ResultCode error = supply_(piece_)) return error;
    supply_ended_ = piece_.empty();
    stored_.insert(stored_.end(), piece_.begin(), piece_.end());
  }
  const size_t waiting = stored_.size() - taken_;
  // Keeps the sample count within 32 bits: at 1024 samples a packet, at most 2097151 packets go
  // out at once. A remainder smaller than a packet gives 0, which reads as the end.
  const size_t count = std::min<size_t>(waiting / packet_bytes_, INT32_MAX / std::max(packet_samples_, 1));
  packets = std::span(stored_).subspan(taken_, count * packet_bytes_);
  taken_ += packets.size();
  bytes_used_ += packets.size();
  return ResultOK;
} catch (const std::bad_alloc&) {
  return ErrOutOfMemory;
}

// Fixed packets are counted by their samples alone, as a platform counts them; variable packets by their
// bytes, in a record that says it holds them whole.
ResultCode SoundStream::FillRecord(SoundDataRecord& record) {
  std::span<uint8_t> packets;
  // At the end the record goes back without a buffer and with ResultOK.
  if (const ResultCode error = TakePackets(packets); error || packets.empty()) return error;
  record.buffer = packets.data();
  if (packet_samples_ != 0) {
    // Three packets of 1024 samples count as 3072.
    record.sample_count = static_cast<int32_t>(packets.size() / packet_bytes_) * packet_samples_;
  } else {
    record.flags |= SoundDataRecord::kExtended;
    record.record_size = sizeof record;
    record.buffer_bytes = static_cast<int32_t>(packets.size());
    record.extended_flags = SoundDataRecord::kWholePackets;
  }
  return ResultOK;
}

ResultCode SoundStream::Read(std::span<const uint8_t>& samples) {
  samples = {};
  if (!supply_) return ErrNoSource;
  if (!decompressor_) {
    std::span<uint8_t> frames;
    const ResultCode error = TakePackets(frames);
    samples = frames;
    return error;
  }
  // A pull that gives nothing has still used up data, so this ends.
  while (samples.empty()) {
    SoundDataRecord* record = nullptr;
    if (const ResultCode error = Call(decompressor_.get(), kPullSourceData, &record)) return error;
    // A record without a buffer is the decompressor's sign that the sound has ended; samples stays
    // empty.
    if (!record->buffer) break;
    // The length below is worked out from the stream's own channel count, so a record with another
    // count would be measured wrongly.
    if (record->channels != format_.channels) return ErrWrongFormat;
    // The count is of frames: 1000 in 16-bit stereo are 4000 bytes.
    samples = {record->buffer, record->sample_count * format_.FrameBytes()};
  }
  return ResultOK;
}

}  // namespace ferrolink::host
