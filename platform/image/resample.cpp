#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/image/image.h"

namespace image {
namespace {

// How much each source sample contributes to one destination sample along
// one axis; the weights of one destination sample add up to 1.
struct Tap {
  int source;
  float weight;
};
struct AxisTaps {
  std::vector<size_t> begin;  // destination i uses taps[begin[i] .. begin[i+1])
  std::vector<Tap> taps;
};

// Shrinking: each destination sample covers [i*scale, (i+1)*scale) of the
// source and averages what it covers, by overlap.
void AddAreaTaps(int source_size, int dest_size, AxisTaps& axis) {
  const double scale = static_cast<double>(source_size) / dest_size;
  for (int i = 0; i < dest_size; ++i) {
    axis.begin.push_back(axis.taps.size());
    const double from = i * scale, to = (i + 1) * scale;
    const int last = std::min(source_size - 1, static_cast<int>(std::ceil(to)) - 1);
    for (int s = static_cast<int>(from); s <= last; ++s) {
      const double overlap = std::min<double>(s + 1, to) - std::max<double>(s, from);
      if (overlap > 0) axis.taps.push_back({s, static_cast<float>(overlap / scale)});
    }
  }
}

// Growing (or same size): linear interpolation between the two nearest
// source sample centres.
void AddLinearTaps(int source_size, int dest_size, AxisTaps& axis) {
  const double scale = static_cast<double>(source_size) / dest_size;
  for (int i = 0; i < dest_size; ++i) {
    axis.begin.push_back(axis.taps.size());
    const double centre = std::clamp((i + 0.5) * scale - 0.5, 0.0, source_size - 1.0);
    const int s0 = static_cast<int>(centre);
    const int s1 = std::min(s0 + 1, source_size - 1);
    const float t = static_cast<float>(centre - s0);
    axis.taps.push_back({s0, 1.0f - t});
    if (s1 != s0 && t > 0) axis.taps.push_back({s1, t});
  }
}

AxisTaps MakeTaps(int source_size, int dest_size) {
  AxisTaps axis;
  if (dest_size < source_size)
    AddAreaTaps(source_size, dest_size, axis);
  else
    AddLinearTaps(source_size, dest_size, axis);
  axis.begin.push_back(axis.taps.size());
  return axis;
}

uint8_t ToByte(float value) { return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

Bitmap Transpose(const Bitmap& source) {
  Bitmap result(source.height(), source.width(), source.format());
  if (result.empty()) return result;
  const size_t channels = static_cast<size_t>(source.channels());
  for (int y = 0; y < source.height(); ++y) {
    const uint8_t* in = source.row(y);
    for (int x = 0; x < source.width(); ++x) std::copy_n(in + x * channels, channels, result.row(x) + y * channels);
  }
  return result;
}

Bitmap ResampleAcrossFirst(const Bitmap& source, int width, int height);

}  // namespace

// The pass that leaves the smaller intermediate picture goes first, so the
// intermediate is never larger than the source or the result (a 1 x 65535
// picture made 65535 x 1 would otherwise pass through 65535 x 65535).
Bitmap Resample(const Bitmap& source, int width, int height) {
  if (static_cast<uint64_t>(width) * static_cast<uint64_t>(std::max(0, source.height())) >
      static_cast<uint64_t>(std::max(0, source.width())) * static_cast<uint64_t>(std::max(0, height))) {
    return Transpose(ResampleAcrossFirst(Transpose(source), height, width));
  }
  return ResampleAcrossFirst(source, width, height);
}

namespace {

Bitmap ResampleAcrossFirst(const Bitmap& source, int width, int height) {
  Bitmap result(width, height, source.format());
  if (source.empty() || result.empty()) return Bitmap();
  const int channels = source.channels();
  const bool alpha = source.format() == PixelFormat::kRgba;
  const AxisTaps across = MakeTaps(source.width(), width);
  const AxisTaps down = MakeTaps(source.height(), height);

  // Horizontal pass into floats, colours premultiplied by alpha.
  std::vector<float> wide(static_cast<size_t>(width) * source.height() * channels);
  for (int y = 0; y < source.height(); ++y) {
    const uint8_t* in = source.row(y);
    float* out = wide.data() + static_cast<size_t>(y) * width * channels;
    for (int x = 0; x < width; ++x, out += channels) {
      for (size_t k = across.begin[x]; k < across.begin[x + 1]; ++k) {
        const uint8_t* pixel = in + static_cast<size_t>(across.taps[k].source) * channels;
        const float w = across.taps[k].weight;
        const float a = alpha ? pixel[3] / 255.0f : 1.0f;
        for (int c = 0; c < 3; ++c) out[c] += pixel[c] * a * w;
        if (alpha) out[3] += pixel[3] * w;
      }
    }
  }
  // Vertical pass, then back to straight alpha.
  std::vector<float> sum(channels);
  for (int y = 0; y < height; ++y) {
    uint8_t* out = result.row(y);
    for (int x = 0; x < width; ++x, out += channels) {
      std::fill(sum.begin(), sum.end(), 0.0f);
      for (size_t k = down.begin[y]; k < down.begin[y + 1]; ++k) {
        const float* in = wide.data() + (static_cast<size_t>(down.taps[k].source) * width + x) * channels;
        for (int c = 0; c < channels; ++c) sum[c] += in[c] * down.taps[k].weight;
      }
      const float a = alpha ? sum[3] / 255.0f : 1.0f;
      for (int c = 0; c < 3; ++c) out[c] = a > 0 ? ToByte(sum[c] / a) : 0;
      if (alpha) out[3] = ToByte(sum[3]);
    }
  }
  return result;
}

}  // namespace

}  // namespace image
