/*
 * Converts colours between the models and two hubs: RGB for CMYK, HSV, HLS and grey, XYZ for Yxy,
 * Luv, Lab and YIQ. `ModelToHub` and `HubToModel` choose the conversion, and the caller must know
 * which hub a model belongs to. Most colours become fractions, pass through one or more steps in
 * floating point, and are clamped and rounded at the very end. CMYK and grey stay in integers.
 * Nothing is kept between calls.
 */
#include "codecs/curve/color_models.h"

#include <algorithm>
#include <cmath>

namespace ferrolink::curve {
namespace {

// Three components as fractions of their range.
using Triple = std::array<double, 3>;
using Matrix = std::array<Triple, 3>;

// Reads three components; a fourth is dropped.
Triple Fractions(const Components& color) {
  constexpr double kFull = kFullComponent;
  return {color[0] / kFull, color[1] / kFull, color[2] / kFull};
}

// The fourth component comes back as 0.
Components Rounded(const Triple& color) {
  const auto round = [](double value) {
    // Clamped before the cast, so a colour out of range lands on the nearest end and does not wrap
    // round.
    return static_cast<uint16_t>(std::lround(std::clamp(value, 0.0, 1.0) * kFullComponent));
  };
  return {round(color[0]), round(color[1]), round(color[2])};
}

// Gives 0 for a zero divisor. Black and greys, which have no hue, saturation or chromaticity, thus
// need no branches of their own.
constexpr double Ratio(double a, double b) { return b != 0 ? a / b : 0; }

// A signed component with so many steps to the unit.
constexpr double kZeroStep = 0x8000;
// Zero is stored as 0x8000. With 64 steps, -10 becomes 32768 - 640 = 32128, here as a fraction of
// the full component.
constexpr double Centred(double value, double steps) { return (kZeroStep + value * steps) / kFullComponent; }
constexpr double Uncentred(double stored, double steps) {
  return (stored * kFullComponent - kZeroStep) / steps;
}

// ---- Hue

Triple RGBToHSV(const Triple& rgb) {
  const auto [red, green, blue] = rgb;
  const auto [least, most] = std::minmax({red, green, blue});
  const double chroma = most - least;
  // The hue in sixths of the circle, with red at 0, green at 2 and blue at 4. For (1, 0.5, 0) it
  // is 0.5. A grey takes the first branch and gets 0.
  const double sixths = most == red     ? Ratio(green - blue, chroma)
                        : most == green ? 2 + Ratio(blue - red, chroma)
                                        : 4 + Ratio(red - green, chroma);
  // Hues between blue and red come out negative beside red and are wrapped: (1, 0, 0.5) gives
  // -0.5, so 5.5 / 6.
  return {(sixths < 0 ? sixths + 6 : sixths) / 6, Ratio(chroma, most), most};
}

Triple HSVToRGB(const Triple& hsv) {
  const auto channel = [&](double offset) {
    // The remainder makes a hue of 1 the same as 0.
    const double sixths = std::fmod(6 * hsv[0] + offset, 6);
    // A channel is full where the clamp gives 0 and lowest where it gives 1. For hue 0.5 / 6 at
    // full saturation and value, red has 5.5 sixths and stays 1, green has 3.5 and gets 0.5, blue
    // has 1.5 and gets 0.
    return hsv[2] * (1 - hsv[1] * std::clamp(std::min(sixths, 4 - sixths), 0.0, 1.0));
  };
  return {channel(5), channel(3), channel(1)};
}

Triple HSVToHLS(const Triple& hsv) {
  const double lightness = hsv[2] * (1 - hsv[1] / 2);
  // Value 1 with saturation 0.5 has lightness 0.75 and saturation 0.25 / 0.25 = 1. At black and
  // white the divisor is 0, and so is the saturation.
  return {hsv[0], lightness, Ratio(hsv[2] - lightness, std::min(lightness, 1 - lightness))};
}

Triple HLSToHSV(const Triple& hls) {
  // The same colour on its way back: 0.75 + 1 * 0.25 = 1, then 2 * 0.25 / 1 = 0.5.
  const double value = hls[1] + hls[2] * std::min(hls[1], 1 - hls[1]);
  return {hls[0], 2 * Ratio(value - hls[1], value), value};
}

// ---- CIE

constexpr Triple kWhite = {0xF6D4 / 65536.0, 1, 0xD32B / 65536.0};
// Steps set the reach: 0x8000 / 32 lets Luv go down to -1024, 0x8000 / 64 lets Lab go down to
// -512. What lies beyond is clamped.
constexpr double kLuvSteps = 32, kLabSteps = 64;

// The cube root of perceived lightness, with its straight foot.
constexpr double kKnee = 6.0 / 29, kFoot = 4.0 / 29, kFootRun = 3 * kKnee * kKnee;
// The two pieces meet at the knee: there the straight one gives 2/29 + 4/29 = 6/29, the cube root
// of the limit. It also takes zero and negative values.
double Compress(double value) {
  return value > kKnee * kKnee * kKnee ? std::cbrt(value) : value / kFootRun + kFoot;
}
// Undoes `Compress`, so the limit is the knee itself and not its cube.
double Expand(double value) { return value > kKnee ? value * value * value : (value - kFoot) * kFootRun; }

// On a scale of 0 to 1: `Compress(0)` is 4/29, which gives 0.16 - 0.16 = 0, and white's 1 gives 1.
constexpr double Lightness(double compressed) { return 1.16 * compressed - 0.16; }
constexpr double CompressedOf(double lightness) { return (lightness + 0.16) / 1.16; }

Triple XYZToYxy(const Triple& xyz) {
  const double sum = xyz[0] + xyz[1] + xyz[2];
  // Luminance comes first, then the shares of X and Y in the sum.
  return {xyz[1], Ratio(xyz[0], sum), Ratio(xyz[1], sum)};
}

Triple YxyToXYZ(const Triple& yxy) {
  // Y divided by its share restores the sum. If the share is 0, X and Z become 0.
  const double sum = Ratio(yxy[0], yxy[2]);
  return {yxy[1] * sum, yxy[0], (1 - yxy[1] - yxy[2]) * sum};
}

Triple XYZToLab(const Triple& xyz) {
  const double x = Compress(xyz[0] / kWhite[0]), y = Compress(xyz[1]), z = Compress(xyz[2] / kWhite[2]);
  // White makes all three compressed values 1, so both colour axes are stored at 0x8000.
  return {Lightness(y), Centred(500 * (x - y), kLabSteps), Centred(200 * (y - z), kLabSteps)};
}

Triple LabToXYZ(const Triple& lab) {
  const double y = CompressedOf(lab[0]);
  // X adds its axis to the compressed Y and Z subtracts its own, the reverse of the differences
  // taken in `XYZToLab`.
  return {kWhite[0] * Expand(y + Uncentred(lab[1], kLabSteps) / 500), Expand(y),
          kWhite[2] * Expand(y - Uncentred(lab[2], kLabSteps) / 200)};
}

constexpr std::array<double, 2> Chromaticity(const Triple& xyz) {
  const double sum = xyz[0] + 15 * xyz[1] + 3 * xyz[2];
  return {Ratio(4 * xyz[0], sum), Ratio(9 * xyz[1], sum)};
}

constexpr auto kWhiteChromaticity = Chromaticity(kWhite);
// The usual factor 13 expects a lightness up to 100; here it goes up to 1.
constexpr double kLuvGain = 13 * 100;

Triple XYZToLuv(const Triple& xyz) {
  const double lightness = Lightness(Compress(xyz[1]));
  const auto axis = [&](int i) {
    // Black has lightness 0, which puts both axes at their centre although its chromaticity is not
    // white's.
    return Centred(kLuvGain * lightness * (Chromaticity(xyz)[i] - kWhiteChromaticity[i]), kLuvSteps);
  };
  return {lightness, axis(0), axis(1)};
}

Triple LuvToXYZ(const Triple& luv) {
  const auto axis = [&](int i) {
    // With lightness 0 the quotient is 0 and white's chromaticity remains.
    return Ratio(Uncentred(luv[i + 1], kLuvSteps), kLuvGain * luv[0]) + kWhiteChromaticity[i];
  };
  const double y = Expand(CompressedOf(luv[0])), u = axis(0), v = axis(1);
  // For X = Y = Z = 1, u is 4/19 and v is 9/19: X is (36/19) / (36/19) = 1, and Z is (36/19) /
  // (36/19) = 1 too.
  return {Ratio(y * 9 * u, 4 * v), y, Ratio(y * (12 - 3 * u - 20 * v), 4 * v)};
}

// ---- YIQ, with the NTSC primaries

constexpr Matrix kYIQOfSignals = {{{0.299, 0.587, 0.114}, {0.596, -0.274, -0.322}, {0.211, -0.523, 0.312}}};
constexpr Matrix kXYZOfLights = {{{0.607, 0.174, 0.200}, {0.299, 0.587, 0.114}, {0.000, 0.066, 1.116}}};
// Half the range to the unit. Signals from 0 to 1 give at most 0.596 either way, so they fit.
constexpr double kYIQSteps = kFullComponent / 2.0;

// The matrix must have an inverse. The indexes go round in a circle, which gives each cofactor its
// sign.
constexpr Matrix Inverse(const Matrix& m) {
  const auto cofactor = [&](int i, int j) {
    return m[(i + 1) % 3][(j + 1) % 3] * m[(i + 2) % 3][(j + 2) % 3] -
           m[(i + 1) % 3][(j + 2) % 3] * m[(i + 2) % 3][(j + 1) % 3];
  };
  const double determinant = m[0][0] * cofactor(0, 0) + m[0][1] * cofactor(0, 1) + m[0][2] * cofactor(0, 2);
  Matrix inverse = {};
  // Row and column are swapped on purpose: the inverse is the transposed cofactors over the
  // determinant.
  for (int i = 0; i < 9; ++i) inverse[i / 3][i % 3] = cofactor(i % 3, i / 3) / determinant;
  return inverse;
}

// Derived from the forward matrices, so that a change to one of those keeps both directions in
// step.
constexpr Matrix kSignalsOfYIQ = Inverse(kYIQOfSignals), kLightsOfXYZ = Inverse(kXYZOfLights);

Triple Apply(const Matrix& matrix, const Triple& color) {
  const auto row = [&](const Triple& r) { return r[0] * color[0] + r[1] * color[1] + r[2] * color[2]; };
  return {row(matrix[0]), row(matrix[1]), row(matrix[2])};
}

// A gamma of 2.2 in eight straight pieces.
using Knots = std::array<double, 9>;
// Knots pair up by index with those of the other table. Both must rise, or a piece would have no
// width to divide by.
constexpr Knots kSignalKnots = {0, 8192, 16384, 24576, 32768, 40960, 49152, 57344, 65536};
constexpr Knots kLightKnots = {0, 676, 3104, 7574, 14263, 23303, 34803, 48854, 65536};

// The curve is continued both ways, so that colours outside the primaries come back as they were.
Triple Bend(Triple color, const Knots& from, const Knots& to) {
  for (double& value : color) {
    // The curve is mirrored for negative values: the size is bent and the sign put back
    // afterwards.
    const double at = std::abs(value) * from.back();
    // Ends at the last piece at the latest, which therefore also serves values above 1.
    size_t i = 1;
    while (i + 1 < from.size() && at > from[i]) ++i;
    // A signal of 0.5 is at 32768, the end of the fourth piece, and gives 7574 + 8192 * 6689 /
    // 8192 = 14263, or about 0.218.
    const double bent = to[i - 1] + (at - from[i - 1]) * (to[i] - to[i - 1]) / (from[i] - from[i - 1]);
    value = std::copysign(bent / to.back(), value);
  }
  return color;
}

Triple XYZToYIQ(const Triple& xyz) {
  // The bend stands between the matrices because XYZ is linear in light, while YIQ is made of bent
  // signals.
  const Triple yiq = Apply(kYIQOfSignals, Bend(Apply(kLightsOfXYZ, xyz), kLightKnots, kSignalKnots));
  return {yiq[0], Centred(yiq[1], kYIQSteps), Centred(yiq[2], kYIQSteps)};
}

Triple YIQToXYZ(const Triple& stored) {
  const Triple yiq = {stored[0], Uncentred(stored[1], kYIQSteps), Uncentred(stored[2], kYIQSteps)};
  return Apply(kXYZOfLights, Bend(Apply(kSignalsOfYIQ, yiq), kSignalKnots, kLightKnots));
}

// ---- Ink and grey

Components RGBToCMYK(const Components& rgb) {
  // Black takes what the strongest channel lacks, and each ink the distance to that channel.
  // Channels 50000, 30000 and 10000 give inks 0, 20000 and 40000, and `CMYKToRGB` restores them
  // exactly.
  const int most = std::max({rgb[0], rgb[1], rgb[2]});
  const auto ink = [most](int light) { return static_cast<uint16_t>(most - light); };
  return {ink(rgb[0]), ink(rgb[1]), ink(rgb[2]), static_cast<uint16_t>(kFullComponent - most)};
}

Components CMYKToRGB(const Components& cmyk) {
  const auto light = [&](int ink) {
    // Ink and black together may exceed the full component; the channel then stops at 0.
    return static_cast<uint16_t>(std::max(0, kFullComponent - ink - cmyk[3]));
  };
  return {light(cmyk[0]), light(cmyk[1]), light(cmyk[2]), kFullComponent};
}

Components RGBToGray(const Components& rgb) {
  // The weights are 5, 9 and 2 sixteenths, rounded down. For 1600, 800 and 400 it is (3200 + 800)
  // / 4 = 1000. Equal channels give their own value.
  return {static_cast<uint16_t>((rgb[0] + 2 * rgb[1] + (rgb[0] + rgb[1] + 2 * rgb[2]) / 4) / 4)};
}

}  // namespace

Components ModelToHub(uint32_t model, const Components& color) {
  switch (model) {
    case kSpaceCMYK: return CMYKToRGB(color);
    case kSpaceHSV: return Rounded(HSVToRGB(Fractions(color)));
    case kSpaceHLS: return Rounded(HSVToRGB(HLSToHSV(Fractions(color))));
    case kSpaceYxy: return Rounded(YxyToXYZ(Fractions(color)));
    case kSpaceLuv: return Rounded(LuvToXYZ(Fractions(color)));
    case kSpaceLab: return Rounded(LabToXYZ(Fractions(color)));
    case kSpaceYIQ: return Rounded(YIQToXYZ(Fractions(color)));
    case kSpaceGray: return {color[0], color[0], color[0]};
    // A model without a case, the hubs included, passes through with all its components.
    default: return color;
  }
}

// Going to a model and back need not restore a colour: values are rounded and clamped, and grey
// loses the hue.
Components HubToModel(uint32_t model, const Components& hub) {
  switch (model) {
    case kSpaceCMYK: return RGBToCMYK(hub);
    case kSpaceHSV: return Rounded(RGBToHSV(Fractions(hub)));
    case kSpaceHLS: return Rounded(HSVToHLS(RGBToHSV(Fractions(hub))));
    case kSpaceYxy: return Rounded(XYZToYxy(Fractions(hub)));
    case kSpaceLuv: return Rounded(XYZToLuv(Fractions(hub)));
    case kSpaceLab: return Rounded(XYZToLab(Fractions(hub)));
    case kSpaceYIQ: return Rounded(XYZToYIQ(Fractions(hub)));
    case kSpaceGray: return RGBToGray(hub);
    default: return hub;
  }
}

}  // namespace ferrolink::curve
