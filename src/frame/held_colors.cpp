#include "frame/held_colors.h"

#include "frame/host_services.h"

namespace ferrolink {

ResultCode HeldColors::TakeTable(ImageDescHandle description) {
  // A standard table has its ID for a seed. An attached one can be any, whatever its seed.
  const int16_t id = (*description)->color_table_id;
  if (id != kAttachedColorTable && table && *table && (*table)->seed == id) return ResultOK;
  if (table) DestroyColorTable(std::exchange(table, nullptr));
  return DescriptionColorTable(description, &table);
}

ResultCode HeldColors::BuildIndexLookup(bool& needs_remap) {
  UnlockColorLookup();
  uint32_t flags = 0;
  const ResultCode error = BuildColorLookup(table, 0, &lookup, 0, &flags);
  needs_remap = flags & kLookupNeedsRemap;
  return error;
}

ResultCode HeldColors::BuildInverseLookup() {
  UnlockColorLookup();
  return BuildColorLookup(nullptr, 0, &lookup, 0, nullptr);
}

void HeldColors::LockColorLookup() {
  if (lookup && !lookup_locked) lookup_locked = SetLookupTableLocked(lookup, true) == ResultOK;
}

void HeldColors::UnlockColorLookup() {
  if (std::exchange(lookup_locked, false)) SetLookupTableLocked(lookup, false);
}

void HeldColors::Free() {
  if (table) DestroyColorTable(std::exchange(table, nullptr));
  UnlockColorLookup();
  if (lookup) DestroyColorLookup(std::exchange(lookup, nullptr));
}

}  // namespace ferrolink
