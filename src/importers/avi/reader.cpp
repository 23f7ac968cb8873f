#include "importers/avi/reader.h"

#include <algorithm>

#include "frame/records/byte_order.h"

namespace ferrolink::avi {

bool AVIFileHolds(const EatAVIGlobals& globals, uint64_t count) {
  return globals.read_position >= 0 && globals.read_position <= globals.file_size &&
         count <= static_cast<uint64_t>(globals.file_size - globals.read_position);
}

ResultCode AVIReadAt(EatAVIGlobals& globals, uint32_t count, void* destination) {
  if (!AVIFileHolds(globals, count)) return ErrEndOfFile;
  const Wide64 position = globals.read_position;
  ResultCode result =
      DataHandlerQueueRead64(globals.data_handler, destination, &position, count, 0, 0, nullptr);
  if (result && position >> 32 == 0) {
    result = DataHandlerQueueRead(globals.data_handler, destination, static_cast<uint32_t>(position), count,
                                  0, 0, nullptr);
  }
  globals.read_position = position + count;
  return result;
}

ResultCode AVIReadFourCC(EatAVIGlobals& globals, FourCharTag& tag) {
  uint8_t bytes[sizeof tag] = {};
  const ResultCode result = AVIReadAt(globals, sizeof bytes, bytes);
  tag = LoadBig32(bytes);
  return result;
}

ResultCode AVIReadLong(EatAVIGlobals& globals, uint32_t& value) {
  uint8_t bytes[sizeof value] = {};
  const ResultCode result = AVIReadAt(globals, sizeof bytes, bytes);
  value = LoadLittle32(bytes);
  return result;
}

namespace {

// Reads the id and size of the chunk at the position, which then stands at its data.
ResultCode ReadChunkHeader(EatAVIGlobals& globals, FourCharTag& id, uint32_t& size) {
  if (const ResultCode error = AVIReadFourCC(globals, id)) return error;
  return AVIReadLong(globals, size);
}

// Whether the chunk at `position` claims bytes that the file does not have, as in a file cut short: what it
// holds, or what follows it, is lost, and no search past it can say that there is no such chunk.
bool RunsPastFile(const EatAVIGlobals& globals, Wide64 position, uint32_t size) {
  return position + kChunkHeaderBytes + Wide64{size} > globals.file_size;
}

}  // namespace

Wide64 AVIChunkEnd(Wide64 position, FourCharTag id, uint32_t size) {
  // A list too small for its own type had its size never written; the chunks after its type are its own.
  const uint64_t span =
      id == kListId ? std::max(EvenSize(size), uint32_t{sizeof(FourCharTag)}) : EvenSize(size);
  return position + kChunkHeaderBytes + span;
}

ResultCode AVIFindChunk(EatAVIGlobals& globals, Wide64 start, uint32_t length, FourCharTag id) {
  const Wide64 end = start + length;
  for (Wide64 position = start; position < end;) {
    AVISetPosition(globals, position);
    FourCharTag found = 0;
    uint32_t size = 0;
    // A file that ends before the chunk was cut short, and data on their way have not come this far yet:
    // neither says that there is no such chunk.
    if (const ResultCode error = ReadChunkHeader(globals, found, size)) return error;
    if (found == id) {
      AVISetPosition(globals, position);
      return ResultOK;
    }
    if (RunsPastFile(globals, position, size)) return ErrEndOfFile;
    position = AVIChunkEnd(position, found, size);
  }
  return ErrBadParameter;
}

ResultCode AVIFindList(EatAVIGlobals& globals, Wide64 start, uint32_t length, FourCharTag type) {
  Wide64 position = start;
  for (int64_t remaining = length; remaining > 0;) {
    if (const ResultCode error = AVIFindChunk(globals, position, static_cast<uint32_t>(remaining), kListId)) {
      return error;
    }
    const Wide64 list = globals.read_position;
    AVISkip(globals, sizeof(FourCharTag));
    uint32_t size = 0;
    FourCharTag found = 0;
    if (const ResultCode error = AVIReadLong(globals, size)) return error;
    if (const ResultCode error = AVIReadFourCC(globals, found)) return error;
    if (found == type) {
      AVISetPosition(globals, list);
      return ResultOK;
    }
    if (RunsPastFile(globals, list, size)) return ErrEndOfFile;
    const Wide64 next = AVIChunkEnd(list, kListId, size);
    remaining -= next - position;
    position = next;
  }
  return ErrBadParameter;
}

ResultCode AVIWalkList(EatAVIGlobals& globals, Movie movie, Track track, FourCharTag type,
                       std::span<const AVIChunkHandlerEntry> handlers) {
  const Wide64 data = globals.read_position;
  AVISkip(globals, -static_cast<int64_t>(kChunkHeaderBytes));
  FourCharTag id = 0;
  uint32_t size = 0;
  ResultCode result = ReadChunkHeader(globals, id, size);
  if (!result && id != kListId) result = ErrBadParameter;
  // The list's data after its type, which must all be there: a list that the end of the file cuts short has
  // lost its end, and one that the data on their way have not reached yet waits for them.
  const int64_t length = int64_t{EvenSize(size)} - static_cast<int64_t>(sizeof(FourCharTag));
  if (!result && data + length >= globals.file_size) result = ErrEndOfFile;
  if (!result && data + length >= globals.available_size) result = ErrDataOutOfRange;
  FourCharTag found = 0;
  if (!result) result = AVIReadFourCC(globals, found);
  if (!result && found != type) result = ErrBadParameter;

  for (int64_t remaining = length; !result && remaining >= kChunkHeaderBytes;) {
    uint32_t chunk_size = 0;
    result = ReadChunkHeader(globals, id, chunk_size);
    if (result) break;
    chunk_size = EvenSize(chunk_size);
    const Wide64 chunk_data = globals.read_position;
    for (const AVIChunkHandlerEntry& entry : handlers) {
      if (entry.id != kAnyChunk && entry.id != id) continue;
      // A chunk that cannot be read leaves the rest of the list to be read; a lack of memory ends the walk.
      if (entry.handler(globals, chunk_size, id, movie, track) == ErrOutOfMemory) result = ErrOutOfMemory;
      break;
    }
    AVISetPosition(globals, chunk_data + chunk_size);
    remaining -= kChunkHeaderBytes + int64_t{chunk_size};
  }
  AVISetPosition(globals, data + length + static_cast<int64_t>(sizeof(FourCharTag)));
  return result;
}

ResultCode AVIReadAside(EatAVIGlobals& globals, Wide64 position, uint32_t count, void* destination) {
  const Wide64 saved = AVIGetPosition(globals);
  AVISetPosition(globals, position);
  const ResultCode result = AVIReadAt(globals, count, destination);
  AVISetPosition(globals, saved);
  return result;
}

}  // namespace ferrolink::avi
