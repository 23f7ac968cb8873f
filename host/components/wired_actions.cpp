// The wired-action component that sprite tracks with a wired world open. It takes their events, checks
// them, and runs no actions: this host has no wired actions to run.
#include "host/components/host_component.h"

namespace ferrolink::host {
namespace {

constexpr FourCharTag kWiredType = "wire"_tag;
constexpr FourCharTag kWiredSubtype = "coco"_tag;

class WiredActions : public HostComponent {
 public:
  static constexpr auto Methods() { return std::array{Method<&WiredActions::TakeEvent>(kSendActionEvent)}; }

 private:
  ResultCode TakeEvent(Slot, Slot, ActionEventRecord* event, Slot) const {
    return event ? ResultOK : ErrBadParameter;
  }
};

[[maybe_unused]] const Component kWiredActions =
    RegisterHostComponent<WiredActions>(kWiredType, kWiredSubtype, "Wired actions");

}  // namespace
}  // namespace ferrolink::host
