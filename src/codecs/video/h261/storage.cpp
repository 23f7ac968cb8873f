/*
 * Creates and frees what an H.261 instance holds: its decoder with two frames of three planes, and
 * the globals shared through the component. Both kinds are reached through H261Storage, whose
 * pointers are null when there is nothing to free. A failed creation undoes itself before it
 * returns the error.
 */
#include "codecs/video/h261/storage.h"

#include "codecs/video/h261/allocator.h"
#include "frame/guards.h"
#include "frame/own_resources.h"

namespace ferrolink::h261 {
namespace {

constexpr int16_t kCodecInfoResource = -19090;

bool NewPlane(uint8_t*& plane, size_t size, uint8_t sample) {
  plane = static_cast<uint8_t*>(H261AllocPtr(size));
  if (plane) std::memset(plane, sample, size);
  return plane != nullptr;
}

bool H261NewFrame(H261Frame& frame, const H261PictureFormat& format) {
  const size_t samples = format.width * format.height;
  // The first failure stops the chain, so later planes keep the null that the cleared decoder gave
  // them.
  return NewPlane(frame.luma, samples, 0) && NewPlane(frame.cb, samples / 4, kNeutralChroma) &&
         NewPlane(frame.cr, samples / 4, kNeutralChroma);
}

}  // namespace

ResultCode H261NewDecoder(H261Storage& storage, const H261PictureFormat& format) {
  H261Decoder*& decoder = storage.decoder;
  // Comparing the CIF flag suffices to keep the decoder, and with it the picture that later frames
  // predict from.
  if (decoder && decoder->format.cif == format.cif) return ResultOK;
  H261DisposeDecoder(decoder);
  decoder = static_cast<H261Decoder*>(H261AllocPtrClear(sizeof(H261Decoder)));
  if (!decoder) return LastMemoryError();
  decoder->format = format;
  if (H261NewFrame(decoder->reference, format) && H261NewFrame(decoder->current, format)) return ResultOK;
  // The error is read before disposal, whose own memory calls could replace it.
  const ResultCode error = LastMemoryError();
  H261DisposeDecoder(decoder);
  return error;
}

void H261DisposeDecoder(H261Decoder*& decoder) {
  if (!decoder) return;
  // The frames are copies, but their pointers are the decoder's own. The planes must go before the
  // decoder that records them.
  for (const H261Frame& frame : {decoder->reference, decoder->current}) {
    for (uint8_t* plane : {frame.luma, frame.cb, frame.cr}) H261FreePtr(plane);
  }
  H261FreePtr(std::exchange(decoder, nullptr));
}

ResultCode H261_DLoadSharedGlobals(H261Storage& storage) {
  storage.shared = static_cast<H261SharedGlobals*>(ComponentGlobalValue(storage.self));
  if (storage.shared) return ResultOK;
  storage.shared = static_cast<H261SharedGlobals*>(H261NewPtrClear(sizeof(H261SharedGlobals)));
  if (!storage.shared) return LastMemoryError();
  // The value is published before the resource loads; if loading fails, disposal withdraws it
  // again, so a later Open starts afresh.
  SetComponentGlobalValue(storage.self, storage.shared);
  const ResultCode error =
      LoadOwnResource(storage.self, kCodecInfoResourceType, kCodecInfoResource, storage.shared->codec_info);
  if (error) H261_DDisposeSharedGlobals(storage);
  return error;
}

// This frees what other instances may still point to and clears just this instance's pointer, so
// it belongs to the last Close.
void H261_DDisposeSharedGlobals(H261Storage& storage) {
  if (!storage.shared) return;
  FreeBlock(storage.shared->codec_info);
  H261FreePtr(std::exchange(storage.shared, nullptr));
  SetComponentGlobalValue(storage.self, nullptr);
}

}  // namespace ferrolink::h261
