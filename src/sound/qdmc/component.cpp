// The QDesign Music decompressor: its selectors, its parameters, and the pull that drives the decoder.
#include <array>
#include <bit>

#include "frame/instance.h"
#include "frame/selector_table.h"
#include "frame/shared_handlers.h"
#include "frame/sound_decompressor.h"
#include "frame/wave_atoms.h"
#include "sound/qdmc/decoder.h"

namespace ferrolink::qdmc {
namespace {

constexpr auto ComponentVersion1001D = ComponentVersion<0x0001001D>;
constexpr auto QDMCRegister = DeclineBeforeSoundSystem<3, 0>;

constexpr int32_t kSamplesPerPull = 1024;  // A whole number of subframes at every rate.
// The sizes agree with LayOutStream: 8192 samples at 24000 bits and 44100 samples a second make
// 4458 bits, which hold 278 whole 16-bit words, or 556 bytes.
constexpr QDMCStreamParams kDefaultParams = {1, 2, 44100, 24000, 8192, 256, 556};

// One generator serves all instances and is never reset, so two streams that are mixed do not share their
// noise.
uint32_t noise_seed = 0;

struct QDMCGlobals {
  ComponentInstance source;
  SoundDataRecord* source_data;  // Null until the first pull.
  SoundDataRecord output;
  int16_t samples[kSamplesPerPull * kMaxChannels];

  SoundPacketInfo packet_info;
  QDMCStreamParams params;  // Always such as can work.
  // Set by the first atom list read without error and not cleared again, so a halted stream can
  // restart without a new list.
  bool params_received;

