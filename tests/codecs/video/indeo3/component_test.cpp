/*
 * Drives the Indeo codec from the host's side, from an image description to the pixels on a
 * canvas. A test describes a picture, begins a sequence on a Canvas and draws a frame, then looks
 * at the result code, the pixels and what surrounds them. Most frames come from GreyFrame, with
 * single bytes changed by With where a header is to be refused. VideoFrames takes real frames out
 * of a sample clip for two further tests, which are skipped without that clip.
 */
#include <gmock/gmock.h>

#include "codecs/video/indeo3/plane_decoder.h"
#include "host/system/attributes.h"
#include "tests/support/canvas.h"
#include "tests/support/files.h"
#include "tests/support/host.h"
#include "tests/support/indeo3.h"

namespace ferrolink::indeo3 {
namespace {

using test::Bytes;
using test::Canvas;
using testing::Each;

host::UniqueDescription Describe(int width, int height, FourCharTag type = "IV32"_tag) {
  return host::NewDescription(type, width, height, 24);
}

// Every plane repeats its border, which takes no tables.
Bytes GreyFrame() {
  // The codes mean no motion, no coded data, and a copy of the row above. None of them depends on
  // a size, so one frame serves pictures of all the sizes below.
  const Bytes plane = test::IndeoPlaneWriter().Tree({2, 2, 0});
  return test::IndeoFrame({plane, plane, plane});
}

Bytes With(Bytes frame, size_t at, uint8_t value) {
  frame[at] = value;
  return frame;
}

TEST(Indeo, DrawsInTheDestinationRectangleUnderEveryCodecType) {
  for (const FourCharTag type : {"IV31"_tag, "iv31"_tag, "IV32"_tag, "iv32"_tag}) {
    // The border's 64 is doubled to 0x80 in every byte. The signed format moves chrominance by
    // 128, which turns its 0x80 into 0x00 and the pixel into 0x8000.
    const bool is_signed = type == "iv32"_tag;
    const Canvas canvas(is_signed ? kFormatYUVU : kFormatYUVS, 22, 7);
    auto sequence = canvas.Begin(Describe(22, 7, type).get(), {.piece_bytes = type == "IV31"_tag ? 100 : 0});
    EXPECT_EQ(sequence.Draw(GreyFrame()), ResultOK);
    EXPECT_TRUE(sequence.DrawsDirectly());
    EXPECT_THAT(canvas.Pixels(), Each(is_signed ? 0x8000 : 0x8080));
    EXPECT_TRUE(canvas.SurroundIsIntact());
  }
}

// A band of more than three lines is drawn; a lower one is decoded for the frames after it, but not drawn.
TEST(Indeo, OnlyBandsOfMoreThanThreeLinesAreDrawn) {
  for (const int height : {3, 4}) {
    const Canvas canvas(kFormatYUVS, 16, height);
    EXPECT_EQ(canvas.Begin(Describe(16, height).get()).Draw(GreyFrame()), ResultOK) << height;
    if (height > 3) {
      EXPECT_THAT(canvas.Pixels(), Each(0x8080));
    } else {
      EXPECT_EQ(canvas.Pixels(), canvas.Before());
    }
  }
}

// A damaged header is also told to the debugger, in the codec's own words; other failures are not.
TEST(Indeo, FramesThatDrawNothing) {
  constexpr const char* kChecksum = "Frame header checksum error";
  constexpr const char* kBitstream = "Bad bitstream header";
  // The data size starts at byte 20. The value 0x80 there marks a null frame, which succeeds
  // without drawing.
  const Bytes grey = GreyFrame(), null_frame = With(With(grey, 20, 0x80), 21, 0);
  // The frame header is bytes 0 to 15, with its check word at 8 to 11. The bitstream header is
  // bytes 16 to 63, with the version at 16 and the flags at 18. A frame cut in its first header is
  // bad data when it lies in memory, but a failed load when it comes in pieces. "Frame header
  // alone" shows that the check word is tested before the second header is missed.
  const struct {
    const char* what;
    Bytes frame;
    ResultCode result;
    const char* told = "";
    host::DecompressionOptions options = {};
  } cases[] = {
      {"null frame", null_frame, ResultOK},
      {"null frame that ends with its size", {null_frame.begin(), null_frame.begin() + 32}, ResultOK},
      {"null frame that ends with its data size", {null_frame.begin(), null_frame.begin() + 24}, ResultOK},
      {"null frame cut in its data size",
       {null_frame.begin(), null_frame.begin() + 23},
       ErrBadCompressedData},
      {"null frame whose bitstream fills the buffer",
       null_frame,
       ResultOK,
       "",
       {.piece_bytes = static_cast<int>(null_frame.size() - sizeof(FrameHeader))}},
      {"check word", With(grey, 8, grey[8] ^ 1), ErrCodecFailed, kChecksum},
      {"check word's last byte", With(grey, 11, grey[11] ^ 0x80), ErrCodecFailed, kChecksum},
      {"check word of a loaded frame",
       With(grey, 8, grey[8] ^ 1),
       ErrCodecFailed,
       kChecksum,
       {.piece_bytes = 100}},
      {"version", With(grey, 16, 31), ErrCodecFailed, kBitstream},
      {"version's high byte", With(grey, 17, 1), ErrCodecFailed, kBitstream},
      {"flag 0x02", With(grey, 18, 0x02), ErrCodecFailed, kBitstream},
      {"flag 0x10", With(grey, 18, 0x10), ErrCodecFailed, kBitstream},
      {"flag 0x20", With(grey, 18, 0x20), ErrCodecFailed, kBitstream},
      {"plane offset", With(grey, 35, 0xFF), ErrBadCompressedData},
      {"frame header alone", With({grey.begin(), grey.begin() + 16}, 8, grey[8] ^ 1), ErrCodecFailed,
       kChecksum},
      {"cut in the frame header", {grey.begin(), grey.begin() + 15}, ErrBadCompressedData},
      {"cut in the frame header of a loaded frame",
       {grey.begin(), grey.begin() + 15},
       ErrDataProcFailed,
       "",
       {.piece_bytes = 100}},
      {"cut in the bitstream header", {grey.begin(), grey.begin() + 63}, ErrBadCompressedData},
      {"cut in the last plane", {grey.begin(), grey.end() - 1}, ErrBadCompressedData},
      {"larger than the buffer", grey, ErrDataProcFailed, "", {.piece_bytes = 32}},
      {"failing to load", grey, ErrDataProcFailed, "", {.piece_bytes = 100, .failing_request = 1}},
  };
  std::string& told = host::TheSystemProfile().last_debug_text;
  for (const auto& [what, frame, result, text, options] : cases) {
    // The text belongs to the one system profile, so without this a case would still see the
    // message of the case before.
    told.clear();
    const Canvas canvas(kFormatYUVS, 16, 16);
    EXPECT_EQ(canvas.Begin(Describe(16, 16).get(), options).Draw(frame), result) << what;
    EXPECT_EQ(told, text) << what;
    EXPECT_EQ(canvas.Pixels(), canvas.Before()) << what;
  }
}

// Flags other than those that the header refuses are read past: 0x01, 0x04, 0x08, 0x40, 0x80 and the high
// byte.
TEST(Indeo, OtherFlagBitsAreAccepted) {
  for (const uint8_t flags : {0x01, 0x04, 0x08, 0x40, 0x80}) {
    const Canvas canvas(kFormatYUVS, 16, 16);
    EXPECT_EQ(canvas.Begin(Describe(16, 16).get()).Draw(With(GreyFrame(), 18, flags)), ResultOK)
        << int{flags};
    EXPECT_THAT(canvas.Pixels(), Each(0x8080)) << int{flags};
  }
}

TEST(Indeo, PlanesFollowAChangeOfSize) {
  // One instance draws all the sizes, so its planes have to be made anew between them: larger from
  // 8 to 200, smaller from 200 to 12, and then with a change of height alone.
  const host::UniqueInstance codec = test::Open(kImageDecompressorType, "IV32"_tag);
  for (const auto& [width, height] : {std::pair{8, 8}, {200, 200}, {12, 12}, {12, 4}, {12, 64}}) {
    const Canvas canvas(kFormatYUVS, width, height);
    ASSERT_EQ(canvas.DrawStraight(codec.get(), Describe(width, height).get(), GreyFrame()), ResultOK);
    EXPECT_THAT(canvas.Pixels(), Each(0x8080)) << width << " x " << height;
    EXPECT_TRUE(canvas.SurroundIsIntact()) << width << " x " << height;
  }
}

// The chunks of stream 0 that hold data.
std::vector<Bytes> VideoFrames(const Bytes& file) {
  std::vector<Bytes> frames;
  // The first chunk comes after the 12 bytes of the RIFF header.
  ByteReader in(ByteSpan(file).subspan(12));
  while (!in.AtEnd()) {
    const FourCharTag id = in.Big32();
    const uint32_t size = in.Little32();
    // Of a list just its type is taken, so that the loop walks on into the chunks inside it. Other
    // chunks are taken whole.
    const ByteSpan data = in.Take(id == "LIST"_tag ? 4 : size);
    if (id == "00dc"_tag && size > 0) frames.emplace_back(data.begin(), data.end());
    // Chunks start at even offsets, so data of odd size has a byte of padding after it.
    in.Skip(data.size() % 2);
  }
  return frames;
}

TEST(Indeo, RealFramesPassTheHeadersAndThenAskForTables) {
  FERROLINK_SAMPLE_OR_SKIP(path, "avi/indeo32-pcm-logo.avi");
  const std::vector<Bytes> frames = VideoFrames(test::ReadFile(path));
  ASSERT_GT(frames.size(), 10u);
  const Canvas canvas(kFormatYUVS, 320, 240);
  auto sequence = canvas.Begin(Describe(320, 240).get());
  for (const Bytes& frame : frames)
    EXPECT_EQ(sequence.Draw(frame), BuiltInTables() ? ResultOK : ErrNotImplemented);
  // Without built-in tables the refusal must come before the first pixel is written.
  EXPECT_EQ(canvas.Pixels() == canvas.Before(), !BuiltInTables());
}

// The clip's first chroma plane has only escape codes, which are the same in any tables.
TEST(Indeo, ARealCellTreeCoversItsPlaneAndEndsWithItsData) {
  FERROLINK_SAMPLE_OR_SKIP(path, "avi/indeo32-pcm-logo.avi");
  const Bytes frame = VideoFrames(test::ReadFile(path)).front();
  // The plane's data ends exactly after 46 bytes. The decoding with 45 has to fail, which proves
  // that the last byte is needed.
  const ByteSpan data = ByteSpan(frame).subspan(sizeof(FrameHeader) + sizeof(BitstreamHeader), 46);
  const test::IndeoPlanes planes(320, 240);
  const Plane& plane = planes.sets.a.u;
  const std::span samples(plane.samples, plane.width * plane.height);
  const auto decode = [&](ByteSpan bytes) {
    Ancestry ancestry;
    // Zero is not kMiddleSample, so a sample that no cell covers shows up in the last check.
    std::ranges::fill(samples, 0);
    return Indeo3DecodePlane(plane, planes.sets.b.u, kChromaStripWidth, bytes, {&test::MadeUpIndeoTables()},
                             ancestry);
  };
  EXPECT_EQ(decode(data.first(data.size() - 1)), ErrBadCompressedData);
  EXPECT_EQ(decode(data), ResultOK);
  EXPECT_THAT(Bytes(samples.begin(), samples.end()), Each(kMiddleSample));
}

TEST(Indeo, KeepsMemoryDiscipline) {
  // Made outside the function under check, so that its own memory plays no part there.
  const auto description = Describe(16, 8);
  EXPECT_EQ(test::CheckMemoryDiscipline([&] {
              const Canvas canvas(kFormatYUVS, 16, 8);
              const ResultCode error = canvas.Begin(description.get()).Draw(GreyFrame());
              // A run may end in an error, which goes back to the checker. The pixels count only
              // for a run that succeeds.
              if (!error) {
                EXPECT_THAT(canvas.Pixels(), Each(0x8080));
              }
              return error;
            }),
            "");
}

}  // namespace
}  // namespace ferrolink::indeo3
