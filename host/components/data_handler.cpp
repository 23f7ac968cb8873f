// The data handlers for files, blocks and URLs, which differ only in how they read a reference.
#include <functional>
#include <list>

#include "host/components/host_component.h"
#include "host/data/arrival.h"
#include "host/data/data_source.h"
#include "host/data/urls.h"
#include "host/text/counted_text.h"

namespace ferrolink::host {
namespace {

using namespace DataHandlerCalls;

// Sizes up to UINT32_MAX fit; a larger one is an error and leaves the destination unchanged.
ResultCode StoreSize(uint64_t size, uint32_t* destination) {
  if (!destination) return ErrBadParameter;
  if (size > UINT32_MAX) return ErrDataOutOfRange;
  *destination = static_cast<uint32_t>(size);
  return ResultOK;
}

// A call waiting for its completion. For a size request the buffer is where the size goes, and the
// count is that value's size, so that Submit refuses a null buffer for both kinds.
struct Request {
  enum Kind { kRead, kSize };

  Kind kind;
  void* buffer;
  uint64_t offset;
  uint32_t count;
  DataCompletionProc completion;
  Slot reference;
  uint64_t serial;
};

// Turns a reference into a location, opens a source on it and reads from there. A reference has to
// be assigned and OpenReading called before sizes or reads work. The read calls and FileSizeLater
// all meet in Submit, which serves a request at once when it has no completion and otherwise
// queues it. Queued requests are completed from GiveTime or CompleteRead, both through Complete.
class DataHandler : public HostComponent {
 public:
  static constexpr auto Methods() {
    return std::array{
        Method<&DataHandler::QueueRead64>(kQueueRead64),
        Method<&DataHandler::QueueRead>(kQueueRead),
        Method<&DataHandler::ReadLater>(kReadLater),
        Method<&DataHandler::GiveTime>(kGiveTime),
        Method<&DataHandler::CompleteRead>(kCompleteRead),
        Method<&DataHandler::AssignReference>(kAssignReference),
        Method<&DataHandler::AssignReferenceWithAnchor>(kAssignReferenceWithAnchor),
        Method<&DataHandler::ReferenceAsType>(kReferenceAsType),
        Method<&DataHandler::OpenReading>(kOpenReading),
        Method<&DataHandler::FileSize>(kFileSize),
        Method<&DataHandler::FileSize64>(kFileSize64),
        Method<&DataHandler::FileSizeLater>(kFileSizeLater),
        Method<&DataHandler::AvailableSize>(kAvailableSize),
        Method<&DataHandler::ReportFileName>(kReportFileName),
        Method<&DataHandler::ReportMIMEType>(kReportMIMEType),
        Method<&DataHandler::ReportInfoFlags>(kReportInfoFlags),
        Method<&DataHandler::AttachTimeBase>(kAttachTimeBase),
        Method<&DataHandler::AssignTimeHints>(kAssignTimeHints),
    };
  }

  // Applies to locations with arrival state alone, which can list calls that the handler is to
  // appear without.
  bool Withholds(int16_t selector) const {
    const DataArrival* arrival = Arrival();
    return arrival && std::ranges::count(arrival->missing_calls, selector) > 0;
  }

 private:
  // ---- The reference

  FourCharTag OwnType() const { return RegistrationOf(self)->description.subtype; }
  DataArrival* Arrival() const { return location_ ? DataArrival::Of(*location_) : nullptr; }

  ResultCode Assign(Handle reference, FourCharTag type, const DataLocation* anchor) {
    // Located into a local first, so a reference that cannot be read leaves the old one, its open
    // source and its requests in place.
    DataLocation location;
    if (const ResultCode error = LocateData(reference, type, location, anchor)) return error;
    location_ = std::move(location);
    // The source is closed with the change, so OpenReading is needed again. Requests for the old
    // data are dropped without calling their completions.
    source_ = {};
    pending_->clear();
    return ResultOK;
  }

  ResultCode AssignReference(Handle reference) { return Assign(reference, OwnType(), nullptr); }

