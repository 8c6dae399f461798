// Interpolation kernels: the weight of a neighbour at a given distance from the sampled point.
#pragma once

float WeightBSpline(float t);
float WeightCubic(float t);
float WeightKeysCubic(float t, float a);
float WeightLanczos(float t, float radius);
float WeightBox(float t);
float WeightHermite(float t);
float WeightHamming(float t);
float WeightSinc(float t);
float WeightBlackman(float t);
float WeightBessel(float t);
float WeightGaussian(float t);
float WeightQuadratic(float t);
float WeightMitchell(float t);
float WeightCatmullRom(float t);
float WeightHanningSinc(float t);
float WeightPower(float t, float exponent);

// Bessel function of the first kind, order 1.
double BesselJ1(double x);

// The kernel of an interpolation kind that samples 4 x 4 neighbours (3 to 5, 7 to 18).
float KernelWeight(int kind, float t);
