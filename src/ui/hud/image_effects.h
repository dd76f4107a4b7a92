#pragma once

#include <QColor>
#include <QImage>

#include <optional>

/// Frosted glass. Each result has the source's size in points and the screen's scale, and is null
/// for a source of less than a point either way. Any thread.
namespace ui {

/// Blurs `source` by `radius` points, scales its saturation, draws that over the source and lays
/// `tint` over it all. The time does not depend on the radius.
///
/// `mask` is stretched over the image, and lets the effect through where it is opaque or, if it has
/// no alpha, where it is white. A mask that is a null image gives a null result.
QImage applyBlur(const QImage &source, double radius, const std::optional<QColor> &tint = {},
                 double saturationDeltaFactor = 1, const std::optional<QImage> &mask = {});

inline QImage applyBlurWithRadius(const QImage &source, double radius,
                                  const std::optional<QColor> &tintColor = {},
                                  double saturationDeltaFactor = 1,
                                  const std::optional<QImage> &maskImage = {}) {
    return applyBlur(source, radius, tintColor, saturationDeltaFactor, maskImage);
}

QImage applyLightEffect(const QImage &source);
QImage applyExtraLightEffect(const QImage &source);
QImage applyDarkEffect(const QImage &source);
/// The colour's own alpha is ignored.
QImage applyTintEffect(const QImage &source, QColor color);
inline QImage applyTintEffectWithColor(const QImage &source, QColor color) {
    return applyTintEffect(source, color);
}

/// An image of no size, which a picture view shows as nothing.
inline QImage emptyImage() {
    return {};
}

/// The side, always odd, of the box whose three passes come closest to a Gaussian of this radius.
int blurKernelSize(double radiusInPixels);

} // namespace ui
