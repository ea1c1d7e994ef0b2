#pragma once
// Conversions between the scene graph (points, degrees clockwise) and the
// physics world (metres, radians counter-clockwise). 32 points make a metre.
#include <box2d/b2_math.h>

#include "engine/base/Types.h"

namespace physics_units {

constexpr float kPointsPerMetre = 32.0f;
constexpr float kMetresPerPoint = 0.03125f;
constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kDegreesPerRadian = 57.29578f;

inline b2Vec2 toMetres(const ve::Vec2& points) { return {points.x * kMetresPerPoint, points.y * kMetresPerPoint}; }
inline ve::Vec2 toPoints(const b2Vec2& metres) { return {metres.x * kPointsPerMetre, metres.y * kPointsPerMetre}; }

// A sprite's rotation (degrees, clockwise) as a body angle (radians, counter-clockwise).
constexpr float bodyAngleFromRotation(float degreesClockwise) { return -(degreesClockwise * kRadiansPerDegree); }
constexpr float rotationFromBodyAngle(float radians) { return -(radians * kDegreesPerRadian); }

} // namespace physics_units
