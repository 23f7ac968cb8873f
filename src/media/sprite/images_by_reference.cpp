// Images given by data reference. A load runs across idle calls as a chain of data handler requests, the
// file's size and then its bytes, whose completions start the next step. When the bytes have arrived a
// graphics importer finds the picture in them, and the sprites that show the image switch to it.
#include <algorithm>

#include "frame/component_calls.h"
#include "frame/guards.h"
#include "media/sprite/images.h"

namespace ferrolink::sprite {
namespace {

using DataHandlerCalls::DataCompletionProc;

constexpr FourCharTag kHandleReference = "hndl"_tag;
constexpr FourCharTag kMimeAtom = "mime"_tag;
constexpr uint32_t kFindForReading = 1;
constexpr uint32_t kHintPriority = 30;
constexpr uint32_t kReferenceHasName = 1;
constexpr uint16_t kUnservedCall = 0x8002;  // The low word of `ErrBadSelector`.

// Four bytes of a data handler can ask for any amount of memory.
constexpr uint32_t kMaxImageBytes = 1 << 26;

// What a read request carries back to its completion.
struct ReadContext {
  SpriteGlobals* globals;
  int32_t image;
};

void CloseLoad(SpriteImage& entry) {
  if (entry.data_handler) ReleaseComponentInstance(std::exchange(entry.data_handler, nullptr));
  entry.load_pending = entry.read_pending = false;
}

// The data are not to be had; the image keeps its fallback.
void FailLoad(SpriteImage& entry) {
  CloseLoad(entry);
  FreeBlock(entry.loaded);
  FreeBlock(entry.description);
  entry.ready = false;
}

void SpriteImageDataReady(void*, Slot reference, ResultCode result);

void SpriteImageReadDone(void*, Slot reference, ResultCode result) {
  auto* load = reinterpret_cast<SpriteImageLoad*>(reference);
  SpriteGlobals& globals = *load->globals;
  SpriteImage& entry = globals.images[load->image];
  load->size_error = static_cast<int16_t>(result);
  load->size_failed = result != ResultOK;
  if (result || load->data_size == 0 || load->data_size > kMaxImageBytes) {
    FailLoad(entry);
    return;
  }
  entry.loaded = NewMovableBlock(load->data_size);
  auto* context = static_cast<ReadContext*>(NewFixedBlock(sizeof(ReadContext)));
  if (!entry.loaded || !context) {
    if (context) FreeFixedBlock(context);
    FailLoad(entry);
    return;
  }
  LockMovableBlockHigh(entry.loaded);
  *context = {&globals, load->image};
  const Wide64 start = 0;
  entry.read_pending = true;
  entry.read_context = context;
  if (DataHandlerReadLater(entry.data_handler, *entry.loaded, load->data_size, &start, SpriteImageDataReady,
                           ToSlot(context)) != ResultOK) {
    FreeFixedBlock(std::exchange(entry.read_context, nullptr));
    FailLoad(entry);
  }
}

// The "hndl" reference to the loaded bytes: the block, the file's name, and the data's MIME type.
Handle HandleReference(SpriteImage& entry) {
  Handle reference = NewMovableBlock(0);
  if (!reference) return nullptr;
  const Handle loaded = entry.loaded;
  ResultCode error = AppendBytesToMovableBlock(&loaded, reference, sizeof loaded);
  const uint8_t no_name = 0;
  if (!error && entry.file_name) {
    const BlockLock lock(entry.file_name);
    error = AppendBytesToMovableBlock(*entry.file_name, reference, MovableBlockSize(entry.file_name));
  } else if (!error) {
    error = AppendBytesToMovableBlock(&no_name, reference, 1);
  }
  uint8_t mime[kPascalTextBytes] = {};
  if (!error && DataHandlerReportMIMEType(entry.data_handler, mime) == ResultOK && mime[0] > 0) {
    uint8_t header[8];
    StoreBig32(header, mime[0] + 9u);
    StoreBig32(header + 4, kMimeAtom);
    error = AppendBytesToMovableBlock(header, reference, sizeof header);
    if (!error) error = AppendBytesToMovableBlock(mime, reference, mime[0] + 1u);
  }
  if (error) FreeBlock(reference);
  return reference;
}

ResultCode ImportLoadedImage(SpriteGlobals& globals, int32_t image) {
  SpriteImage& entry = globals.images[image];
  Handle reference = HandleReference(entry);
  if (!reference) return LastMemoryError();
  const AtScopeEnd free_reference([&] { FreeMovableBlock(reference); });
  ComponentInstance importer = nullptr;
  if (const ResultCode error = FindGraphicsImporterForReference(reference, kHandleReference, &importer,
                                                                entry.file_name ? kReferenceHasName : 0)) {
    return error;
  }
  const AtScopeEnd close_importer([&] { ReleaseComponentInstance(importer); });
  // An importer may hand back a description along with its failure; the image owns it either way.
  ImageDescHandle description = nullptr;
  const ResultCode described = BusyOrDescriptionCall(importer, &description);
  FreeBlock(entry.description);
  entry.description = description;
  if (described) return described;
  uint32_t offset = 0, size = 0;
  if (const ResultCode error = ImporterDataOffsetAndSizeCall(importer, &offset, &size)) return error;
  const size_t loaded = MovableBlockSize(entry.loaded);
  if (offset > loaded || size > loaded - offset) return ErrBadCompressedData;
  entry.data = *entry.loaded + offset;
  entry.data_size = static_cast<int32_t>(size);
  entry.ready = true;
  entry.load_pending = false;
  return ResultOK;
}

void SpriteImageDataReady(void*, Slot reference, ResultCode result) {
  auto* context = reinterpret_cast<ReadContext*>(reference);
  SpriteGlobals& globals = *context->globals;
  const int32_t image = context->image;
  FreeFixedBlock(context);
  SpriteImage& entry = globals.images[image];
  entry.read_context = nullptr;
  entry.read_pending = false;
  if (result || ImportLoadedImage(globals, image) != ResultOK) {
    FailLoad(globals.images[image]);
    return;
  }
  CloseLoad(globals.images[image]);
  // The data stay even when a switch fails: the sprites switched before it already show them.
  SpriteSwitchImageEverywhere(globals, image);
}

// The time that the image is wanted in, for the data handler to plan its reads by.
void GiveTimeHints(SpriteGlobals& globals, ComponentInstance handler) {
  const int32_t scale = MovieTimeScale(globals.movie);
  const TimeValue start = MovieTimeRecord(globals.movie, nullptr);
  SampleRefRecord64 sample = {};
  int32_t count = 0;
  ReadMediaSampleReferenceList(globals.media, globals.override_time, nullptr, nullptr, nullptr, 1, &count,
                               &sample);
  TimeStampRecord duration = {count > 0 ? sample.sample_duration : 0, MediaTimeScale(globals.media), nullptr};
  ConvertTimeRecordScale(&duration, scale);
  const TimeValue end = static_cast<TimeValue>(std::clamp<Wide64>(start + duration.value, start, INT32_MAX));
  DataHandlerAttachTimeBase(handler, MovieTimeBase(globals.movie));
  DataHandlerAssignTimeHints(handler, 0, kHintPriority, scale, start, end);
}

}  // namespace

ResultCode SpriteLoadImageByReference(SpriteGlobals& globals, int32_t image, ByteSpan bytes, uint32_t type) {
  Handle reference = nullptr;
  if (const ResultCode error = NewMovableBlockFromBytes(bytes.data(), &reference, bytes.size())) return error;
  const AtScopeEnd free_reference([&] { FreeMovableBlock(reference); });
  const Component component = FindDataHandler(reference, type, kFindForReading);
  if (component == Component::kNone) return ErrNoDataHandler;
  ComponentInstance handler = nullptr;
  if (const ResultCode error = OpenComponentChecked(component, &handler)) return error;
  ResultCode error = DataHandlerAssignReference(handler, reference);
  if (!error) {
    GiveTimeHints(globals, handler);
    error = DataHandlerOpenReading(handler);
  }
  if (error) {
    ReleaseComponentInstance(handler);
    return error;
  }
  SpriteImage& entry = globals.images[image];
  entry.data_handler = handler;
  uint8_t name[kPascalTextBytes] = {};
  if (DataHandlerReportFileName(handler, name) == ResultOK && name[0] > 0) {
    NewMovableBlockFromBytes(name, &entry.file_name, name[0] + 1u);
  }
  entry.load_pending = true;
  globals.loads_pending = true;
  entry.load = {0, 0, 0, image, &globals, 0, 0};

  SpriteImageLoad* load = &globals.images[image].load;
  error = DataHandlerFileSizeLater(handler, &load->data_size, SpriteImageReadDone, ToSlot(load));
  if (static_cast<uint16_t>(error) == kUnservedCall) {
    error = DataHandlerFileSize(handler, &load->data_size);
    if (!error) SpriteImageReadDone(nullptr, ToSlot(load), ResultOK);
  }
  if (error) CloseLoad(globals.images[image]);
  return error;
}

void SpriteTaskImageLoads(SpriteGlobals& globals) {
  bool pending = false;
  for (size_t image = 1; image < globals.images.Count(); ++image) {
    if (!globals.images[image].load_pending || !globals.images[image].data_handler) continue;
    DataHandlerGiveTime(globals.images[image].data_handler);
    pending = pending || globals.images[image].load_pending;
  }
  globals.loads_pending = pending;
}

}  // namespace ferrolink::sprite
