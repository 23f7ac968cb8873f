// Sound as the commands write it: DIR/sound.wav.
#pragma once

#include "host/sound/sound_stream.h"
#include "tools/cli/console.h"
#include "tools/cli/output.h"

namespace ferrolink::cli {

// PCM, A-law or mu-law. Throws a `Failure` when it cannot be written, or outgrows the format's 4 GB.
class WavFile {
 public:
  WavFile(const OutputOptions& output, const host::SampleFormat& format);

  void Write(std::span<const uint8_t> samples);
  void Finish();

 private:
  std::vector<uint8_t> Header() const;

  OutputFile file_;
  host::SampleFormat format_;
  uint32_t data_bytes_ = 0;
};

// Writes all of an open stream, which has `stored_bytes` to decode. A failure names `input`.
void WriteSound(host::SoundStream& stream, uint64_t stored_bytes, const std::string& input,
                const OutputOptions& output, const Console& console);

}  // namespace ferrolink::cli
