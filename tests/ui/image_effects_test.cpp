#include "support/environment.h"
#include "ui/hud/image_effects.h"

#include <gtest/gtest.h>

namespace {

QImage filled(const QSize &size, const QColor &color) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

TEST(ImageEffects, TheBlurIsThreePassesOfABoxWithRepeatedEdges) {
    support::set("device/scale", "1");
    EXPECT_EQ(ui::blurKernelSize(10), 19);
    EXPECT_EQ(ui::blurKernelSize(20), 39);
    EXPECT_EQ(ui::blurKernelSize(30), 57);

    constexpr int kWidth = 13;
    constexpr int kHeight = 9;
    QImage source = filled({kWidth, kHeight}, Qt::black);
    std::vector<double> levels;
    for (int i = 0; i < kWidth * kHeight; ++i) {
        levels.push_back(i % kWidth < 4 || i > 90 ? 255 : i * 7 % 60);
        source.setPixel(i % kWidth, i / kWidth, qRgb(int(levels.back()), 0, 0));
    }
    // The second box is wider than the image.
    for (const auto &[radius, reach] : {std::pair{1.5, 1}, {20.0, 19}}) {
        std::vector<double> expected = levels;
        for (int pass = 0; pass < 3; ++pass) {
            const auto last = std::exchange(expected, std::vector<double>(levels.size()));
            for (int i = 0; i < kWidth * kHeight; ++i) {
                for (int y = i / kWidth - reach; y <= i / kWidth + reach; ++y) {
                    for (int x = i % kWidth - reach; x <= i % kWidth + reach; ++x)
                        expected[i] += last[std::clamp(y, 0, kHeight - 1) * kWidth +
                                            std::clamp(x, 0, kWidth - 1)];
                }
                expected[i] /= (2 * reach + 1) * (2 * reach + 1);
            }
        }
        const QImage blurred = ui::applyBlur(source, radius);
        for (int i = 0; i < kWidth * kHeight; ++i)
            ASSERT_NEAR(qRed(blurred.pixel(i % kWidth, i / kWidth)), expected[i], 2) << radius;
    }
}

TEST(ImageEffects, SaturationMaskAndTintApplyInTurnAtTheScreensScale) {
    const QImage source = filled({8, 8}, QColor(200, 100, 0));
    QImage mask = filled({2, 1}, Qt::black);
    mask.setPixelColor(1, 0, Qt::white);
    const QImage result = ui::applyBlur(source, 3, {}, 0, mask);
    EXPECT_EQ(result.size(), QSize(16, 16));
    EXPECT_EQ(result.devicePixelRatio(), 2);
    EXPECT_EQ(result.pixelColor(2, 8), QColor(200, 100, 0));
    EXPECT_EQ(result.pixelColor(13, 8), QColor(113, 113, 113));
    EXPECT_EQ(ui::applyTintEffect(source, Qt::black).pixelColor(8, 8), QColor(80, 40, 0));

    QImage sliver = filled({1, 200}, Qt::red);
    sliver.setDevicePixelRatio(2);
    EXPECT_TRUE(ui::applyLightEffect(sliver).isNull());
    EXPECT_TRUE(ui::applyBlur(source, 3, {}, 1, QImage()).isNull());
}

} // namespace
