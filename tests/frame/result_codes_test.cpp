#include "frame/records/result_codes.h"

#include <gtest/gtest.h>

namespace ferrolink {
namespace {

// The host and the components that the library calls compare answers with these values, so each must be
// exactly the number that they know it by.
TEST(ResultCodes, HaveTheValuesThatTheirCallersKnow) {
  const struct {
    ResultCode code;
    int32_t value;
  } cases[] = {
      {ResultOK, 0},
      {ResultNoFrame, -1},
      {ErrEndOfFile, -39},
      {ErrBadParameter, -50},
      {ErrOutOfMemory, -108},
      {ErrParseStopped, -128},
      {ErrCodecInfoMissing, -192},
      {ErrNoFreeSourceSlot, -203},
      {ErrWrongFormat, -206},
      {ErrNoSoundDecompressor, -223},
      {ErrNoSource, -231},
      {ErrNoDataHandler, -2003},
      {ErrNoBaseComponent, -2004},
      {ErrBadTweenData, -2008},
      {ErrTrackMissing, -2009},
      {ErrNoLinkedMovie, -2010},
      {ErrNoDrawRoutine, -2034},
      {ErrCannotImport, -2048},
      {ErrNoEffectSources, -2060},
      {ErrUnknownEffectSource, -2061},
      {ErrInvalidSprite, -2067},
      {ErrBadImageIndex, -2068},
      {ErrUnknownSpriteID, -2069},
      {ErrAtomNotFound, -2101},
      {ErrAtomHasChildren, -2102},
      {ErrDuplicateSpriteID, -2105},
      {ErrMalformedAtom, -2106},
      {ErrDataOutOfRange, -2149},
      {ErrUnsupportedInfoSelector, -2164},
      {ErrCodecFailed, -8960},
      {ErrNotImplemented, -8962},
      {ErrDataProcFailed, -8966},
      {ErrAborted, -8967},
      {ErrBadCompressedData, -8969},
      {ErrUnsupportedDestination, -8972},
      {ErrCannotSchedule, -8974},
      {ErrNoFreeFrame, -8975},
      {ErrHostEntryMissing, -2094},
      {ErrHostLibraryMissing, -2095},
      {ErrBadSelector, static_cast<int32_t>(0x80008002)},
  };
  for (const auto& [code, value] : cases) EXPECT_EQ(int32_t{code}, value);
}

// An answer counts in its low 16 bits, but for the one 32-bit code, which is also known when it was cut.
TEST(ResultCodes, AnAnswerIsReadInItsLow16Bits) {
  EXPECT_EQ(StatusOf(0x0001FFCE), ErrBadParameter);
  EXPECT_EQ(StatusOf(static_cast<int32_t>(0xFFFFFFCE)), ErrBadParameter);
  EXPECT_EQ(StatusOf(0x00010000), ResultOK);
  EXPECT_EQ(StatusOf(static_cast<int32_t>(0x80008002)), ErrBadSelector);
  EXPECT_TRUE(IsBadSelector(static_cast<ResultCode>(static_cast<int16_t>(0x8002))));
  EXPECT_TRUE(IsBadSelector(ErrBadSelector));
  EXPECT_FALSE(IsBadSelector(static_cast<ResultCode>(0x8003)));
}

}  // namespace
}  // namespace ferrolink
