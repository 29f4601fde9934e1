// TEMPORARY during bring-up: replaced by the project's own implementations.
#include "sim/detmath.h"
#include <cmath>
namespace zorv::dm {
double sin(double x) { return std::sin(x); }
double cos(double x) { return std::cos(x); }
double tan(double x) { return std::tan(x); }
double atan(double x) { return std::atan(x); }
double atan2(double y, double x) { return std::atan2(y, x); }
double asin(double x) { return std::asin(x); }
double acos(double x) { return std::acos(x); }
double exp(double x) { return std::exp(x); }
double log(double x) { return std::log(x); }
double pow(double x, double y) { return std::pow(x, y); }
double hypot(double x, double y) { return std::hypot(x, y); }
}
