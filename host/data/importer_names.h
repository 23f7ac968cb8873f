// What the registrations say about the files that each importer reads.
#pragma once

#include <vector>

#include "host/data/references.h"

namespace ferrolink::host {

struct ImporterCandidate {
  Component component;  // Never an alias.
  bool is_named;        // By the data's MIME type or by the extension of their name.
};

// Every importer of that component type, once: those for the MIME type, those for the extension, the rest.
std::vector<ImporterCandidate> ImportersByName(FourCharTag importer_type, const DataLocation& location);

}  // namespace ferrolink::host
