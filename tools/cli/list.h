/*
 * Declares the list command, which prints a table unless `json` is set.
 */
#pragma once

#include "tools/cli/console.h"

namespace ferrolink::cli {

struct ListOptions {
  bool json = false;
};

void List(const ListOptions& options, const Console& console);

}  // namespace ferrolink::cli
