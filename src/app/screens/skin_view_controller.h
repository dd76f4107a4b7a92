#pragma once

#include "app/common/modal_screen.h"
#include "platform/views/image_view.h"

namespace app {

/// A tile that its picture fills.
class SkinButton : public views::Button {
public:
    explicit SkinButton(int number);
};

/// The skin centre: six backgrounds for the main screen, with a mark on the chosen one.
class SkinViewController : public ModalScreen {
public:
    SkinViewController();

    /// Chooses the skin of that tile, numbered from 1.
    void changeSkin(int number);

protected:
    void viewForIPhone() override;
    void viewWillAppear(bool animated) override;

private:
    void mark(int number);

    QList<SkinButton *> m_tiles;
    views::ImageView *m_selectImageView = nullptr;
};

} // namespace app
