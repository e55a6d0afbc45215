#include "engine/sdl/picture_scaler.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace engine::sdl {
namespace {

// Contribution of the source cells to one output cell along one axis: the output cell
// [i*ratio, (i+1)*ratio) in source units, at least one source unit wide so that enlarging
// blends neighbours instead of repeating blocks.
struct Span {
    int first = 0;
    std::vector<float> weights;
};

// The spans of output cells [first, first + count) of dstSize; each depends on its index only, so
// a part of the output is made exactly as the whole.
std::vector<Span> spans(int srcSize, int dstSize, int first, int count) {
    std::vector<Span> out(static_cast<std::size_t>(count));
    const double ratio = static_cast<double>(srcSize) / dstSize;
    const double width = std::max(ratio, 1.0);
    for (int j = 0; j < count; ++j) {
        const int i = first + j;
        const double centre = (i + 0.5) * ratio;
        const double lo = std::max(centre - width * 0.5, 0.0);
        const double hi = std::min(centre + width * 0.5, static_cast<double>(srcSize));
        Span& s = out[static_cast<std::size_t>(j)];
        s.first = std::clamp(static_cast<int>(std::floor(lo)), 0, srcSize - 1);
        const int last = std::clamp(static_cast<int>(std::ceil(hi)) - 1, s.first, srcSize - 1);
        double total = 0.0;
        for (int k = s.first; k <= last; ++k) {
            const double w =
                std::max(0.0, std::min(hi, k + 1.0) - std::max(lo, static_cast<double>(k)));
            s.weights.push_back(static_cast<float>(w));
            total += w;
        }
        if (total <= 0.0) {
            s.weights.assign(1, 1.0F);
            total = 1.0;
        }
        for (float& w : s.weights) {
            w = static_cast<float>(w / total);
        }
    }
    return out;
}

// Four channels of one pixel, worked on at once.
using Pixel4 = float __attribute__((vector_size(16)));

// Rounds a channel value to a byte (cheaper than lround in this hot loop).
std::uint8_t toByte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0F, 255.0F) + 0.5F);
}

}  // namespace

bool resizeRgbaRows(int srcWidth, int srcHeight, int dstWidth, int dstHeight,
                    const std::function<const std::uint8_t*(int)>& sourceRow,
                    const std::function<void(int, const std::uint8_t*)>& row) {
    return resizeRgbaArea(srcWidth, srcHeight, dstWidth, dstHeight, {0, 0, dstWidth, dstHeight},
                          sourceRow, row);
}

bool resizeRgbaArea(int srcWidth, int srcHeight, int dstWidth, int dstHeight, PixelArea area,
                    const std::function<const std::uint8_t*(int)>& sourceRow,
                    const std::function<void(int, const std::uint8_t*)>& row) {
    if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0 || area.x < 0 ||
        area.y < 0 || area.w <= 0 || area.h <= 0 || area.w > dstWidth - area.x ||
        area.h > dstHeight - area.y) {
        return false;
    }
    const std::vector<Span> xs = spans(srcWidth, dstWidth, area.x, area.w);
    const std::vector<Span> ys = spans(srcHeight, dstHeight, area.y, area.h);
    const auto dw = static_cast<std::size_t>(area.w);

    // Source rows after the horizontal pass (premultiplied floats), in a ring large enough for
    // the rows of any one output row; each is made once, as the output rows move down.
    std::size_t taps = 1;
    for (const Span& s : ys) {
        taps = std::max(taps, s.weights.size());
    }
    std::vector<float> ring(taps * dw * 4U);
    std::vector<int> ringRow(taps, -1);
    int asked = ys.front().first - 1;  // the last source row handed out
    auto horizontal = [&](int y) -> const float* {
        const std::size_t slot = static_cast<std::size_t>(y) % taps;
        float* out = ring.data() + slot * dw * 4U;
        if (ringRow[slot] == y) {
            return out;
        }
        ringRow[slot] = y;
        const std::uint8_t* line = nullptr;
        while (asked < y) {
            line = sourceRow(++asked);
        }
        for (std::size_t x = 0; x < dw; ++x) {
            Pixel4 acc = {0, 0, 0, 0};
            const Span& s = xs[x];
            for (std::size_t k = 0; k < s.weights.size(); ++k) {
                const std::uint8_t* p = line + (static_cast<std::size_t>(s.first) + k) * 4U;
                const float a = p[3] / 255.0F * s.weights[k];
                // The colour weighted by its alpha, and the alpha itself (1 * a is a).
                const Pixel4 channels = {static_cast<float>(p[0]), static_cast<float>(p[1]),
                                         static_cast<float>(p[2]), 1.0F};
                acc += channels * a;
            }
            std::memcpy(out + x * 4U, &acc, sizeof acc);
        }
        return out;
    };

    // Vertical pass one output row at a time: whole rows are added with their weight
    // (contiguous, so the compiler vectorises it), then converted back to straight alpha.
    std::vector<float> acc(dw * 4U);
    std::vector<std::uint8_t> out(dw * 4U);
    for (int y = 0; y < area.h; ++y) {
        const Span& s = ys[static_cast<std::size_t>(y)];
        std::fill(acc.begin(), acc.end(), 0.0F);
        for (std::size_t k = 0; k < s.weights.size(); ++k) {
            const float w = s.weights[k];
            const float* source = horizontal(s.first + static_cast<int>(k));
            for (std::size_t i = 0; i < acc.size(); ++i) {
                acc[i] += source[i] * w;
            }
        }
        for (std::size_t x = 0; x < dw; ++x) {
            const float* p = &acc[x * 4U];
            const float alpha = p[3];
            const float inverse = alpha > 1e-6F ? 1.0F / alpha : 0.0F;
            const float v[4] = {p[0] * inverse, p[1] * inverse, p[2] * inverse, alpha * 255.0F};
            std::uint8_t b[4];
            for (int c = 0; c < 4; ++c) {
                b[c] = toByte(v[c]);
            }
            std::memcpy(&out[x * 4U], b, 4);
        }
        row(area.y + y, out.data());
    }
    return true;
}

std::vector<std::uint8_t> resizeRgba(const std::vector<std::uint8_t>& src, int srcWidth,
                                     int srcHeight, int dstWidth, int dstHeight) {
    if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0 ||
        src.size() !=
            static_cast<std::size_t>(srcWidth) * static_cast<std::size_t>(srcHeight) * 4U) {
        return {};
    }
    if (srcWidth == dstWidth && srcHeight == dstHeight) {
        return src;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(dstWidth) * 4U;
    std::vector<std::uint8_t> out;
    out.reserve(rowBytes * static_cast<std::size_t>(dstHeight));
    resizeRgbaRows(
        srcWidth, srcHeight, dstWidth, dstHeight,
        [&src, srcWidth](int y) {
            return src.data() +
                   static_cast<std::size_t>(y) * static_cast<std::size_t>(srcWidth) * 4U;
        },
        [&out, rowBytes](int, const std::uint8_t* pixels) {
            out.insert(out.end(), pixels, pixels + rowBytes);
        });
    return out;
}

}  // namespace engine::sdl
