#pragma once

#include "app/menu/menu_views.h"
#include "platform/views/picture_picker.h"

namespace app {

/// The menu in the left drawer: the user's photo over six rows.
class LeftViewController : public views::ViewController {
public:
    HeaderView *headerView() const { return m_headerView; }

protected:
    void viewDidLoad() override;

private:
    template <typename Screen>
    void open();
    void repair();
    void rate();
    void changeUserPhoto();
    void pickPhoto(views::PicturePicker::Source source);

    HeaderView *m_headerView = nullptr;
};

} // namespace app
