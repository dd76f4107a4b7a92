#include "ui/hud/image_effects.h"

#include "platform/device.h"

#include <QPainter>

#include <array>
#include <cmath>
#include <numbers>

namespace ui {
namespace {

constexpr double kEpsilon = std::numeric_limits<float>::epsilon();
constexpr int kChannels = 4;
/// Keeps a box's sum within 32 bits.
constexpr double kWidestKernel = 1e6;

/// Replaces each of `count` samples, `stride` bytes apart, by the mean of those within `reach`.
/// A sample is as many bytes as `sums` has entries. Beyond the ends the end samples repeat.
template <typename Sums>
void slideBox(const uchar *in, uchar *out, int count, qsizetype stride, int reach, Sums sums) {
    const auto at = [&](int index) { return in + std::clamp(index, 0, count - 1) * stride; };
    const size_t lanes = sums.size();
    const auto add = [&](const uchar *sample, int times) {
        for (size_t lane = 0; lane < lanes; ++lane)
            sums[lane] += sample[lane] * times;
    };
    const int inside = std::min(reach, count - 1);
    add(at(0), reach + 1);
    for (int index = 1; index <= inside; ++index)
        add(at(index), 1);
    add(at(count - 1), reach - inside);

    const float share = 1.0F / float(2 * reach + 1);
    for (int index = 0; index < count; ++index, out += stride) {
        const uchar *entering = at(index + reach + 1);
        const uchar *leaving = at(index - reach);
        for (size_t lane = 0; lane < lanes; ++lane) {
            out[lane] = uchar(float(sums[lane]) * share + 0.5F);
            sums[lane] += entering[lane] - leaving[lane];
        }
    }
}

void blur(QImage &image, int kernelSize) {
    QImage across(image.size(), image.format());
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < image.height(); ++y) {
            slideBox(image.constScanLine(y), across.scanLine(y), image.width(), kChannels,
                     kernelSize / 2, std::array<int, kChannels>());
        }
        // All columns at once, so that memory is read in order.
        slideBox(across.constBits(), image.bits(), image.height(), image.bytesPerLine(),
                 kernelSize / 2, std::vector<int>(image.width() * kChannels));
    }
}

void saturate(QImage &image, double factor) {
    constexpr double kLuma[] = {0.2126, 0.7152, 0.0722};
    constexpr double kOwnShare[] = {0.7873, 0.2848, 0.9278};
    int matrix[3][3];
    for (int to = 0; to < 3; ++to) {
        for (int from = 0; from < 3; ++from) {
            const double weight =
                kLuma[from] + factor * (to == from ? kOwnShare[from] : -kLuma[from]);
            matrix[to][from] = int(std::lround(float(std::clamp(weight * 256, -32768.0, 32767.0))));
        }
    }
    auto *pixels = reinterpret_cast<QRgb *>(image.bits());
    std::for_each_n(pixels, qsizetype(image.width()) * image.height(), [&](QRgb &pixel) {
        const auto mix = [pixel](const int *row) {
            const int sum = row[0] * qRed(pixel) + row[1] * qGreen(pixel) + row[2] * qBlue(pixel);
            // A premultiplied channel above its alpha would wrap round when it is drawn.
            return std::clamp(sum / 256, 0, qAlpha(pixel));
        };
        pixel = qRgba(mix(matrix[0]), mix(matrix[1]), mix(matrix[2]), qAlpha(pixel));
    });
}

void cutTo(QImage &image, QImage mask) {
    if (!mask.hasAlphaChannel()) {
        mask.convertTo(QImage::Format_Grayscale8);
        mask.reinterpretAsFormat(QImage::Format_Alpha8);
    }
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(image.rect(), mask);
}

QColor gray(float level, float alpha) {
    return QColor::fromRgbF(level, level, level, alpha);
}

} // namespace

int blurKernelSize(double radiusInPixels) {
    const double size = radiusInPixels * 3 * std::sqrt(2 * std::numbers::pi) / 4 + 0.5;
    return int(std::min(size, kWidestKernel)) | 1;
}

QImage applyBlur(const QImage &source, double radius, const std::optional<QColor> &tint,
                 double saturationDeltaFactor, const std::optional<QImage> &mask) {
    const QSizeF points = source.deviceIndependentSize();
    if (points.width() < 1 || points.height() < 1 || (mask && mask->isNull()))
        return {};
    const int scale = platform::screenScale();
    QImage result =
        source.scaled((points * scale).toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32_Premultiplied)
            .copy();
    result.setDevicePixelRatio(1);

    const bool blurs = radius > kEpsilon;
    const bool saturates = std::abs(saturationDeltaFactor - 1) > kEpsilon;
    if (blurs || saturates) {
        QImage effect = result.copy();
        if (blurs)
            blur(effect, blurKernelSize(radius * scale));
        if (saturates)
            saturate(effect, saturationDeltaFactor);
        if (mask)
            cutTo(effect, *mask);
        QPainter(&result).drawImage(0, 0, effect);
    }
    if (tint)
        QPainter(&result).fillRect(result.rect(), *tint);
    result.setDevicePixelRatio(scale);
    return result;
}

QImage applyLightEffect(const QImage &source) {
    return applyBlur(source, 30, gray(1, 0.3F), 1.8);
}

QImage applyExtraLightEffect(const QImage &source) {
    return applyBlur(source, 20, gray(0.97F, 0.82F), 1.8);
}

QImage applyDarkEffect(const QImage &source) {
    return applyBlur(source, 20, gray(0.11F, 0.73F), 1.8);
}

QImage applyTintEffect(const QImage &source, QColor color) {
    color.setAlphaF(0.6F);
    return applyBlur(source, 10, color);
}

} // namespace ui
