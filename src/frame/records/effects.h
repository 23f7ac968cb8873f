// What the generic effect hands the specific effects and the host's blender.
#pragma once

namespace ferrolink {

struct EffectFrameParams;
struct EffectSourceRecord;

}  // namespace ferrolink
