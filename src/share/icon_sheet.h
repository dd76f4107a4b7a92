#pragma once

#include "platform/views/window.h"
#include "share/platforms.h"

namespace share {

/// The sheet of platforms that rises from the bottom of the window. It destroys itself when a tile
/// or the way out has been chosen.
class IconSheet : public views::Overlay {
public:
    using Chooser = std::function<void(const REZuzoviSnsPlatform &)>;

    IconSheet(const QList<const REZuzoviSnsPlatform *> &platforms, Chooser choose);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void addTile(const REZuzoviSnsPlatform &platform, const QRectF &frame);
    void reveal(double progress);
    void leave();

    const Chooser m_choose;
    views::View *m_panel;
    double m_revealed = 0;
    views::Animation m_animation;
};

} // namespace share
