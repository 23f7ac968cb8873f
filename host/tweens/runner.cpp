// The tween runner: finds who computes a tween, turns times into positions and delivers the values.
#include <algorithm>

#include "host/memory/memory.h"
#include "host/owners.h"
#include "host/tweens/linear_tween.h"

namespace ferrolink {

struct TweenRunnerRecord {
  TimeValue duration;
  std::optional<host::LinearTween> linear;
  host::UniqueInstance component;  // When it is not linear.
};

}  // namespace ferrolink

namespace ferrolink::host {
namespace {

// A component may make runners of its own. Depth alone does not bound that work, since it fans out.
constexpr int kMaxNesting = 8;
constexpr int kMaxRunnersInOneTween = 1024;

// Counts a runner that is being made towards the limits of the outermost one.
class NestingScope {
 public:
  NestingScope() { runners_ = depth_++ == 0 ? 1 : runners_ + 1; }
  NestingScope(const NestingScope&) = delete;
  NestingScope& operator=(const NestingScope&) = delete;
  ~NestingScope() { --depth_; }

  bool WithinLimits() const { return depth_ <= kMaxNesting && runners_ <= kMaxRunnersInOneTween; }

 private:
  static inline int depth_ = 0;
  static inline int runners_ = 0;
};

AtomRef FirstChild(AtomContainer container, AtomRef parent, FourCharTag type) {
  return LocateChildAtomByIndex(container, parent, type, 1, nullptr);
}

// `kNoAtom` unless the tween has a sequence entry that names one of its children.
AtomRef SequencedTween(AtomContainer container, AtomRef tween) {
  TweenSequenceEntry entry = {};
  const AtomRef atom = FirstChild(container, tween, kTweenSequenceAtom);
  if (CopyAtomBytes(container, atom, false, sizeof entry, &entry, nullptr)) return kNoAtom;
  const auto id = static_cast<int32_t>(Swap32(entry.tween_id));
  return LocateChildAtomById(container, tween, kTweenAtom, id, nullptr);
}

ResultCode PrepareLinear(TweenRunnerRecord& runner, TweenValueType type, AtomContainer container,
                         AtomRef data) {
  int32_t size = 0;
  const uint8_t* bytes = nullptr;
  if (const ResultCode error = AtomDataPointer(container, data, &size, &bytes)) return error;
  runner.linear = LinearTween::Read(type, {bytes, static_cast<size_t>(size)});
  return runner.linear ? ResultOK : ErrBadTweenData;
}

ResultCode Prepare(TweenRunnerRecord& runner, AtomContainer container, AtomRef tween) {
  const NestingScope nesting;
  if (!nesting.WithinLimits()) return ErrCallsTooDeep;
  if (tween == kNoAtom) return ErrAtomNotFound;
  const AtomRef kind_atom = FirstChild(container, tween, kTweenKindAtom);
  if (kind_atom == kNoAtom) return Prepare(runner, container, SequencedTween(container, tween));

  uint32_t kind = 0;
  if (const ResultCode error = CopyAtomBytes(container, kind_atom, false, sizeof kind, &kind, nullptr)) {
    return error;
  }
  kind = Swap32(kind);
  const AtomRef data = FirstChild(container, tween, kTweenDataAtom);
  if (LinearTween::Serves(kind)) return PrepareLinear(runner, TweenValueType{kind}, container, data);

  if (kind == 0) return ErrNoComponent;  // A zero would find any component.
  if (const ResultCode error = OpenFirstComponentChecked(kTweenerType, kind, Out(runner.component))) {
    return error;
  }
  return Call(runner.component.get(), TweenerCalls::kInitialize, container, tween, data);
}

// One run of a tween: the record that its component sees, and where the value goes.
struct Delivery {
  TweenRecord record;
  Handle block;
  int32_t* size;
  TweenValueProc procedure;
  Slot reference;
  ResultCode status = ResultOK;  // Components do not pass it on.
};

// A block that already has the size is only written to, so it may be locked.
ResultCode StoreValue(Handle block, std::span<const uint8_t> value) {
  if (BytesOf(block).size() != value.size()) return FillBlock(block, value);
  CopyBytes(value.data(), *block, value.size());
  return ResultOK;
}

ResultCode Deliver(Slot record, const void* value, uint32_t size, uint32_t seed, ImageDescHandle description,
                   const CompletionProcRecord* completion, Slot extra1, Slot extra2) {
  static_assert(offsetof(Delivery, record) == 0);
  Delivery& to = FromSlot<Delivery&>(record);
  to.status = to.procedure
                  ? to.procedure(to.reference, value, size, seed, description, completion, extra1, extra2)
                  : StoreValue(to.block, {static_cast<const uint8_t*>(value), size});
  if (to.size && !to.status) *to.size = static_cast<int32_t>(size);
  return to.status;
}

TweenProgress ProgressAt(TimeValue time, TimeValue duration) {
  return duration > 0 ? TweenProgress{std::clamp(time, 0, duration), duration} : TweenProgress{1, 1};
}

}  // namespace

ResultCode CreateTweenRunner(TweenRunner* runner, AtomContainer container, AtomRef tween,
                             TimeValue duration) {
  if (!runner) return ErrBadParameter;
  *runner = nullptr;
  if (!BeginAllocation()) return ErrOutOfMemory;
  auto made = std::make_unique<TweenRunnerRecord>(TweenRunnerRecord{duration});
  if (const ResultCode error = Prepare(*made, container, tween)) return error;
  *runner = made.release();
  return ResultOK;
}

ResultCode RunTween(TweenRunner runner, TimeValue time, Handle value, int32_t* size, TweenValueProc procedure,
                    Slot reference) {
  if (size) *size = 0;
  if (!runner || (!value && !procedure)) return ErrBadParameter;
  const TweenProgress progress = ProgressAt(time, runner->duration);
  const Fixed16 position = FixedQuotient(progress.elapsed, progress.duration);
  Delivery delivery = {{.position = position, .procedure = Deliver}, value, size, procedure, reference};
  if (runner->linear) {
    const std::vector<uint8_t> bytes = runner->linear->ValueAt(progress);
    return delivery.record.Send(bytes.data(), bytes.size());
  }
  const ResultCode error = Call(runner->component.get(), TweenerCalls::kComputeTweenValue, &delivery.record);
  return error ? error : delivery.status;
}

ResultCode DestroyTweenRunner(TweenRunner runner) {
  delete runner;
  return ResultOK;
}

}  // namespace ferrolink::host
