/*
 * Keeps one process-wide table of component files and serves their resources in two ways. Loads by
 * type read the current file and give out blocks that the file owns and shares between repeated
 * loads, until they are detached or the file's last close frees them. Loads that name a component
 * read that component's own file, whether or not it is open, and give the caller a copy; they
 * report only through their return value, not through the last error.
 */
#include "host/resources/resource_files.h"

#include <algorithm>
#include <deque>
#include <map>

#include "host/owners.h"
#include "host/registry/registry.h"

namespace ferrolink::host {
namespace {

constexpr FourCharTag kStringListType = "STR#"_tag;
constexpr uint8_t kAttributeLocked = 0x10;
constexpr uint8_t kAttributePurgeable = 0x20;

struct KnownFile {
  ResourceFork fork;
  os::Library library;
  int open_count = 0;
  // The blocks that this file owns, each with the resource it was filled from, so that a purged
  // one can be filled again.
  std::map<Handle, const Resource*> loaded;
};

struct ResourceFiles {
  // Adding to the end of a deque leaves the other elements in place, so pointers from FileOf and
  // ForkOf stay valid when a file is added.
  std::deque<KnownFile> files;  // A `ResourceFile` is an index.
  ResourceFile current = kNoResourceFile;
  ResultCode last_error = ResultOK;
};

ResourceFiles& State() {
  static auto& state = *new ResourceFiles;  // Outlives every instance.
  return state;
}

KnownFile* FileOf(ResourceFile file) {
  // The cast turns a negative number into a huge one, so a single comparison rejects both ends of
  // the range.
  return static_cast<size_t>(file) < State().files.size() ? &State().files[file] : nullptr;
}

KnownFile* FileHolding(Handle resource) {
  const auto found = std::ranges::find_if(
      State().files, [&](const KnownFile& file) { return file.loaded.contains(resource); });
  // The search also sets the last error, so callers need not report an unknown block themselves.
  State().last_error = found == State().files.end() ? ErrCodecInfoMissing : ResultOK;
  return found == State().files.end() ? nullptr : &*found;
}

ResourceFile OwnFile(AnyComponent component) {
  const Registration* registration = RegistrationOf(component);
  return registration ? registration->file : kNoResourceFile;
}

// Takes a length-prefixed text off the front; one that is cut short reads as empty.
std::string TakeText(std::span<const uint8_t>& bytes) {
  // The length byte itself takes room: a length of 3 needs 4 bytes. A text that is cut short is
  // not consumed, so further takes from the same bytes come out empty too.
  if (bytes.empty() || bytes[0] >= bytes.size()) return {};
  std::string text(bytes.begin() + 1, bytes.begin() + 1 + bytes[0]);
  bytes = bytes.subspan(1 + text.size());
  return text;
}

// A list is a u16 count and then the texts.
ResultCode CopyListItem(ResourceFile file, uint8_t* text, int16_t list_id, int16_t index) {
  if (!text) return ErrBadParameter;
  // Every failure from here on leaves the caller with an empty text.
  text[0] = 0;
  const Resource* list = FindResource(file, {kStringListType, list_id});
  if (!list || list->data.size() < sizeof(uint16_t)) return ErrCodecInfoMissing;
  if (index < 1 || index > LoadBig16(list->data.data())) return ErrBadParameter;
  auto items = std::span(list->data).subspan(sizeof(uint16_t));
  std::string item;
  // The texts have no table of offsets, so reaching item 3 means taking three texts and keeping
  // the last.
  for (int i = 0; i < index; ++i) item = TakeText(items);
  // The size came from a length byte, so it fits one again. The caller's buffer needs room for up
  // to 256 bytes.
  text[0] = static_cast<uint8_t>(item.size());
  std::ranges::copy(item, text + 1);
  return ResultOK;
}

ResultCode LoadInto(Handle block, const Resource& resource) {
  const std::vector<uint8_t> bytes = NativeResourceData(resource);
  ReallocateMovableBlock(block, bytes.size());
  // The reallocation reports failure only here, and this must be checked before anything is
  // written through the block.
  if (const ResultCode error = LastMemoryError()) return error;
  std::ranges::copy(bytes, *block);
  if (resource.attributes & kAttributeLocked) LockMovableBlock(block);
  if (resource.attributes & kAttributePurgeable) MakeMovableBlockPurgeable(block);
  return ResultOK;
}

// Reverses the bytes of each listed field within the record; fields that are not listed keep their
// stored order.
void FlipCodecInfo(uint8_t* stored) {
  auto info = LoadNative<CodecInfoRecord>(stored);
  const auto flip = [](auto&... fields) {
    (std::ranges::reverse(std::as_writable_bytes(std::span(&fields, 1))), ...);
  };
  flip(info.version, info.revision, info.vendor, info.decompress_flags, info.compress_flags,
       info.format_flags, info.compression_speed, info.decompression_speed, info.minimum_height,
       info.minimum_width, info.decompress_latency, info.compress_latency, info.private_data);
  StoreNative(stored, info);
}

}  // namespace

ResourceFile AddResourceFile(ResourceFork fork, os::Library library) {
  State().files.push_back({std::move(fork), library});
  // Files are never removed, so the index stays good. The new file is not open yet, and the
  // current file does not change.
  return static_cast<ResourceFile>(State().files.size() - 1);
}

ResourceFile OpenResourceFile(ResourceFile file) {
  KnownFile* known = FileOf(file);
  if (!known) return kNoResourceFile;
  ++known->open_count;
  return State().current = file;
}

ResultCode CloseResourceFile(ResourceFile file) {
  KnownFile* known = FileOf(file);
  if (!known || known->open_count == 0) return ErrBadParameter;
  if (--known->open_count > 0) return ResultOK;
  // The map is emptied along with the blocks, so a later open starts afresh and FileHolding cannot
  // find a freed block.
  for (const auto& [block, resource] : std::exchange(known->loaded, {})) FreeMovableBlock(block);
  if (State().current == file) State().current = kNoResourceFile;
  return ResultOK;
}

const ResourceFork* ForkOf(ResourceFile file) {
  const KnownFile* known = FileOf(file);
  return known ? &known->fork : nullptr;
}

const Resource* FindResource(ResourceFile file, ResourceReference reference) {
  const ResourceFork* fork = ForkOf(file);
  return fork ? fork->Find(reference.type, reference.id) : nullptr;
}

std::string ResourceText(ResourceFile file, ResourceReference reference) {
  const Resource* resource = FindResource(file, reference);
  if (!resource) return {};
  std::span<const uint8_t> bytes = resource->data;
  return TakeText(bytes);
}

os::Entry FindExport(ResourceFile file, ResourceReference name) {
  const Resource* text = FindResource(file, name);
  if (!text) return nullptr;
  // Unlike other texts this one has no length prefix: the whole resource is the name, and the
  // string supplies the terminator. FileOf cannot be null here, since the resource was found in
  // that file.
  return os::FindEntry(FileOf(file)->library, std::string(text->data.begin(), text->data.end()).c_str());
}

std::vector<uint8_t> NativeResourceData(const Resource& resource) {
  // Works on a copy, so the fork keeps the stored order and every load converts from the original.
  // Data too short for its record is passed on as stored.
  std::vector<uint8_t> bytes = resource.data;
  if (resource.type == kCodecInfoResourceType && bytes.size() >= sizeof(CodecInfoRecord)) {
    FlipCodecInfo(bytes.data());
  } else if (resource.type == kVersionResourceType && bytes.size() >= sizeof(uint32_t)) {
    StoreNative(bytes.data(), LoadBig32(bytes.data()));
  }
  return bytes;
}

ResultCode LastResourceError() { return State().last_error; }

ResourceFile CurrentResourceFile() { return State().current; }

void SelectResourceFile(ResourceFile file) {
  const KnownFile* known = FileOf(file);
  // Selecting a file that is unknown or not open leaves no current file, rather than the previous
  // one.
  State().current = known && known->open_count > 0 ? file : kNoResourceFile;
}

Handle LoadResourceByType(FourCharTag type, int16_t id) {
  const Resource* resource = FindResource(State().current, {type, id});
  State().last_error = resource ? ResultOK : ErrCodecInfoMissing;
  if (!resource) return nullptr;
  auto& loaded = FileOf(State().current)->loaded;
  for (const auto& [block, held] : loaded) {
    if (held != resource) continue;
    // The existing block may have been purged. If filling it again fails, the block is still
    // returned and the last error tells why.
    EnsureResourceLoaded(block);
    return block;
  }
  UniqueBlock<> block(NewEmptyMovableBlock());
  State().last_error = block ? LoadInto(block.get(), *resource) : ErrOutOfMemory;
  if (State().last_error) return nullptr;
  // Recorded only once it is filled, and released only once it is recorded, so a failure at either
  // step frees the block.
  loaded.emplace(block.get(), resource);
  return block.release();
}

void EnsureResourceLoaded(AnyHandle resource) {
  const Handle block = resource;
  const KnownFile* file = FileHolding(block);
  // A null master pointer means that the contents were purged. They are restored under the same
  // handle, so copies of it that components hold stay usable.
  if (file && !*block) State().last_error = LoadInto(block, *file->loaded.at(block));
}

void DetachResourceBlock(AnyHandle resource) {
  // Forgets the block without freeing it: it now belongs to the caller, and the next load of the
  // same resource makes a new one.
  if (KnownFile* file = FileHolding(resource)) file->loaded.erase(resource);
}

void LoadIndexedString(uint8_t* text, int16_t list_id, int16_t index) {
  State().last_error = CopyListItem(State().current, text, list_id, index);
}

ResourceFile OpenOwnResourceFile(AnyComponent component) { return OpenResourceFile(OwnFile(component)); }

ResultCode CloseOwnResourceFile(ResourceFile file) { return CloseResourceFile(file); }

ResultCode LoadComponentResource(AnyComponent component, FourCharTag type, int16_t id, Handle* resource) {
  if (!resource) return ErrBadParameter;
  *resource = nullptr;
  const Resource* found = FindResource(OwnFile(component), {type, id});
  if (!found) return ErrCodecInfoMissing;
  const std::vector<uint8_t> bytes = NativeResourceData(*found);
  // A new block on each call. The locked and purgeable attributes are not applied to it.
  return NewMovableBlockFromBytes(bytes.data(), resource, bytes.size());
}

ResultCode LoadComponentIndexedString(AnyComponent component, uint8_t* text, int16_t list_id, int16_t index) {
  return CopyListItem(OwnFile(component), text, list_id, index);
}

}  // namespace ferrolink::host
