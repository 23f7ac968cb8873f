/*
 * Turns result codes, four-character codes and raw bytes into one-line text, and typed codes back
 * into tags. `Check` leads from status codes to exceptions: whatever is not `ResultOK` goes
 * through `DescribeStatus` into a `Failure`. Both forms of `DescribeStatus` search one table,
 * built from the result list. `Progress` rewrites a single line on the error stream and remembers
 * it, to skip repeats and to know how much to blank.
 */
#include "tools/cli/console.h"

#include <algorithm>

namespace ferrolink::cli {
namespace {

constexpr uint8_t kCopyrightSign = 0xA9;

// Printable ASCII stands as it is; any other byte is written as \xNN.
void AppendShownByte(uint8_t byte, std::string& text) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  if (byte >= ' ' && byte <= '~') {
    text += static_cast<char>(byte);
  } else {
    text += {'\\', 'x', kDigits[byte / 16], kDigits[byte % 16]};
  }
}

struct Status {
  ResultCode code;
  const char* name;
  const char* meaning;
};

constexpr Status kStatuses[] = {
#define FERROLINK_RESULT(name, value, meaning) {name, #name, meaning},
#include "frame/records/result_table.h"
};

}  // namespace

// A status outside the table reads "failed" and its number, with no name.
std::string DescribeStatus(ResultCode status) {
  const auto known = std::ranges::find(kStatuses, status, &Status::code);
  return DescribeStatus(status, known == std::end(kStatuses) ? "failed" : known->meaning);
}

std::string DescribeStatus(ResultCode status, std::string_view meaning) {
  const auto known = std::ranges::find(kStatuses, status, &Status::code);
  const std::string name = known == std::end(kStatuses) ? "" : std::string(known->name) + ", ";
  return std::string(meaning) + " (" + name + std::to_string(status) + ")";
}

void Check(ResultCode status, const std::string& where) {
  if (status != ResultOK) throw Failure(where + ": " + DescribeStatus(status));
}

std::string FormatTag(FourCharTag tag) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const auto byte = static_cast<uint8_t>(tag >> shift);
    if (byte == kCopyrightSign) {
      text += "©";
    } else {
      AppendShownByte(byte, text);
    }
  }
  return text;
}

std::string FormatBytes(std::span<const uint8_t> bytes) {
  std::string text;
  for (const uint8_t byte : bytes) AppendShownByte(byte, text);
  return text;
}

FourCharTag ParseTag(const std::string& text) {
  if (text.empty() || text.size() > sizeof(FourCharTag)) {
    throw UsageError("a code has one to four characters: " + text);
  }
  // The first character lands in the highest byte, where `FormatTag` starts reading: "ab" gives
  // 0x61622020.
  FourCharTag tag = 0;
  for (size_t i = 0; i < sizeof tag; ++i)
    tag = tag << 8 | static_cast<uint8_t>(i < text.size() ? text[i] : ' ');
  return tag;
}

// A total of at least 1 keeps `Show` from dividing by zero. The console is held by reference and
// must outlive this object.
Progress::Progress(const Console& console, std::string label, int64_t total)
    : console_(console), label_(std::move(label)), total_(std::max<int64_t>(total, 1)) {}

Progress::~Progress() {
  if (!shown_.empty()) console_.errors << '\r' << std::string(shown_.size(), ' ') << '\r' << std::flush;
}

void Progress::Show(int64_t done) {
  if (!console_.shows_progress) return;
  // Capped at 100% and rounded down: 2 of 3 shows 66%.
  const std::string line = label_ + ": " + std::to_string(std::min(done, total_) * 100 / total_) + "%";
  if (line != shown_) console_.errors << '\r' << (shown_ = line) << std::flush;
}

}  // namespace ferrolink::cli
