#include "host/system/attributes.h"

namespace ferrolink::host {
namespace {

constexpr int32_t kHostVersion = 0x05018000;    // 5.0.1, final.
constexpr uint32_t kSoundVersion = 0x03608000;  // 3.6, final.

template <class Value>
ResultCode Look(const std::map<FourCharTag, Value>& values, FourCharTag tag, Value* answer) {
  if (!answer) return ErrBadParameter;
  const auto found = values.find(tag);
  if (found == values.end()) return ErrUnknownAttribute;
  *answer = found->second;
  return ResultOK;
}

}  // namespace

SystemProfile& TheSystemProfile() {
  static SystemProfile profile = {
      .attributes = {{kHostVersionAttribute, kHostVersion}, {kSoundAttribute, kSoundHasComponents}},
      .preferences = {{kNotifyPreference, 0}},
      .sound_version = kSoundVersion};
  return profile;
}

ResultCode QuerySystemAttribute(FourCharTag attribute, int32_t* answer) {
  return Look(TheSystemProfile().attributes, attribute, answer);
}

ResultCode QueryHostPreference(FourCharTag preference, uint8_t* answer) {
  return Look(TheSystemProfile().preferences, preference, answer);
}

ResultCode NotifyHostOfVersionConflict(Slot, Slot, Slot, uint32_t reason) {
  TheSystemProfile().version_conflicts.push_back(reason);
  return ResultOK;
}

uint32_t SoundSystemVersion() { return TheSystemProfile().sound_version; }

void EmitDebugText(const uint8_t* text) {
  TheSystemProfile().last_debug_text.assign(text + 1, text + 1 + text[0]);
}

}  // namespace ferrolink::host
