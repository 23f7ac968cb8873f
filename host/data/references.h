// Data references: making them, and what they mean.
#pragma once

#include <filesystem>
#include <string>

#include "host/owners.h"

namespace ferrolink {

struct FileLocation {
  std::filesystem::path path;
};

}  // namespace ferrolink

namespace ferrolink::host {

// Each is null when memory is short. A block must outlive whatever reads it through its reference.
UniqueBlock<> FileReference(const std::filesystem::path& path);
UniqueBlock<> BlockReference(Handle block, std::string_view name = {}, std::string_view mime_type = {});
UniqueBlock<> URLReference(std::string_view url, std::string_view mime_type = {});

// Where the data of a reference are: in the block when there is one, else in the file.
struct DataLocation {
  Handle block = nullptr;
  std::filesystem::path file;  // Absolute.
  std::string name;            // Like the type, empty when it is not known.
  std::string mime_type;
  std::string url_tail;  // The query and fragment of a URL.
};

// Trusts nothing in the reference, and does not look for the file. A relative URL starts from the anchor's
// folder, or without an anchor from the current one.
ResultCode LocateData(Handle reference, FourCharTag type, DataLocation& location,
                      const DataLocation* anchor = nullptr);

}  // namespace ferrolink::host
