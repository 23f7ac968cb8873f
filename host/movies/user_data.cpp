#include "host/memory/memory.h"
#include "host/movies/records.h"
#include "host/text/encoding.h"

namespace ferrolink::host {
namespace {

using Item = UserDataRecord::Item;

// Null when there is none.
const Item* FindItem(UserData list, FourCharTag type, int32_t index) {
  if (index < 1 || index > CountUserDataItems(list, type)) return nullptr;
  return &list->items[type][index - 1];
}

ResultCode PutItem(UserData list, FourCharTag type, int32_t index, std::span<const uint8_t> bytes,
                   bool is_text) {
  const int32_t count = CountUserDataItems(list, type);
  if (!Given(list, type != 0)) return ErrBadParameter;
  if (index < 1 || index > count + 1 || index > INT16_MAX) return ReportMovieStatus(ErrNoUserDataItem);
  Item item = {{bytes.begin(), bytes.end()}, is_text};
  if (!BeginAllocation()) return ReportMovieStatus(ErrOutOfMemory);
  std::vector<Item>& items = list->items[type];
  (index > count ? items.emplace_back() : items[index - 1]) = std::move(item);
  return ResultOK;
}

}  // namespace

ResultCode CreateUserDataList(UserData* list) {
  if (!Given(list)) return ErrBadParameter;
  *list = BeginAllocation() ? new UserDataRecord : nullptr;
  return ReportMovieStatus(*list ? ResultOK : ErrOutOfMemory);
}

ResultCode DestroyUserDataList(UserData list) {
  delete list;
  return ReportMovieStatus(ResultOK);
}

FourCharTag NextUserDataType(UserData list, FourCharTag previous) {
  if (!Given(list)) return 0;
  const auto next = list->items.upper_bound(previous);
  return next == list->items.end() ? 0 : next->first;
}

int16_t CountUserDataItems(UserData list, FourCharTag type) {
  if (!Given(list)) return 0;
  const auto found = list->items.find(type);
  return static_cast<int16_t>(found == list->items.end() ? 0 : found->second.size());
}

ResultCode ReadUserDataItem(UserData list, Handle data, FourCharTag type, int32_t index) {
  if (!Given(list, data)) return ErrBadParameter;
  const Item* item = FindItem(list, type, index);
  return ReportMovieStatus(item ? FillBlock(data, item->bytes) : ErrNoUserDataItem);
}

ResultCode AddUserDataItem(UserData list, Handle data, FourCharTag type) {
  if (!Given(data)) return ErrBadParameter;
  return PutItem(list, type, CountUserDataItems(list, type) + 1, BytesOf(data), /*is_text=*/false);
}

ResultCode WriteUserDataItem(UserData list, const void* data, size_t size, FourCharTag type, int32_t index) {
  if (!Given(data || size == 0)) return ErrBadParameter;
  return PutItem(list, type, index, {static_cast<const uint8_t*>(data), size}, /*is_text=*/false);
}

// An item holds one text, whatever its region.
ResultCode AddUserDataTextItem(UserData list, Handle text, FourCharTag type, int32_t index, int16_t) {
  if (!Given(text)) return ErrBadParameter;
  return PutItem(list, type, index, BytesOf(text), /*is_text=*/true);
}

ResultCode RemoveUserDataItem(UserData list, FourCharTag type, int32_t index) {
  if (!Given(list)) return ErrBadParameter;
  if (!FindItem(list, type, index)) return ReportMovieStatus(ErrNoUserDataItem);
  std::vector<Item>& items = list->items[type];
  items.erase(items.begin() + (index - 1));
  if (items.empty()) list->items.erase(type);
  return ResultOK;
}

std::optional<std::vector<uint8_t>> UserDataBytes(UserData list, FourCharTag type, int32_t index) {
  const Item* item = FindItem(list, type, index);
  return item ? std::optional(item->bytes) : std::nullopt;
}

std::optional<std::string> UserDataText(UserData list, FourCharTag type, int32_t index) {
  const Item* item = FindItem(list, type, index);
  if (!item || !item->is_text) return {};
  const std::string text(item->bytes.begin(), item->bytes.end());
  return HostTextToUTF8(text.substr(0, text.find('\0')));  // Files pad their texts with zeros.
}

}  // namespace ferrolink::host
