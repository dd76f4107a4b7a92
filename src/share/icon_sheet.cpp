#include "share/icon_sheet.h"

#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "share/ui_helper.h"

#include <QKeyEvent>

namespace share {
namespace {

using namespace views;

constexpr double kTitleHeight = 48;
constexpr double kTileHeight = 96;
constexpr double kIconSide = 56;
constexpr double kCancelHeight = 50;

} // namespace

IconSheet::IconSheet(const QList<const REZuzoviSnsPlatform *> &platforms, Chooser choose)
    : m_choose(std::move(choose)), m_panel(add<View>(this, {}, Backdrop{QColor(243, 245, 249)})) {
    const double w = width();
    const int columns = platform::idiom() == platform::Idiom::Tablet ? 6 : 3;
    const int count = int(platforms.size());
    add<Label>(m_panel, {0, 0, w, kTitleHeight}, localized("share_to", "分享到"),
               TextStyle{views::font(14), kGrayColor, Qt::AlignHCenter});
    for (int i = 0; i < count; ++i) {
        const auto [row, column] = std::div(i, columns);
        // Too few tiles to fill a row stand in its middle.
        const double indent = std::max(0, columns - count) / 2.0;
        addTile(*platforms[i], {(column + indent) * w / columns, kTitleHeight + row * kTileHeight,
                                w / columns, kTileHeight});
    }

    const int rows = (count + columns - 1) / columns;
    const double bottom = kTitleHeight + rows * kTileHeight + 4;
    auto *cancel =
        add<Button>(m_panel, {0, bottom, w, kCancelHeight}, localized("button_cancel", "取消"));
    cancel->setBackdrop({Qt::white});
    cancel->setTitleColor(kTintColor);
    cancel->onTap(this, [this] { leave(); });
    setFrame(m_panel, {0, 0, w, bottom + kCancelHeight});

    auto *tap = new TapRecognizer(this, [this] { leave(); });
    tap->shouldReceiveTouch = [this, tap] { return tap->location(m_panel).y() < 0; };
    setFocus();
    m_animation = animate(this, {.duration = 0.25, .curve = QEasingCurve::OutCubic},
                          [this](double progress) { reveal(progress); });
}

void IconSheet::addTile(const REZuzoviSnsPlatform &platform, const QRectF &frame) {
    auto *tile = add<Button>(m_panel, frame);
    tile->setAccessibleName(platform.displayName);
    tile->setBackdrop({QColor(0, 0, 0, 15), 10}, ControlState::Highlighted);
    add<ImageView>(tile, {(frame.width() - kIconSide) / 2, 4, kIconSide, kIconSide},
                   platform::Picture::named(platform.bigImageName));
    add<Label>(tile, {0, kIconSide + 10, frame.width(), 18}, platform.displayName,
               TextStyle{views::font(12), kDarkGrayColor, Qt::AlignHCenter});
    tile->onTap(this, [this, &platform] {
        leave();
        m_choose(platform);
    });
}

void IconSheet::reveal(double progress) {
    m_revealed = progress;
    setBackgroundColor(QColor::fromRgbF(0, 0, 0, float(0.4 * progress)));
    m_panel->move(0, height() - qRound(m_panel->height() * progress));
}

void IconSheet::leave() {
    // A second tap must not start a second share.
    setInteractive(this, false);
    clearFocus();
    m_animation.stop();
    m_animation = animate(
        this, {.duration = 0.2},
        [this, from = m_revealed](double progress) { reveal(from * (1 - progress)); },
        [this](bool finished) {
            if (finished)
                remove();
        });
}

void IconSheet::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape)
        leave();
}

} // namespace share
