#pragma once

#include "frame/records/numbers.h"

namespace ferrolink {

// The status of a handler or a host service. Only success is zero, so failures are passed up with
//   if (const ResultCode error = Step()) return error;
enum ResultCode : int32_t {
#define FERROLINK_RESULT(name, value, meaning) name = (value),
#include "frame/records/result_table.h"
};

// Reads an answer as a status: its low 16 bits count, except in the one 32-bit code.
constexpr ResultCode StatusOf(int32_t answer) {
  return answer == ErrBadSelector ? ErrBadSelector : static_cast<ResultCode>(static_cast<int16_t>(answer));
}

// Also recognises the code after someone on the way has cut it to 16 bits.
constexpr bool IsBadSelector(ResultCode status) {
  return static_cast<int16_t>(status) == static_cast<int16_t>(ErrBadSelector);
}

}  // namespace ferrolink
