// A small H.261 coder, for making streams whose pictures are known.
#pragma once

#include "codecs/video/h261/code_tables.h"
#include "tests/support/h261_model.h"

namespace ferrolink::test::h261 {

inline constexpr FourCharTag kCodecType = "h261"_tag;

// Writes the syntax, sound or not:  Writer().StartPicture().StartGob(1).Add(macroblock).Bits("0000 001")
class Writer {
 public:
  Writer& Bits(Codeword word);
  Writer& Number(int value, int count) { return Bits({static_cast<uint32_t>(value), count}); }
  Writer& Zeros(int count);

  Writer& StartPicture(int spare_bytes = 0);
  Writer& StartGob(int group_number, int quantiser = 8, int spare_bytes = 0);
  Writer& Add(const Macroblock& macroblock);

  // Filled up with zeros.
  const Bytes& Get() const { return bytes_; }
  operator Bytes() const { return bytes_; }

 private:
  Writer& Spare(int count);
  void AddBlock(const Levels& levels, bool intra);

  Bytes bytes_;
  size_t bit_count_ = 0;
  int last_index_ = -1;
  H261MotionVector last_vector_ = {};
};

// A smooth coloured ground with sharp discs on it, looked at from `pan`.
Picture Scene(const H261PictureFormat& format, Position pan = {});

// Codes one sequence. Types are picked by chance, so that all ten occur.
class Coder {
 public:
  explicit Coder(const H261PictureFormat& format) : decoded_(format) {}

  Bytes IntraPicture(const Picture& source, int quantiser);
  // Vectors lie near `motion`.
  Bytes InterPicture(const Picture& source, int quantiser, H261MotionVector motion);
  // Any vectors, patterns and levels that the syntax allows, whatever they look like.
  Bytes WildPicture();

  // What a decoder must make of the last picture.
  const Picture& Decoded() const { return decoded_; }

 private:
  // `choose(macroblock, origin)` fills in a macroblock, or answers false to skip it.
  template <class Choose>
  Bytes CodePicture(int quantiser, Choose choose);
  void SetVector(Macroblock& macroblock, Position origin, H261MotionVector wanted) const;
  void Quantise(const Picture& source, Position origin, Macroblock& macroblock) const;

  Picture decoded_;
  Random random_;
};

}  // namespace ferrolink::test::h261
