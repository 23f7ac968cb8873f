// The storage of a Curve instance.
#pragma once

#include "frame/records/service_types.h"

namespace ferrolink::curve {

struct CurveGlobals {
  ComponentInstance self;
  ComponentInstance target;
  ComponentInstance delegate;
  PixelFormatList wanted_formats;
};

}  // namespace ferrolink::curve
