/*
 * Turns a list of points into a curve that can be walked at an even pace. PreparePath has to run
 * first: it fills the table of cumulative lengths, which PathPointAt searches to turn a fraction
 * of the whole distance into a parameter for PathCurveAt. Points and table share one TweenExtra,
 * so a change to the points or the path kind calls for another PreparePath.
 */
#include "engine/tween/detail/tween_path.h"

#include <algorithm>
#include <glm/geometric.hpp>

namespace engine::detail {
namespace {

Vec3 CatmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t) {
  float t2 = t * t;
  float t3 = t2 * t;
  return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

}  // namespace

Vec3 PathCurveAt(const TweenExtra& path, float u) {
  const auto& p = path.points;
  const size_t n = p.size();
  if (n == 0) return Vec3(0.0f);
  if (n == 1) return p[0];
  float scaled = std::clamp(u, 0.0f, 1.0f) * static_cast<float>(n - 1);
  // At u = 1 scaled is n - 1, where no segment starts, so the cap at n - 2 gives the last segment
  // with t = 1. With 4 points, u = 0.5 gives scaled 1.5: segment 1, t 0.5.
  size_t segment = std::min(static_cast<size_t>(scaled), n - 2);
  float t = scaled - static_cast<float>(segment);
  if (path.pathKind == PathKind::Linear) return p[segment] + (p[segment + 1] - p[segment]) * t;
  // Before the first point the curve leans on the second; after the last it
  // mirrors the one before.
  Vec3 before = segment == 0 ? p[1] : p[segment - 1];
  Vec3 after = segment + 2 < n ? p[segment + 2] : p[n - 1] + (p[n - 1] - p[n - 2]);
  return CatmullRom(before, p[segment], p[segment + 1], after, t);
}

void PreparePath(TweenExtra& path, const Vec3& current) {
  auto& p = path.points;
  // The path must begin at the current value; a first point already there is not doubled.
  if (p.empty() || glm::distance(p.front(), current) > 1e-5f) p.insert(p.begin(), current);
  auto& lengths = path.lengths;
  lengths.clear();
  if (path.pathKind == PathKind::Linear) {
    lengths.push_back(0.0f);
    for (size_t i = 1; i < p.size(); ++i)
      lengths.push_back(lengths.back() + glm::distance(p[i - 1], p[i]));
    return;
  }
  // A curve gets evenly spaced parameters instead of one length per point: 3 points at resolution
  // 10 give 30 samples and 31 lengths.
  const size_t samples =
      std::max<size_t>(p.size() * static_cast<size_t>(std::max(path.resolution, 1)), 1);
  lengths.push_back(0.0f);
  Vec3 previous = PathCurveAt(path, 0.0f);
  for (size_t i = 1; i <= samples; ++i) {
    Vec3 point = PathCurveAt(path, static_cast<float>(i) / static_cast<float>(samples));
    lengths.push_back(lengths.back() + glm::distance(previous, point));
    previous = point;
  }
}

Vec3 PathPointAt(const TweenExtra& path, float fraction) {
  const auto& lengths = path.lengths;
  if (path.points.size() < 2 || lengths.size() < 2 || lengths.back() <= 0.0f) {
    return path.points.empty() ? Vec3(0.0f) : path.points.front();
  }
  // The ends are the given points, not the curve evaluated there (off by a bit).
  if (fraction >= 1.0f) return path.points.back();
  if (fraction <= 0.0f) return path.points.front();
  float distance = fraction * lengths.back();
  // Starting at the second entry keeps i - 1 valid. Lengths 0, 2, 6 with fraction 0.5 give
  // distance 3, so i is 2 and within is 0.25.
  auto upper = std::lower_bound(lengths.begin() + 1, lengths.end(), distance);
  if (upper == lengths.end()) upper = lengths.end() - 1;
  size_t i = static_cast<size_t>(upper - lengths.begin());
  float span = lengths[i] - lengths[i - 1];
  float within = span > 0.0f ? (distance - lengths[i - 1]) / span : 0.0f;
  if (path.pathKind == PathKind::Linear) {
    return path.points[i - 1] + (path.points[i] - path.points[i - 1]) * within;
  }
  float samples = static_cast<float>(lengths.size() - 1);
  return PathCurveAt(path, (static_cast<float>(i - 1) + within) / samples);
}

}  // namespace engine::detail
