// Decodes the leaves of a plane's cell tree.
#pragma once

#include "codecs/video/indeo3/tables.h"
#include "frame/byte_reader.h"

namespace ferrolink::indeo3 {

// A cell's samples, known to lie inside their plane, and likewise its predictor.
struct CellSamples {
  uint8_t* first;
  uint8_t* reference;  // Null for an intra cell.
  ptrdiff_t pitch;
  int width;
  int height;
  bool at_top;  // Of the plane.

  uint8_t* PredictorRow() const { return reference ? reference : first - pitch; }
};

// What a frame says about codebooks.
struct BookChoice {
  const Tables* tables;  // Without them, VQ cells cannot be decoded.
  int offset;
  AlternateBooks alternates;
};

enum class CellResult {
  kDone,
  kPartlyLeft,  // Done, but some samples are what they were before.
  kEndOfPlane,  // A code that has no place here; the rest of the plane stays as it is.
  kDamaged,
  kNeedsTables,
};

void CopyCell(const CellSamples& cell);

// Reads the byte with the mode and the codebook, then the blocks.
CellResult DecodeVQCell(const CellSamples& cell, const BookChoice& choice, ByteReader& in);

}  // namespace ferrolink::indeo3
