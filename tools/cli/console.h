// How commands talk to the person who runs them.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>

#include "frame/records/result_codes.h"

namespace ferrolink::cli {

struct Console {
  std::ostream& out;
  std::ostream& errors;
  bool shows_progress = false;
};

// Bad input or a failed component. The text is one line, such as "clip.avi: frame 12: damaged data".
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Arguments that parse but do not go together.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// "damaged data (ErrBadCompressedData, -8969)"
std::string DescribeStatus(ResultCode status);
// With a meaning that says more, in the case at hand, than the status's own.
std::string DescribeStatus(ResultCode status, std::string_view meaning);

// Throws a `Failure` that names `where` unless the status is success.
void Check(ResultCode status, const std::string& where);

// A code as it is shown, and as it is typed: one to four characters, padded with spaces.
std::string FormatTag(FourCharTag tag);
FourCharTag ParseTag(const std::string& text);
// Bytes of data shown the way the bytes of a code are, for items that hold no text.
std::string FormatBytes(std::span<const uint8_t> bytes);

// A line that counts work on a terminal, and is wiped when the work ends.
class Progress {
 public:
  Progress(const Console& console, std::string label, int64_t total);
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  ~Progress();

  void Show(int64_t done);

 private:
  const Console& console_;
  std::string label_;
  int64_t total_;
  std::string shown_;
};

}  // namespace ferrolink::cli
