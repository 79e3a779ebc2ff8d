#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

// Scalar helpers with the semantics the table's motion code assumes: angles in degrees, bounded steps
// that land exactly on their target instead of overshooting it.
namespace engine {

// t wrapped into [0, length): repeat(370, 360) == 10, repeat(-10, 360) == 350.
inline float repeat(float t, float length) {
    float r = t - std::floor(t / length) * length;
    // Rounding can land exactly on `length` for tiny negative t; keep the range half-open.
    return (r >= length || r < 0.0f) ? 0.0f : r;
}

// Signed shortest difference from a to b, in (-180, 180].
inline float delta_angle(float a, float b) {
    float d = repeat(b - a, 360.0f);
    return d > 180.0f ? d - 360.0f : d;
}

// Steps current towards target by at most max_delta; returns target itself once within reach.
inline float move_towards(float current, float target, float max_delta) {
    if (std::abs(target - current) <= max_delta) return target;
    return current + std::copysign(max_delta, target - current);
}

// As move_towards, but along the shorter way round the circle. The result is not wrapped, so a
// caller comparing it with target sees target exactly on arrival.
inline float move_towards_angle(float current, float target, float max_delta) {
    float d = delta_angle(current, target);
    if (-max_delta < d && d < max_delta) return target;
    return move_towards(current, current + d, max_delta);
}

// Equal within a few ulps relative to their size (and a tiny absolute floor near zero).
inline bool approximately(float a, float b) {
    return std::abs(b - a) <
           std::max(1e-6f * std::max(std::abs(a), std::abs(b)), std::numeric_limits<float>::epsilon() * 8.0f);
}

}  // namespace engine
