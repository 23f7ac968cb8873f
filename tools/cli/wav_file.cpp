/*
 * Writes a stream of samples as a RIFF file, whose header states a length that is not known until
 * the end. The constructor therefore writes a header for no data, Write() appends samples and
 * counts them in `data_bytes_`, and Finish() pads the data and hands over a header built from the
 * final count. WriteSound() makes these calls in that order, ending when the stream answers an
 * empty span.
 */
#include "tools/cli/wav_file.h"

namespace ferrolink::cli {
namespace {

constexpr char kFileName[] = "sound.wav";
constexpr uint32_t kChunkHeaderBytes = 8;
constexpr uint32_t kMaxDataBytes = UINT32_MAX - 64;  // Leaves room for the headers.

uint16_t WaveTagOf(FourCharTag encoding) {
  if (encoding == kSoundALaw) return kWaveTagALaw;
  return encoding == kSoundMuLaw ? kWaveTagMuLaw : kWaveTagPCM;
}

void Append(std::vector<uint8_t>& bytes, const void* data, size_t size) {
  bytes.resize(bytes.size() + size);
  std::memcpy(&bytes[bytes.size() - size], data, size);
}

void AppendChunkHeader(std::vector<uint8_t>& bytes, FourCharTag type, uint32_t size) {
  // Both words are appended as they lie in memory, so on a little-endian host the size needs no
  // change. The tag has its first character in the high byte and is swapped to come out in reading
  // order.
  const uint32_t words[] = {Swap32(type), size};
  Append(bytes, words, sizeof words);
}

void AppendChunk(std::vector<uint8_t>& bytes, FourCharTag type, const void* data, uint32_t size) {
  AppendChunkHeader(bytes, type, size);
  Append(bytes, data, size);
}

}  // namespace

WavFile::WavFile(const OutputOptions& output, const host::SampleFormat& format)
    : file_(output, kFileName), format_(format) {
  // Header() cuts this number to 16 bits and divides by it: 65536 would become 0. So the check
  // comes first.
  if (format.FrameBytes() > UINT16_MAX) throw Failure(std::string(kFileName) + ": too many channels");
  file_.Write(Header());
}

void WavFile::Write(std::span<const uint8_t> samples) {
  // `data_bytes_` never exceeds the limit, so the subtraction cannot wrap.
  if (samples.size() > kMaxDataBytes - data_bytes_) {
    throw Failure(std::string(kFileName) + ": the sound is too long for a WAV file");
  }
  file_.Write(samples);
  data_bytes_ += static_cast<uint32_t>(samples.size());
}

void WavFile::Finish() {
  constexpr uint8_t kPadding[] = {0};
  // The padding is not added to `data_bytes_`, so the data chunk still states its true size.
  if (data_bytes_ % 2 != 0) file_.Write(kPadding);
  file_.Finish(Header());
}

// Only PCM does without the format's last field and the count of sample frames.
std::vector<uint8_t> WavFile::Header() const {
  const auto frame_bytes = static_cast<uint16_t>(format_.FrameBytes());
  const WaveFormatRecord wave = {.format_tag = WaveTagOf(format_.encoding),
                                 .channels = static_cast<uint16_t>(format_.channels),
                                 .samples_per_second = format_.rate,
                                 .average_bytes_per_second = format_.rate * frame_bytes,
                                 .block_alignment = frame_bytes,
                                 .bits_per_sample = static_cast<uint16_t>(format_.bytes_per_sample * 8)};
  const bool is_pcm = wave.format_tag == kWaveTagPCM;
  const uint32_t frames = data_bytes_ / frame_bytes;
  const uint32_t form = Swap32("WAVE"_tag);

  std::vector<uint8_t> header;
  AppendChunk(header, "RIFF"_tag, &form, sizeof form);
  AppendChunk(header, "fmt "_tag, &wave, is_pcm ? offsetof(WaveFormatRecord, extra_bytes) : sizeof wave);
  if (!is_pcm) AppendChunk(header, "fact"_tag, &frames, sizeof frames);
  AppendChunkHeader(header, "data"_tag, data_bytes_);
  // Replaces the RIFF size, written as 4 above. It leaves out its own chunk header but counts the
  // padding: a 44-byte PCM header and 5 bytes of data give 44 - 8 + 6 = 42.
  StoreLittle32(&header[sizeof(FourCharTag)],
                static_cast<uint32_t>(header.size()) - kChunkHeaderBytes + RoundUp(data_bytes_, 2U));
  return header;
}

void WriteSound(host::SoundStream& stream, uint64_t stored_bytes, const std::string& input,
                const OutputOptions& output, const Console& console) {
  WavFile file(output, stream.Format());
  Progress progress(console, kFileName, static_cast<int64_t>(stored_bytes));
  for (std::span<const uint8_t> samples;;) {
    if (const ResultCode error = stream.Read(samples)) Check(error, input + ": sound");
    if (samples.empty()) break;
    file.Write(samples);
    // Measured in stored bytes, as the total is, not in the decoded bytes just written.
    progress.Show(static_cast<int64_t>(stream.BytesUsed()));
  }
  file.Finish();
}

}  // namespace ferrolink::cli
