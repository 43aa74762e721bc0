#pragma once

#include <cmath>

namespace corvane {

// Where `value` lies on a scale whose full width stands for `divisor`, as a fraction clamped to
// 0...1. A divisor of 0 (or anything not positive) places every value at 0.
inline double scaleRatio(double value, double divisor)
{
    if (!(divisor > 0) || std::isnan(value))
        return 0;
    const double r = value / divisor;
    return r <= 0 ? 0 : (r > 1 ? 1 : r);
}

} // namespace corvane