  ResultCode AssignReferenceWithAnchor(Handle anchor, FourCharTag type, Handle reference) {
    DataLocation base;
    // The anchor is read in this handler's own type, while the reference may be of another and is
    // resolved against the anchor.
    if (const ResultCode error = LocateData(anchor, OwnType(), base)) return error;
    return Assign(reference, type, &base);
  }

  ResultCode ReferenceAsType(FourCharTag type, Handle* reference) const {
    if (!location_ || !reference) return ErrBadParameter;
    *reference = nullptr;
    // The names follow the order of the fields in DataLocation. A block can be given as a block
    // reference alone, a file as a file or URL reference; other pairs are refused. The caller
    // becomes the owner of the new handle.
    const auto& [block, file, name, mime_type, url_tail] = *location_;
    if (type == kBlockReferenceType && block) {
      *reference = BlockReference(block, name, mime_type).release();
    } else if (type == kFileReferenceType && !block) {
      *reference = FileReference(file).release();
    } else if (type == kURLReferenceType && !block) {
      *reference = URLReference(URLOfFile(file) + url_tail, mime_type).release();
    } else {
      return ErrBadParameter;
    }
    return *reference ? ResultOK : ErrOutOfMemory;
  }

  ResultCode ReportFileName(uint8_t* name) const {
    return location_ ? StoreCountedText(location_->name, name) : ErrBadParameter;
  }

  ResultCode ReportMIMEType(uint8_t* type) const {
    return location_ ? StoreCountedText(location_->mime_type, type) : ErrBadParameter;
  }

  ResultCode ReportInfoFlags(uint32_t* flags) const {
    if (!flags) return ErrBadParameter;
    *flags = Arrival() ? 0 : kDataNeverStream;
    return ResultOK;
  }

  // Requests are served in their order, so neither a time base nor hints change what is read when.
  ResultCode AttachTimeBase() { return ResultOK; }

  ResultCode AssignTimeHints(uint32_t flags, uint32_t priority, int32_t scale, TimeValue start,
                             TimeValue end) {
    // Hints are kept with the arrival state; without one they are accepted and dropped.
    if (DataArrival* arrival = Arrival()) arrival->hints = {flags, priority, scale, start, end};
    return ResultOK;
  }

  // ---- Sizes and reads

  ResultCode OpenReading() {
    if (!location_) return ErrBadParameter;
    // Opening twice is allowed and keeps the source that is already open.
    return source_.IsOpen() ? ResultOK : source_.Open(*location_);
  }

  ResultCode FileSize(uint32_t* size) const {
    return source_.IsOpen() ? StoreSize(source_.Size(), size) : ErrBadParameter;
  }

  ResultCode FileSize64(Wide64* size) const {
    if (!source_.IsOpen() || !size) return ErrBadParameter;
    StoreNative(size, static_cast<Wide64>(source_.Size()));
    return ResultOK;
  }

  ResultCode AvailableSize(uint32_t* size) const {
    if (!source_.IsOpen()) return ErrBadParameter;
    // A failure would say that all is there, so only a whole file may be too large to tell.
    const uint64_t available = source_.AvailableSize();
    // With 5 GB of an 8 GB file there, the answer is UINT32_MAX; once all 8 GB are there, it is
    // ErrDataOutOfRange.
    return StoreSize(available < source_.Size() ? std::min<uint64_t>(available, UINT32_MAX) : available,
                     size);
  }

  ResultCode FileSizeLater(uint32_t* size, DataCompletionProc completion, Slot reference) {
    return Submit({Request::kSize, size, 0, sizeof *size, completion, reference});
  }

  ResultCode QueueRead(void* destination, uint32_t offset, uint32_t count, Slot reference, Slot,
                       DataCompletionProc completion) {
    return Submit({Request::kRead, destination, offset, count, completion, reference});
  }

