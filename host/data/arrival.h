// Lets a test or a demonstration play a file that is still on its way.
#pragma once

#include <optional>
#include <vector>

#include "host/data/references.h"

namespace ferrolink::host {

struct TimeHints {
  uint32_t flags;
  uint32_t priority;
  int32_t scale;
  TimeValue start;
  TimeValue end;
  bool operator==(const TimeHints&) const = default;
};

// While one lives, the file or block streams: its size is known, but only its first bytes can be read.
//
//   DataArrival arrival(path);
//   arrival.available = 4096;
class DataArrival {
 public:
  static constexpr uint64_t kEverything = UINT64_MAX;

  explicit DataArrival(const std::filesystem::path& file);
  explicit DataArrival(Handle block);
  DataArrival(const DataArrival&) = delete;
  DataArrival& operator=(const DataArrival&) = delete;
  ~DataArrival();

  // Null for data that are simply there.
  static DataArrival* Of(const DataLocation& location);

  uint64_t available = 0;
  std::vector<int16_t> missing_calls;  // The `DataHandlerCalls` that handlers of these data do not serve.
  std::optional<TimeHints> hints;      // The latest that a handler of these data was given.

 private:
  DataLocation location_;
};

}  // namespace ferrolink::host
