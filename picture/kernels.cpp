/*
 * Weights of interpolation kernels as functions of the signed distance t from the sampled point.
 * KernelWeight picks one by interpolation kind and fixes the parameter of those that take one.
 * Gaussian, Blackman, Bessel and Sinc give values at any distance, while the others fall to 0
 * beyond their support. Each kernel that divides by t answers t = 0 separately.
 */
#include "picture/kernels.h"

#include "picture/picture.h"

#include <cmath>
#include <math.h>

namespace {

constexpr float kPi = 3.1415927f;

float positiveCube(float s) {
    return s > 0 ? s * s * s : 0;
}

} // namespace

// At t = 0 the truncated cubes give (8 - 4) / 6 ≈ 0.667, and at t = ±1 they give 1/6; below -2
// every term is already zero, so only the upper bound is tested.
float WeightBSpline(float t) {
    if (t > 2) return 0;
    return (positiveCube(t + 2) - 4 * positiveCube(t + 1) + 6 * positiveCube(t) -
            4 * positiveCube(t - 1)) *
           0.16666667f;
}

// Same values as WeightKeysCubic(t, -1): 1 at t = 0, 0 at distances 1 and 2, and negative between
// them (-0.125 at 1.5).
float WeightCubic(float t) {
    const float a = std::fabs(t), t2 = t * t;
    if (a < 1) return 1 - 2 * t2 + a * a * a;
    if (a < 2) return 4 - 8 * a + 5 * t2 - a * a * a;
    return 0;
}

// With a = -0.5, as KernelWeight passes it, the terms reduce to those of WeightCatmullRom.
float WeightKeysCubic(float t, float a) {
    const float m = std::fabs(t), t2 = t * t;
    if (m < 1) return (a + 2) * m * m * m - (a + 3) * t2 + 1;
    if (m < 2) return a * m * m * m - 5 * a * t2 + 8 * a * m - 4 * a;
    return 0;
}

float WeightLanczos(float t, float radius) {
    if (std::fabs(t) > radius) return 0;
    if (t == 0) return 1;
    const float x = kPi * t;
    return std::sin(x) / x * (std::sin(x / radius) / (x / radius));
}

float WeightBox(float t) {
    return t >= -0.5f && t < 0.5f ? 1 : 0;
}

float WeightHermite(float t) {
    const float a = std::fabs(t);
    return a < 1 ? 2 * a * a * a - 3 * t * t + 1 : 0;
}

float WeightHamming(float t) {
    const float a = std::fabs(t);
    return a < 1 ? 0.92f * (2 * a * a * a - 3 * t * t) + 1 : 0;
}

float WeightSinc(float t) {
    if (t == 0) return 1;
    const float x = kPi * t;
    return std::sin(x) / x;
}

float WeightBlackman(float t) {
    return 0.42f + 0.5f * std::cos(kPi * t) + 0.08f * std::cos(2 * kPi * t);
}

double BesselJ1(double x) {
    return ::j1(x);
}

// Returns a fixed value at t = 0 in place of 0 / 0.
float WeightBessel(float t) {
    if (t == 0) return 0.7853982f;
    return static_cast<float>(BesselJ1(kPi * t) / (2 * t));
}

float WeightGaussian(float t) {
    return std::exp(-2 * t * t) * 0.7978846f;
}

float WeightQuadratic(float t) {
    if (t < -1.5f) return 0;
    if (t < -0.5f) return 0.5f * (t + 1.5f) * (t + 1.5f);
    if (t < 0.5f) return 0.75f - t * t;
    if (t < 1.5f) return 0.5f * (t - 1.5f) * (t - 1.5f);
    return 0;
}

// The weight is below 1 at t = 0 and about 0.056 at distance 1, so the sampled point is blended
// with its neighbours.
float WeightMitchell(float t) {
    const float a = std::fabs(t), t2 = t * t;
    if (a < 1) return 1.1666666f * a * a * a - 2 * t2 + 0.8888889f;
    if (a < 2) return -0.38888887f * a * a * a + 2 * t2 - 3.3333333f * a + 1.7777778f;
    return 0;
}

float WeightCatmullRom(float t) {
    const float a = std::fabs(t), t2 = t * t;
    if (a < 1) return 0.5f * (3 * a * a * a - 5 * t2 + 2);
    if (a < 2) return 0.5f * (-a * a * a + 5 * t2 - 8 * a + 4);
    return 0;
}

float WeightHanningSinc(float t) {
    if (std::fabs(t) > 1) return 0;
    if (t == 0) return 1;
    const float x = kPi * t;
    return (0.5f + 0.5f * std::cos(x)) * std::sin(x) / x;
}

// With exponent 2, t = 0.5 gives 1 - 0.25 = 0.75.
float WeightPower(float t, float exponent) {
    if (std::fabs(t) > 1) return 0;
    return 1 - std::fabs(std::pow(t, exponent));
}

// Kinds without a case get weight 0.
float KernelWeight(int kind, float t) {
    switch (kind) {
    case INTERPOLATE_BSPLINE:
        return WeightBSpline(t);
    case INTERPOLATE_CUBIC:
        return WeightCubic(t);
    case INTERPOLATE_KEYS_CUBIC:
        return WeightKeysCubic(t, -0.5f);
    case INTERPOLATE_BOX:
        return WeightBox(t);
    case INTERPOLATE_HERMITE:
        return WeightHermite(t);
    case INTERPOLATE_HAMMING:
        return WeightHamming(t);
    case INTERPOLATE_SINC:
        return WeightSinc(t);
    case INTERPOLATE_BLACKMAN:
        return WeightBlackman(t);
    case INTERPOLATE_BESSEL:
        return WeightBessel(t);
    case INTERPOLATE_GAUSSIAN:
        return WeightGaussian(t);
    case INTERPOLATE_QUADRATIC:
        return WeightQuadratic(t);
    case INTERPOLATE_MITCHELL:
        return WeightMitchell(t);
    case INTERPOLATE_CATMULL_ROM:
        return WeightCatmullRom(t);
    case INTERPOLATE_HANNING:
        return WeightHanningSinc(t);
    case INTERPOLATE_POWER:
        return WeightPower(t, 2);
    default:
        return 0;
    }
}
