// Brute-force references for the distance ramp, written from the rules, not from the engine.
#pragma once

#include <opencv2/core.hpp>
#include <string>

#include "pf_types.h"

namespace solvane::testing {

// Test masks of 24 × 24 pixels (255 set, 0 clear), by name: "empty", "full", "single" (one set
// pixel), "corner_hole" (all set but pixel 0,0), "border_square" (a square touching the left
// border), "disc" (radius 9), "thin_disc" (radius 4, its centre about 4 from the edge), "line" (one
// pixel wide); and "wide_disc", 29 × 24, a disc cut by the right border.
cv::Mat make_mask(const std::string& shape);

// The distance of every set pixel's centre to the nearest clear pixel's centre, correctly
// rounded to float; 0 on clear pixels; no clear pixel anywhere gives 8192².
cv::Mat brute_force_distance(const cv::Mat& mask);

// Nearest-neighbour resize by exact integer arithmetic.
cv::Mat nearest_by_formula(const cv::Mat& mask, cv::Size size);

// The distances of mask as the full-size path measures them at a preview: the mask scaled up to
// full_size (nearest_by_formula), its exact distance transform, and cv::resize INTER_LINEAR back
// to the mask's size. CV_32F.
cv::Mat full_size_distance(const cv::Mat& mask, cv::Size full_size);

// The ramp of distance (CV_32F) by the library's own calls: cv::threshold (a step to max(t, 1)
// for Constant, a cut at t otherwise, 0 counting as 0.1), then cv::normalize min-max over
// 0..full. CV_32F.
cv::Mat library_ramp(const cv::Mat& distance, A_long threshold, A_long interpolation, float full);

// Where two CV_32F planes of one size differ bit for bit: "" when nowhere, else the count and
// the first few pixels as "(x,y) got vs want".
std::string bit_differences(const cv::Mat& got, const cv::Mat& want);

// The ramp of the given distances (CV_32F): clamped at the threshold (a step for Constant, a
// cut otherwise, 0 counting as 0.1), then stretched min to max over 0..full. CV_64F.
cv::Mat expected_ramp(const cv::Mat& distance, A_long threshold, A_long interpolation, double full);

}  // namespace solvane::testing
