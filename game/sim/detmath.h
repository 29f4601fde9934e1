#pragma once
// Elementary functions of the simulation, implemented once in the project so that the native
// and the WebAssembly builds give bit-identical results (the C libraries of the two targets
// differ in their last bits). Only the simulation's own code paths need them; sqrt, floor,
// fabs and friends are exact in IEEE arithmetic and come from <cmath>.
//
// Results are faithfully rounded (under 0.6 ulp measured, subnormal results included), special
// values follow C99 Annex F, and every NaN result is the same quiet NaN. The implementation is
// plain binary64 arithmetic and must be compiled with -ffp-contract=off and without fast-math.
namespace zorv::dm {

double sin(double x);
double cos(double x);
double tan(double x);
double atan(double x);
double atan2(double y, double x);
double asin(double x);
double acos(double x);
double exp(double x);
double log(double x);
double pow(double x, double y);
double hypot(double x, double y);

}  // namespace zorv::dm
