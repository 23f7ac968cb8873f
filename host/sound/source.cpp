#include "host/sound/source.h"

#include "host/components/host_component.h"

namespace ferrolink::host {
namespace {

class SoundSource : public HostComponent {
 public:
  static constexpr auto Methods() {
    using namespace SoundComponentCalls;
    return std::array{Method<&SoundSource::Pull>(kPullSourceData),
                      Method<&SoundSource::ChooseOutputFormat>(kChooseOutputFormat),
                      Method<&SoundSource::RefuseInformation>(kReadStreamInfo),
                      Method<&SoundSource::RefuseInformation>(kWriteStreamInfo),
                      Method<&SoundSource::Halt>(kHaltSource),
                      Method<&SoundSource::Feed>(kFeedSourceBuffer)};
  }

 private:
  ResultCode Pull(SoundDataRecord** data) {
    if (!data) return ErrBadParameter;
    record_ = feed_.format;
    *data = &record_;
    return feed_.fill ? feed_.fill(record_) : ResultOK;
  }

  // A source converts nothing: whatever is wanted, it answers the format that it is fed.
  ResultCode ChooseOutputFormat(SoundDataRecord*, SoundDataRecord** given) {
    if (!given) return ErrBadParameter;
    offered_ = feed_.format;
    *given = &offered_;
    return ResultOK;
  }

  ResultCode RefuseInformation() { return ErrUnsupportedInfoSelector; }

  ResultCode Halt() {
    feed_.fill = nullptr;
    return ResultOK;
  }

  ResultCode Feed(SoundSourceId, void* feed) {
    if (!feed) return ErrBadParameter;
    feed_ = *static_cast<const SoundFeed*>(feed);
    return ResultOK;
  }

  SoundFeed feed_;
  SoundDataRecord record_ = {};
  SoundDataRecord offered_ = {};
};

const Component kSoundSource = RegisterHostComponent<SoundSource>("ssrc"_tag, "feed"_tag, "Sound Source");

}  // namespace

ResultCode AttachSoundSource(ComponentInstance decompressor) {
  ComponentInstance source = nullptr;
  if (const ResultCode error = OpenComponentChecked(kSoundSource, &source)) return error;
  return Call(decompressor, SoundComponentCalls::kAttachSource, nullptr, source);
}

}  // namespace ferrolink::host
