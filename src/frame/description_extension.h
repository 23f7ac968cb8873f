// Reading the extensions of an image description.
#pragma once

#include "frame/byte_reader.h"
#include "frame/guards.h"

namespace ferrolink {

// The first extension of a type, for the length of a scope. False when it could not be fetched.
class ImageDescExtension {
 public:
  ImageDescExtension(ImageDescHandle description, FourCharTag type)
      : status_(FetchDescriptionExtension(description, block_.Out(), type, 1)) {}

  explicit operator bool() const { return status_ == ResultOK; }
  ResultCode Status() const { return status_; }

  // Holds until the next call that may allocate.
  ByteReader Reader() const { return ByteReader({*block_.Get(), MovableBlockSize(block_.Get())}); }

 private:
  OwnedBlock<> block_;
  ResultCode status_;
};

}  // namespace ferrolink