  QDMCDecoder* decoder;
  StreamLayout layout;  // What the decoder was last set up for; without channels before that.
  bool stream_ready;
};

ResultCode QDMCOpen(void*, ComponentInstance self) {
  auto* globals = NewInstanceStorage<QDMCGlobals>(self);
  if (!globals) return LastMemoryError();
  globals->output = {.format = kSoundLittle16,
                     .bits_per_sample = kOutputSampleBits,
                     .sample_count = static_cast<int32_t>(kDefaultParams.frame_size),
                     .buffer = reinterpret_cast<uint8_t*>(globals->samples)};
  globals->packet_info = {.size = sizeof(SoundPacketInfo),
                          .format = kSoundQDesign,
                          .compression = kFixedPackets,
                          .bytes_per_sample = kOutputSampleBytes};
  globals->params = kDefaultParams;
  globals->decoder = QDMCNewDecoder();
  return globals->decoder ? ResultOK : ErrOutOfMemory;
}

ResultCode QDMCClose(QDMCGlobals* globals) {
  if (!globals) return ResultOK;
  // A null decoder is accepted, so an instance whose open could not make one can be closed too.
  QDMCDisposeDecoder(globals->decoder);
  ReleaseInstance(globals->source);
  FreeFixedBlock(globals);
  return ResultOK;
}

ResultCode QDMCSetSource(QDMCGlobals& globals, SoundSourceId, ComponentInstance source) {
  // A record still held came from the former source, so the next pull must ask the new one.
  globals.source_data = nullptr;
  globals.source = source;
  SoundDataRecord wanted = {.format = kSoundQDesign, .bits_per_sample = kOutputSampleBits};
  SoundDataRecord* given = nullptr;
  return SourceChooseOutputFormatCall(source, &wanted, &given);
}

ResultCode QDMCSetOutput(QDMCGlobals& globals, SoundDataRecord* wanted, SoundDataRecord** given) {
  return CheckOutputRequest(*wanted, globals.output, given);
}

// Between the native order and that of the atom.
QDMCStreamParams SwapParams(const QDMCStreamParams& params) {
  // Compiles only while the parameters fill whole 32-bit words. Swapping twice restores them, so
  // reading and writing share this function.
  auto words = std::bit_cast<std::array<uint32_t, sizeof params / sizeof(uint32_t)>>(params);
  for (uint32_t& word : words) word = Swap32(word);
  return std::bit_cast<QDMCStreamParams>(words);
}

ResultCode QDMCReadDecompressionAtoms(QDMCGlobals& globals, const void* list) {
  const ResultCode error = WalkWaveAtoms(list, kSoundQDesign, [&](FourCharTag type, ByteSpan data) {
    if (type != kQDesignParametersAtom) return ResultOK;
    if (data.size() < sizeof(QDMCStreamParams)) return ErrMalformedAtom;
    const QDMCStreamParams params = SwapParams(LoadNative<QDMCStreamParams>(data.data()));
    // Checked before storing, because SetUpStream unwraps the layout without a test. Rejected
    // parameters leave the previous ones in place.
    if (!LayOutStream(params)) return ErrBadParameter;
    globals.params = params;
    return ResultOK;
  });
  // A list without the parameters atom counts too if the walk reports no error; setup then uses
  // the parameters already held, at first the defaults.
  if (!error) globals.params_received = true;
  return error;
}

ResultCode AnswerWaveAtoms(const QDMCGlobals& globals, Handle& list) {
  list = NewMovableBlock(kWaveAtomListBytes<QDMCStreamParams>);
  if (!list) return LastMemoryError();
  uint8_t* next = BeginWaveAtoms(*list, kSoundQDesign);
  next = PutWaveAtom(next, kQDesignParametersAtom, SwapParams(globals.params));
  EndWaveAtoms(next);
  return ResultOK;
}

void RefreshPacketInfo(SoundPacketInfo& info, const QDMCStreamParams& params) {
  // The frame's bytes cover all channels, the packet's only one channel's share: the stereo
  // defaults give 556 and 278.
  info.samples_per_packet = static_cast<uint16_t>(params.frame_size);
  info.bytes_per_frame = static_cast<uint16_t>(params.packet_bytes);
  info.bytes_per_packet = static_cast<uint16_t>(params.packet_bytes / params.channels);
}

ResultCode QDMCGetInfo(QDMCGlobals& globals, SoundSourceId id, FourCharTag selector, void* information) {
  switch (selector) {
    case kPacketInfoSelector:
      // Refreshed for each answer, since atoms or a stream setup may have changed the parameters,
      // and QDMCSetInfo may have replaced the whole structure.
      RefreshPacketInfo(globals.packet_info, globals.params);
      AnswerPacketInfo(globals.packet_info, *static_cast<SoundPacketInfo*>(information));
      return ResultOK;
    case kWaveAtomsSelector: return AnswerWaveAtoms(globals, *static_cast<Handle*>(information));
    default: return GetInfoOrPointCountCall(globals.source, id, selector, information);
  }
}

ResultCode QDMCSetInfo(QDMCGlobals& globals, SoundSourceId id, FourCharTag selector, void* information) {
  switch (selector) {
    case kPacketInfoSelector:
      globals.packet_info = *static_cast<const SoundPacketInfo*>(information);
      return ResultOK;
    case kWaveAtomsSelector: return QDMCReadDecompressionAtoms(globals, information);
    default: return SourceWriteStreamInfoCall(globals.source, id, selector, information);
  }
}

ResultCode QDMCStopSource(QDMCGlobals& globals, int16_t count, const SoundSourceId* sources) {
  globals.source_data = nullptr;
  globals.output.sample_count = 0;
  // Makes the next buffer set the decoder up anew, with cleared spectra and at subframe 0.
  globals.stream_ready = false;
  return SourceHaltSourceCall(globals.source, count, sources);
}

void SetUpStream(QDMCGlobals& globals) {
  // Never empty here: the parameters are the defaults or have passed this same check, which does
  // not look at the three sizes written back below.
  globals.layout = *LayOutStream(globals.params);
  QDMCInitStream(*globals.decoder, globals.layout);
  globals.params.frame_size = globals.layout.QDMCFrameSize();
  globals.params.subframe_size = globals.layout.QDMCSubframeSize();
  globals.params.packet_bytes = globals.layout.packet_bytes;
  globals.stream_ready = true;
}

ResultCode QDMCPlaySourceBuffer(QDMCGlobals& globals, SoundSourceId id, void* buffer, uint32_t flags) {
  globals.source_data = nullptr;
  globals.output.sample_count = 0;
  // Later buffers carry on from the decoder's present state. Parameters that arrive meanwhile wait
  // for the first buffer after a halt.
  if (!globals.stream_ready && globals.params_received) SetUpStream(globals);
  return SourceFeedSourceBufferCall(globals.source, id, buffer, flags);
}

// The record counts the samples that it will decode to. One that ends within a subframe gives only those.
void DecodeSourceData(QDMCGlobals& globals, SoundDataRecord& record) {
  // Progress is kept in the record itself: its count falls and its buffer moves on, so a packet of
  // 8192 samples is spread over eight pulls of 1024.
  const StreamLayout& layout = globals.layout;
  const int32_t subframe_size = layout.QDMCSubframeSize();
  int32_t produced = 0;
  while (produced < kSamplesPerPull && record.sample_count > 0) {
    // A whole subframe is written even when fewer samples are taken. It still fits, because a
    // short take empties the record and ends the loop, so each write starts at a whole subframe
    // below kSamplesPerPull.
    QDMCDecodeSubframe(*globals.decoder, record.buffer, globals.samples + produced * layout.channels,
                       noise_seed);
    const int32_t taken = std::min(record.sample_count, subframe_size);
    produced += taken;
    record.sample_count -= taken;
    // A packet is used up when the samples left make whole frames. Rounding up allows for a last
    // subframe that is cut short: with subframes of 256 and frames of 8192, a record of 16192
    // samples has 8000 left after 32 subframes, which round up to 8192, so the buffer moves on.
    // Without the rounding the first packet would be decoded again.
    if (RoundUp(record.sample_count, subframe_size) % layout.QDMCFrameSize() == 0)
      record.buffer += layout.packet_bytes;
  }
  globals.output.channels = static_cast<int16_t>(layout.channels);
  globals.output.sample_count = produced;
  globals.output.buffer = reinterpret_cast<uint8_t*>(globals.samples);
}

ResultCode QDMCGetSourceData(QDMCGlobals& globals, SoundDataRecord** data) {
  const bool is_first = !globals.source_data;
  if (is_first || globals.source_data->sample_count <= 0) {
    // Reached at a fresh start and whenever the held record is used up. A record partly decoded is
    // continued without asking the source.
    if (const ResultCode error = PullSourceRecord(globals.source, globals.source_data)) return error;
  }
  SoundDataRecord& record = *globals.source_data;
  if (is_first) {
    // Copied only at a fresh start, so the records that follow are taken to have the same flags
    // and rate.
    globals.output.flags = record.flags & ~SoundDataRecord::kExtended;
    globals.output.sample_rate = record.sample_rate;
  }
  // Given out once: the caller takes the whole record, so the next pull asks the source afresh.
  if (PassesThrough(record)) {
    *data = &record;
    globals.source_data = nullptr;
    return ResultOK;
  }
  // The layout has no channels until a buffer is fed after the parameters have come. Its subframe
  // size is then 0 as well, and the decoding loop could take no samples.
  if (globals.layout.channels == 0) return ErrBadParameter;
  DecodeSourceData(globals, record);
  *data = &globals.output;
  return ResultOK;
}

// Declared ahead because the table names it, while its body reads the table.
bool QDMCCanDo(void*, int16_t selector);

using namespace SoundComponentCalls;

// clang-format off
constexpr auto kSelectors = MakeSelectorTable(
    Serve<QDMCRegister>(kRegister),
    Serve<ComponentVersion1001D>(kVersion),
    Serve<QDMCCanDo>(kSupportsSelector),
    Serve<QDMCClose>(kClose),
    Serve<QDMCOpen>(kOpen),

    Serve<QDMCSetSource>(kAttachSource),
    Serve<QDMCGetSourceData>(kPullSourceData),
    Serve<QDMCSetOutput>(kChooseOutputFormat),

    Serve<QDMCGetInfo>(kReadStreamInfo),
    Serve<QDMCSetInfo>(kWriteStreamInfo),
    Serve<QDMCStopSource>(kHaltSource),
    Serve<QDMCPlaySourceBuffer>(kFeedSourceBuffer));
// clang-format on

bool QDMCCanDo(void*, int16_t selector) { return Supports(kSelectors, selector); }

}  // namespace

// Only the calls about the stream go on to the source.
FERROLINK_EXPORT Slot QDMCDecompressor(ComponentCallBlock* call, void* storage) {
  return call->selector < kFirstStreamCall ? Dispatch(kSelectors, call, storage)
                                           : Dispatch(kSelectors, call, storage, &QDMCGlobals::source);
}

}  // namespace ferrolink::qdmc
