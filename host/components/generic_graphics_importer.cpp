// What all graphics importers have in common: reading the data and drawing them. The importer in front,
// which is the target, knows the format.
#include "host/components/host_component.h"
#include "host/data/data_source.h"
#include "host/imaging/decompression.h"

namespace ferrolink::host {
namespace {

using namespace GraphicsImporterCalls;

class GenericGraphicsImporter : public HostComponent {
 public:
  static constexpr auto Methods() {
    using Self = GenericGraphicsImporter;
    return std::array{
        Method<&Self::AssignReference>(kAssignReference),
        Method<&Self::DrawImage>(kDrawImage),
        Method<&Self::LocateImageData>(kLocateImageData),
        Method<&Self::CopyImageData>(kCopyImageData),
    };
  }

 private:
  // The old source is dropped first, so after any failure here no source is open and the calls
  // that need one answer ErrBadParameter.
  ResultCode AssignReference(Handle reference, FourCharTag type) {
    source_ = {};
    DataLocation location;
    if (const ResultCode error = LocateData(reference, type, location)) return error;
    return source_.Open(location);
  }

  ResultCode LocateImageData(uint32_t* offset, uint32_t* size) const {
    if (!source_.IsOpen()) return ErrBadParameter;
    // The answer is 32 bits wide: a source of 4294967296 bytes would be reported as 0, so it is
    // refused. This comes before the first write, so a failure leaves both outputs untouched.
    if (size && source_.Size() > UINT32_MAX) return ErrDataOutOfRange;
    if (offset) *offset = 0;
    if (size) *size = static_cast<uint32_t>(source_.Size());
    return ResultOK;
  }

  ResultCode CopyImageData(void* destination, uint32_t offset, uint32_t count) {
    if (!source_.IsOpen() || !destination) return ErrBadParameter;
    return source_.Read(offset, {static_cast<uint8_t*>(destination), count});
  }

  // Each question goes to the target and not to this object's own methods, so that an importer in
  // front can give its own offset and size, for instance to skip a header. With no importer in
  // front the target is this instance, which has no kDescribeImage method, and drawing ends at the
  // first call.
  ResultCode DrawImage(GraphicsPort port) {
    if (!port) return ErrBadParameter;
    UniqueDescription description;
    uint32_t offset = 0, size = 0;
    if (const ResultCode error = Call(target, kDescribeImage, Out(description))) return error;
    if (const ResultCode error = Call(target, kLocateImageData, &offset, &size)) return error;

    // The whole image is held in one block for the length of the draw, and freed on every way out.
    const Unique<void*, FreeFixedBlock> data(NewFixedBlock(size));
    if (!data) return LastMemoryError();
    if (const ResultCode error = Call(target, kCopyImageData, data.get(), offset, size)) return error;
    DecompressionSequence sequence(description.get(), World::Of(port));
    return sequence.Draw({static_cast<const uint8_t*>(data.get()), size});
  }

  DataSource source_;
};

[[maybe_unused]] const Component kGenericGraphicsImporter = RegisterHostComponent<GenericGraphicsImporter>(
    kGraphicsImporterType, kGenericGraphicsImporterSubtype, "Generic graphics importer");

}  // namespace
}  // namespace ferrolink::host
