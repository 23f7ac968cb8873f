// The six path tweens. The Curve decompressor does their geometry, and the subtype says what is made of it.
#include <algorithm>

#include "frame/instance.h"
#include "media/tween/arithmetic.h"
#include "media/tween/tweener.h"

namespace ferrolink::tween {
namespace {

constexpr uint32_t kFirstContour = 0;  // To the calls that read points.

// `Open` sets the subtype and the decompressor, which outlast a single tween; the path and what is
// measured from it belong to the tween last initialized.
struct PathTweenGlobals {
  FourCharTag subtype;
  ComponentInstance curve;

  uint8_t* path;  // Null for a tween without data.
  Fixed16 length;
  FixedXY first, last;  // The ends of the first contour.
  bool has_initial_rotation;
  Matrix3x3 initial_rotation;

  bool relative;
  FixedXY previous;  // Where the latest relative value has led.
};

bool FollowsAxis(const PathTweenGlobals& globals) {
  return globals.subtype == kPathXToYTween || globals.subtype == kPathYToXTween;
}

ResultCode Open(PathTweenGlobals& globals, ComponentInstance self) {
  globals.subtype = OwnDescription(self).subtype;
  return OpenFirstComponentChecked(kImageDecompressorType, kCurveCodecType, &globals.curve);
}

// The path is not freed here; that is left to `Reset`.
void Close(PathTweenGlobals& globals) { ReleaseInstance(globals.curve); }

void Reset(PathTweenGlobals& globals) {
  FreeFixedBlock(globals.path);
  // The designated members survive and the rest return to zero. Without the subtype and the
  // decompressor the instance could not take another tween.
  globals = {.subtype = globals.subtype, .curve = globals.curve, .relative = globals.relative};
}

// ---- Reading the tween

ResultCode ReadOptions(PathTweenGlobals& globals, Atom tween) {
  // A tween without a flags atom keeps the setting that is already in the globals, which is why
  // `Reset` carries it over.
  uint32_t flags = globals.relative ? kTweenIsRelative : 0;
  if (const ResultCode error = tween.Child(kTweenFlagsAtom).ReadBigEndian(flags)) return error;
  globals.relative = flags & kTweenIsRelative;

  if (const Atom rotation = tween.Child(kTweenRotationAtom)) {
    Fixed16 turns = 0;
    if (const ResultCode error = rotation.ReadBigEndian(turns)) return error;
    // A stored 1.25 turns loses its whole turn and becomes 0.25, which makes a rotation of 90
    // degrees.
    globals.initial_rotation = RotationByTurns(turns);
    globals.has_initial_rotation = true;
  }
  return ResultOK;
}

// Empty when the stream ends, or is damaged, before it has given a path atom.
ByteSpan FindPath(ByteSpan stream) {
  for (ByteReader in(stream);;) {
    const uint32_t size = in.Big32();
    const FourCharTag type = in.Big32();
    // Tested before the subtraction below, which would wrap to a huge length for a size smaller
    // than the header. Each round reads at least the eight header bytes, so a stream without a
    // path runs out and the loop ends.
    if (in.RanShort() || size < kVectorAtomHeaderBytes || type == kEndAtom) return {};
    const ByteSpan data = in.Take(size - kVectorAtomHeaderBytes);
    if (type == kPathAtom) return data;
  }
}

ResultCode KeepPath(PathTweenGlobals& globals, ByteSpan stream) {
  const ByteSpan path = FindPath(stream);
  // A stream without a path atom arrives here as an empty span and is refused by the same test.
  if (!HoldsCurvePath(path.data(), path.size())) return ErrBadTweenData;
  // The path is copied because later calls need it, while the stream pointer belongs to the atom
  // container and is used during `Initialize` alone.
  globals.path = static_cast<uint8_t*>(NewFixedBlock(path.size()));
  if (!globals.path) return LastMemoryError();
  std::ranges::copy(path, globals.path);
  return ResultOK;
}

ResultCode MeasurePath(PathTweenGlobals& globals) {
  int32_t count = 0;
  // Both stay false for a contour without points, so such a path is refused for the axis subtypes
  // below and accepted for the others.
  bool first_on_curve = false, last_on_curve = false;
  GetInfoOrPointCountCall(globals.curve, globals.path, kFirstContour, &count);
  if (count > 0) {
    CurveReadPathPointCall(globals.curve, globals.path, kFirstContour, 0, &globals.first, &first_on_curve);
    CurveReadPathPointCall(globals.curve, globals.path, kFirstContour, count - 1, &globals.last,
                           &last_on_curve);
  }
  // These subtypes take their range from the two end points. A control point off the curve is not
  // a place on the path, so it cannot serve as an end.
  if (FollowsAxis(globals) && !(first_on_curve && last_on_curve)) return ErrBadTweenData;
  // Relative values count from the start of the path: if it begins at y 10 and the results are 12
  // and then 15, the values sent are 2 and 3.
  globals.previous = globals.first;

  Wide64 length = 0;
  const ResultCode error = CurveContourLengthCall(globals.curve, globals.path, kAllContours, &length);
  globals.length = static_cast<Fixed16>(length);
  return error;
}

ResultCode Initialize(PathTweenGlobals& globals, Atom tween, Atom data) {
  int32_t size = 0;
  const uint8_t* stream = nullptr;
  if (const ResultCode error = AtomDataPointer(data.container, data.ref, &size, &stream)) return error;
  // The options are read even for a tween without data, which then succeeds with a null path.
  if (const ResultCode error = ReadOptions(globals, tween); error || size == 0) return error;
  if (const ResultCode error = KeepPath(globals, {stream, static_cast<size_t>(size)})) return error;
  return MeasurePath(globals);
}

// ---- Computing values

// Steps wrap, so that their sum is right even when one of them is too long for a `Fixed16`.
Fixed16 StepTo(Fixed16 coordinate, Fixed16& previous) {
  // From 30000.0 to -30000.0 the step is -60000.0, which wraps to 5536.0. Adding that to 30000.0
  // wraps again and arrives at -30000.0.
  return static_cast<Fixed16>(Wide64{coordinate} - std::exchange(previous, coordinate));
}

void SendCrossing(PathTweenGlobals& globals, TweenRecord& record) {
  const bool x_is_given = globals.subtype == kPathXToYTween;
  // Member pointers let one body serve both directions: one coordinate is moved along, the other
  // is looked up on the path.
  const auto given = x_is_given ? &FixedXY::x : &FixedXY::y;
  const auto wanted = x_is_given ? &FixedXY::y : &FixedXY::x;
  // With ends at 100.0 and 300.0, position 0.25 looks for the crossing at 150.0. The position runs
  // evenly along the axis, not along the length of the curve.
  const Fixed16 at = Between(globals.first.*given, globals.last.*given, record.position);
  Fixed16 value = kNoCrossing;
  CurveCrossingCoordinateCall(globals.curve, globals.path, at, x_is_given, &value);
  if (globals.relative) value = StepTo(value, globals.previous.*wanted);
  record.Send(&value, sizeof value);
}

Matrix3x3 MatrixAt(const PathTweenGlobals& globals, FixedXY point, FixedXY tangent) {
  Matrix3x3 matrix = kIdentityMatrix;
  if (globals.subtype != kPathToTranslationTween) {
    // The tangent serves as cosine and sine. A tangent of (0, 1) gives a and d of 0, b of 1 and c
    // of -1, a quarter turn; the default (1, 0) leaves the identity.
    matrix.a = matrix.d = tangent.x;
    matrix.b = tangent.y;
    matrix.c = -tangent.y;
    if (globals.has_initial_rotation) ConcatenateMatrix(&globals.initial_rotation, &matrix);
  }
  // The place is written after the rotations have been joined, so the initial rotation does not
  // move it.
  if (globals.subtype != kPathToRotationTween) {
    matrix.tx = point.x;
    matrix.ty = point.y;
  }
  return matrix;
}

void SendPlace(PathTweenGlobals& globals, TweenRecord& record) {
  // The call writes no point for a path that has none, and no tangent where the path stands still.
  FixedXY point = {}, tangent = {kFixedOne, 0};
  // Position 0.5 on a path of length 200.0 asks for the point at 100.0. Both the length and the
  // lookup cover all contours, so they have to be changed together.
  const Fixed16 distance = FixedProduct(record.position, globals.length);
  CurvePointAtLengthCall(globals.curve, globals.path, kAllContours, distance, &point, &tangent);
  // Only the place becomes a step. The tangent is left alone, so the rotation in a matrix is
  // absolute even for a relative tween.
  if (globals.relative) point = {StepTo(point.x, globals.previous.x), StepTo(point.y, globals.previous.y)};

  if (globals.subtype == kPathToPointTween) {
    record.Send(&point, sizeof point);
  } else {
    const Matrix3x3 matrix = MatrixAt(globals, point, tangent);
    record.Send(&matrix, sizeof matrix);
  }
}

ResultCode ComputeTweenValue(PathTweenGlobals& globals, TweenRecord& record) {
  if (FollowsAxis(globals)) {
    SendCrossing(globals, record);
  } else {
    SendPlace(globals, record);
  }
  return ResultOK;
}

}  // namespace

FERROLINK_EXPORT Slot PathTweenComponentDispatch(ComponentCallBlock* call, void* storage) {
  return DispatchTweener<PathTweenGlobals>(call, storage);
}

}  // namespace ferrolink::tween
