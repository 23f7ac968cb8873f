// The Layer III sound decompressor: its selectors, its life and what it is told and tells of the stream.
#include "sound/mp3/decompressor.h"

#include "frame/guards.h"
#include "frame/instance.h"
#include "frame/selector_table.h"
#include "frame/shared_handlers.h"
#include "frame/sound_decompressor.h"

namespace ferrolink::mp3 {
namespace {

constexpr int32_t kOutputCapacity = 4608;  // In samples.

// What is assumed of a stream that is not known yet.
constexpr StreamParameters kUsualStream = {.channels = 2, .sample_rate = 44100, .bytes_per_second = 16000};

constexpr auto mp3DecompRegister = DeclineBeforeSoundSystem<3, 0x03>;

// Storage whose lock could not be made is still in a state that mp3DecompClose accepts: it tests
// the lock before destroying it.
ResultCode mp3DecompOpen(void*, ComponentInstance self) {
  auto* globals = NewInstanceStorage<mp3DecompGlobals>(self);
  if (!globals) return LastMemoryError();
  // A description without a subtype falls back to kSoundLayer3. The value kept here selects the
  // packet figures and is the atom type that ReadWaveAtoms looks for.
  const FourCharTag subtype = OwnDescription(self).subtype;
  globals->own_subtype = subtype ? subtype : kSoundLayer3;
  globals->output.format = kSoundLittle16;
  globals->output.bits_per_sample = kOutputSampleBits;
  globals->lock = CreateLockObject();
  return globals->lock ? ResultOK : ErrOutOfMemory;
}

// Accepts null, and storage whose open stopped half-way. The block itself goes last, because the
// source, the lock and the decoder are all reached through it.
ResultCode mp3DecompClose(mp3DecompGlobals* globals) {
  if (!globals) return ResultOK;
  ReleaseInstance(globals->source);
  if (globals->lock) DestroyLockObject(globals->lock);
  MpegLayer3DecoderDestroy(globals->decoder);
  FreeFixedBlock(globals);
  return ResultOK;
}

// Forgetting the old record makes the next pull a first one, which describes the packets again and
// sets the decoder's channels. If the decoder cannot be made, the new source stays recorded and
// the stream's figures are left as they were.
ResultCode mp3DecompAttachSource(mp3DecompGlobals& globals, SoundSourceId, ComponentInstance source) {
  globals.source = source;
  ForgetSourceData(globals);
  if (!MpegLayer3DecoderConstruct(globals.decoder)) return ErrOutOfMemory;
  // The stream's figures are unknown until its atoms come again, and no pull or answer uses them before;
  // the format flags are left for those atoms to replace.
  globals.stream = {.flags = globals.stream.flags};
  SoundDataRecord* given = nullptr;
  return SourceChooseOutputFormatCall(source, &globals.output, &given);
}

ResultCode mp3DecompChooseOutputFormat(mp3DecompGlobals& globals, SoundDataRecord* wanted,
                                       SoundDataRecord** given) {
  // Written before the check, so the caller sees the capacity even when its request is refused.
  wanted->sample_count = kOutputCapacity;
  // Only the fields that lie before record_size are taken over, so the output record keeps its own
  // size field and whatever follows it. memmove stays defined even if wanted is globals.output
  // itself.
  if (const ResultCode error = CheckOutputRequest(*wanted, globals.output, given)) return error;
  // While a record is being decoded, its rate and channels stand.
  if (!globals.source_data) std::memmove(&globals.output, wanted, offsetof(SoundDataRecord, record_size));
  return ResultOK;
}

// The plain wave format that some files give has its extra fields taken as 0.
ResultCode ReadWaveFormat(mp3DecompGlobals& globals, ByteSpan data) {
  // Data between the two record sizes are padded with zeros, and longer data are cut to the size
  // of Mp3WaveFormat.
  if (data.size() < sizeof(WaveFormatRecord)) return ErrMalformedAtom;
  Mp3WaveFormat format = {};
  std::memcpy(&format, data.data(), std::min(data.size(), sizeof format));
  const StreamParameters stream = ParametersOf(format);
  if (format.wave.format_tag != kWaveTagLayer3) return ErrBadParameter;
  // Keeps the rule that mp3DecompGetCompressionInfo relies on: a stored rate is either 0, meaning
  // unknown, or one that DescribePackets can describe for own_subtype. The stream is replaced only
  // after both checks, so a refused format leaves the former one standing.
  if (stream.sample_rate != 0 && !DescribePackets(globals.own_subtype, stream)) return ErrBadParameter;
  globals.stream = stream;
  return ResultOK;
}

// A wave format that cannot be used does not end the walk, but is the answer unless something worse follows.
ResultCode ReadWaveAtoms(mp3DecompGlobals& globals, const void* list) {
  ResultCode verdict = ResultOK;
  uint16_t byte_order = 0;
  const ResultCode error = WalkWaveAtoms(list, globals.own_subtype, [&](FourCharTag type, ByteSpan data) {
    if (type == kWaveByteOrderAtom) {
      if (data.size() < sizeof byte_order) return ErrMalformedAtom;
      AcquireLockObject(globals.lock);
      byte_order = LoadBig16(data.data());
      ReleaseLockObject(globals.lock);
    } else if (type == globals.own_subtype) {
      // A refusal sticks: if a bad format is followed by a good one, the good one is stored but
      // the refusal is still returned.
      if (const ResultCode refusal = ReadWaveFormat(globals, data)) verdict = refusal;
    }
    return ResultOK;
  });
  if (error) return error;
  return byte_order != 0 ? ErrBadParameter : verdict;
}

// The new block passes to the caller and is not kept here. With no stream known, the list is left
// untouched.
ResultCode AnswerWaveAtoms(const mp3DecompGlobals& globals, Handle& list) {
  if (globals.stream.sample_rate == 0) return ErrBadParameter;
  list = NewMovableBlock(kMp3WaveAtomsBytes);
  if (!list) return LastMemoryError();
  WriteMp3WaveAtoms(*list, globals.own_subtype, MakeWaveFormat(globals.stream));
  return ResultOK;
}

ResultCode mp3DecompGetCompressionInfo(const mp3DecompGlobals& globals, SoundPacketInfo& answer) {
  const StreamParameters& stream = globals.stream.sample_rate != 0 ? globals.stream : kUsualStream;
  // The optional is dereferenced without a test, so both choices must be describable:
  // ReadWaveFormat sees to that for a stored stream, and a change to kUsualStream must keep it
  // true. While the rate is 0, the answer is for 44100 Hz in two channels.
  AnswerPacketInfo(*DescribePackets(globals.own_subtype, stream), answer);
  return ResultOK;
}

// The selector decides what information points to: a SoundPacketInfo, a Handle that receives a
// block, or something that only the source interprets. The first two are answered without a
// source.
ResultCode mp3DecompReadStreamInfo(mp3DecompGlobals& globals, SoundSourceId id, FourCharTag selector,
                                   void* information) {
  switch (selector) {
    case kPacketInfoSelector:
      return mp3DecompGetCompressionInfo(globals, *static_cast<SoundPacketInfo*>(information));
    case kWaveAtomsSelector: return AnswerWaveAtoms(globals, *static_cast<Handle*>(information));
    default:
      return globals.source ? GetInfoOrPointCountCall(globals.source, id, selector, information)
                            : ErrNoSource;
  }
}

ResultCode mp3DecompWriteStreamInfo(mp3DecompGlobals& globals, SoundSourceId id, FourCharTag selector,
                                    void* information) {
  switch (selector) {
    // Accepted but ignored, because the packet figures are worked out from the wave format.
    case kPacketInfoSelector: return ResultOK;
    case kWaveAtomsSelector: return ReadWaveAtoms(globals, information);
    default:
      return globals.source ? SourceWriteStreamInfoCall(globals.source, id, selector, information)
                            : ErrNoSource;
  }
}

// The kit is reset as well as the record forgotten; otherwise the next decode would first bring
// out frames from before the halt.
ResultCode mp3DecompHaltSource(mp3DecompGlobals& globals, int16_t count, const SoundSourceId* sources) {
  ForgetSourceData(globals);
  MpegLayer3DecoderReset(globals.decoder);
  return SourceHaltSourceCall(globals.source, count, sources);
}

ResultCode mp3DecompFeedSourceBuffer(mp3DecompGlobals& globals, SoundSourceId id, void* buffer,
                                     uint32_t flags) {
  // The feed's spans point into the source's old buffer, so they must go before a new one is
  // given. The kit is not reset, unlike in mp3DecompHaltSource: the input it still holds comes
  // before the new buffer's and is decoded first.
  ForgetSourceData(globals);
  globals.output.sample_count = 0;
  return SourceFeedSourceBufferCall(globals.source, id, buffer, flags);
}

// Declared ahead because the table names it while its body reads the table.
bool mp3DecompSupportsSelector(mp3DecompGlobals& globals, int16_t selector);

using namespace SoundComponentCalls;

// clang-format off
constexpr auto kSelectors = MakeSelectorTable(
    Refuse(kAssignTarget),
    Serve<mp3DecompRegister>(kRegister),
    Serve<ComponentVersion1000B>(kVersion),
    Serve<mp3DecompSupportsSelector>(kSupportsSelector),
    Serve<mp3DecompClose>(kClose),
    Serve<mp3DecompOpen>(kOpen),

    Refuse(kFirstChainCall),
    Serve<mp3DecompAttachSource>(kAttachSource),
    Serve<mp3DecompPullSourceData>(kPullSourceData),
    Serve<mp3DecompChooseOutputFormat>(kChooseOutputFormat),

    Refuse(kFirstStreamCall),
    Serve<mp3DecompReadStreamInfo>(kReadStreamInfo),
    Serve<mp3DecompWriteStreamInfo>(kWriteStreamInfo),
    Serve<mp3DecompHaltSource>(kHaltSource),
    Serve<mp3DecompFeedSourceBuffer>(kFeedSourceBuffer));
// clang-format on

bool mp3DecompSupportsSelector(mp3DecompGlobals& globals, int16_t selector) {
  return Supports(kSelectors, selector, globals.source);
}

}  // namespace

// Calls are routed through kSelectors; the pointer to member tells Dispatch where the storage
// keeps its source.
FERROLINK_EXPORT Slot __mp3DecompComponentDispatch(ComponentCallBlock* call, void* storage) {
  return Dispatch(kSelectors, call, storage, &mp3DecompGlobals::source);
}

}  // namespace ferrolink::mp3
