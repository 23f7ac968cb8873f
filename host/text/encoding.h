// The host's 8-bit character set, whose lower half is ASCII.
#pragma once

#include <string>
#include <string_view>

namespace ferrolink::host {

std::string HostTextToUTF8(std::string_view text);

}  // namespace ferrolink::host
