#include <opencv2/imgproc.hpp>

#include "gallery.h"
#include "image_file.h"

namespace solvane::gallery {
namespace {

// A horizontal colour ramp (BGR, 0..1) so that the Layer render mode has colours to show.
cv::Mat colour_ramp(cv::Scalar left, cv::Scalar right) {
  cv::Mat ramp(kFrameSize, CV_32FC3);
  for (int x = 0; x < ramp.cols; ++x) {
    const double t = static_cast<double>(x) / (ramp.cols - 1);
    ramp.col(x).setTo(left * (1.0 - t) + right * t);
  }
  return ramp;
}

// Colour and alpha (0..1 float) as one BGRA float image.
cv::Mat with_alpha(const cv::Mat& colour, const cv::Mat& alpha) {
  cv::Mat bgra;
  std::vector<cv::Mat> channels;
  cv::split(colour, channels);
  channels.push_back(alpha);
  cv::merge(channels, bgra);
  return bgra;
}

// A ring with a triangle cutting through it and a dot: holes, corners and a detached part.
cv::Mat logo_alpha() {
  cv::Mat mask(kFrameSize, CV_8UC1, cv::Scalar(0));
  const cv::Point centre(160, 90);
  cv::circle(mask, centre, 70, cv::Scalar(255), cv::FILLED, cv::LINE_AA);
  cv::circle(mask, centre, 38, cv::Scalar(0), cv::FILLED, cv::LINE_AA);
  const std::vector<cv::Point> triangle = {{118, 140}, {160, 40}, {202, 140}};
  cv::fillConvexPoly(mask, triangle, cv::Scalar(255), cv::LINE_AA);
  cv::circle(mask, cv::Point(268, 40), 16, cv::Scalar(255), cv::FILLED, cv::LINE_AA);
  cv::Mat alpha;
  mask.convertTo(alpha, CV_32F, 1.0 / 255.0);
  return alpha;
}

cv::Mat text_alpha() {
  cv::Mat mask(kFrameSize, CV_8UC1, cv::Scalar(0));
  cv::putText(mask, "Solvane", cv::Point(22, 112), cv::FONT_HERSHEY_DUPLEX, 2.2, cv::Scalar(255),
              10, cv::LINE_AA);
  cv::Mat alpha;
  mask.convertTo(alpha, CV_32F, 1.0 / 255.0);
  return alpha;
}

// An ellipse with a wide Gaussian falloff: alpha covers every value between clear and opaque.
cv::Mat blob_alpha() {
  cv::Mat alpha(kFrameSize, CV_32FC1, cv::Scalar(0));
  cv::ellipse(alpha, cv::Point(150, 95), cv::Size(80, 50), 20, 0, 360, cv::Scalar(1), cv::FILLED);
  cv::circle(alpha, cv::Point(235, 60), 28, cv::Scalar(1), cv::FILLED);
  cv::GaussianBlur(alpha, alpha, cv::Size(0, 0), 9);
  return alpha;
}

cv::Mat to_depth(const cv::Mat& unit_bgra, int cv_depth) {
  const double scale = cv_depth == CV_8U ? 255.0 : cv_depth == CV_16U ? 65535.0 : 1.0;
  cv::Mat out;
  unit_bgra.convertTo(out, cv_depth, scale);
  return out;
}

}  // namespace

void write_inputs(const std::string& folder) {
  const cv::Mat logo = with_alpha(colour_ramp({0.9, 0.5, 0.1}, {0.2, 0.8, 1.0}), logo_alpha());
  imageio::write_image(folder + "/logo.png", to_depth(logo, CV_8U));
  const cv::Mat text = with_alpha(colour_ramp({0.2, 0.9, 0.3}, {0.9, 0.2, 0.8}), text_alpha());
  imageio::write_image(folder + "/text.png", to_depth(text, CV_16U));
  const cv::Mat blob = with_alpha(colour_ramp({1.0, 0.9, 0.2}, {0.3, 0.3, 1.0}), blob_alpha());
  imageio::write_image(folder + "/blob.exr", blob);
}

}  // namespace solvane::gallery