  ResultCode QueueRead64(void* destination, const Wide64* offset, uint32_t count, Slot reference, Slot,
                         DataCompletionProc completion) {
    return ReadLater(destination, count, offset, completion, reference);
  }

  ResultCode ReadLater(void* destination, uint32_t count, const Wide64* offset, DataCompletionProc completion,
                       Slot reference) {
    if (!offset) return ErrBadParameter;
    // The offset is read now, so the caller's variable need not live until the completion.
    return Submit({Request::kRead, destination, LoadNative<uint64_t>(offset), count, completion, reference});
  }

  // ---- Requests

  ResultCode Submit(Request request) {
    // A null buffer passes for a read of 0 bytes.
    if (!source_.IsOpen() || (!request.buffer && request.count > 0)) return ErrBadParameter;
    // Without a completion the request is served now, ahead of those queued, and its result is the
    // answer.
    if (!request.completion) return Perform(request);
    request.serial = next_serial_++;
    pending_->push_back(request);
    return ResultOK;
  }

  ResultCode Perform(const Request& request) {
    if (request.kind == Request::kSize) return FileSize(static_cast<uint32_t*>(request.buffer));
    return source_.Read(request.offset, {static_cast<uint8_t*>(request.buffer), request.count});
  }

  // A read waits while its range is answered with ErrDataOutOfRange. Any other failure does not
  // hold it back, so that Perform can report it to the completion. Size requests do not wait.
  bool Waits(const Request& request) const {
    return request.kind == Request::kRead &&
           source_.CheckRange(request.offset, request.count) == ErrDataOutOfRange;
  }

  // A completion may make requests, which wait for the next call, and it may close this handler.
  ResultCode Complete(const std::function<bool(const Request&)>& is_due, bool cancel) {
    // The handler holds the one lasting reference to the list, so an expired pointer means that a
    // completion has closed the handler. It is tested before members are touched again.
    const std::weak_ptr<std::list<Request>> pending = pending_;
    // Marks off requests made by completions. If the next serial is 7, requests 0 to 6 may run,
    // and one added meanwhile gets 7 and ends the loop, as the list is in serial order.
    const uint64_t end_serial = next_serial_;
    while (!pending.expired()) {
      const auto due = std::ranges::find_if(*pending_, is_due);
      if (due == pending_->end() || due->serial >= end_serial) break;
      // Copied and erased before the completion runs, which may call back into this handler and
      // must not find the same request again.
      const Request request = *due;
      pending_->erase(due);
      // The read is done before the completion is entered; a canceled request is not read at all.
      // This handler may be gone when the call returns.
      request.completion(request.buffer, request.reference, cancel ? ErrAborted : Perform(request));
    }
    return ResultOK;
  }

  ResultCode GiveTime() {
    // A read whose bytes are not there yet is passed over, and a later request that can be served
    // goes ahead of it.
    return Complete([this](const Request& request) { return !Waits(request); }, /*cancel=*/false);
  }

  ResultCode CompleteRead(void* buffer, bool cancel) {
    // Takes all requests for the buffer without asking whether their bytes have arrived. What a
    // read then answers goes to its completion, not to the caller.
    return Complete([buffer](const Request& request) { return request.buffer == buffer; }, cancel);
  }

  std::optional<DataLocation> location_;
  DataSource source_;
  // Shared so that Complete can watch it through a weak pointer while completions run.
  std::shared_ptr<std::list<Request>> pending_ = std::make_shared<std::list<Request>>();
  uint64_t next_serial_ = 0;
};

// One class under three subtypes. OwnType reads the subtype back to know how AssignReference has
// to read its handle.
[[maybe_unused]] const Component kDataHandlers[] = {
    RegisterHostComponent<DataHandler>(kDataHandlerType, kFileReferenceType, "File data handler"),
    RegisterHostComponent<DataHandler>(kDataHandlerType, kBlockReferenceType, "Block data handler"),
    RegisterHostComponent<DataHandler>(kDataHandlerType, kURLReferenceType, "URL data handler"),
};

}  // namespace
}  // namespace ferrolink::host
