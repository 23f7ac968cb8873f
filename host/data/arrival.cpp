/*
 * Keeps a list of the living DataArrival objects, which enter it when constructed and leave it
 * when destroyed, so its plain pointers stay valid. Lookup compares block and normalized path, and
 * the earliest match wins.
 */
#include "host/data/arrival.h"

#include "host/data/urls.h"

namespace ferrolink::host {
namespace {

std::vector<DataArrival*> arrivals;

}  // namespace

DataArrival::DataArrival(const std::filesystem::path& file)
    : location_{.file = AbsolutePath(file).lexically_normal()} {
  arrivals.push_back(this);
}

DataArrival::DataArrival(Handle block) : location_{.block = block} { arrivals.push_back(this); }

DataArrival::~DataArrival() { std::erase(arrivals, this); }

DataArrival* DataArrival::Of(const DataLocation& location) {
  for (DataArrival* arrival : arrivals) {
    const DataLocation& own = arrival->location_;
    if (own.block == location.block && own.file == location.file.lexically_normal()) return arrival;
  }
  return nullptr;
}

}  // namespace ferrolink::host
