/*
 * Opens the codec that a caller chose or, failing a choice, the first one registered for the codec
 * type, and lets a codec describe itself.
 */
#include "host/imaging/codecs.h"

#include "host/registry/registry.h"

namespace ferrolink::host {

ResultCode OpenCodec(FourCharTag component_type, FourCharTag codec_type, Component chosen,
                     UniqueInstance& codec) {
  if (chosen == Component::kNone || chosen == kAnyCodec) {
    // In a search, a type of 0 would match any codec.
    const bool names_codec = codec_type != 0 && codec_type != kBaseDecompressorSubtype;
    chosen = names_codec ? FindFirstComponent(component_type, codec_type) : Component::kNone;
  }
  const ResultCode status = OpenComponentChecked(chosen, Out(codec));
  // Both errors mean that no usable codec was found. `CodecNameInfo` relies on their becoming
  // `ErrNoCodec` to go on from decompressors to compressors.
  return status == ErrNoComponent || status == ErrComponentEntryMissing ? ErrNoCodec : status;
}

ResultCode CodecNameInfo(CodecInfoRecord* info, FourCharTag codec_type, Component chosen) {
  if (!info) return ErrBadParameter;
  *info = {};
  UniqueInstance codec;
  ResultCode error = OpenCodec(kImageDecompressorType, codec_type, chosen, codec);
  // Any other error, such as a shortage of memory, goes back to the caller without a second
  // search.
  if (error == ErrNoCodec) error = OpenCodec(kImageCompressorType, codec_type, chosen, codec);
  return error ? error : Call(codec.get(), ImageCodecCalls::kDescribeCodec, info);
}

}  // namespace ferrolink::host
