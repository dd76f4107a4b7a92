#pragma once

#include "app/menu/menu_views.h"
#include "platform/views/picture_picker.h"

namespace app {

/// The menu in the left drawer: the user's photo over six rows.
class LeftViewController : public views::ViewController {
public:
    /// What the running picture picker is for.
    enum class PickerType : qint64 { UserPhoto = 0 };

    HeaderView *headerView() const { return m_headerView; }
    PickerType pickerTypt() const { return m_pickerTypt; }

    /// Asks where the new photo of the header is to come from.
    void changeUserPhoto();

protected:
    void viewDidLoad() override;

private:
    template <typename Screen>
    void open();
    void repair();
    void rate();
    void pickPhoto(views::PicturePicker::Source source);

    PickerType m_pickerTypt = PickerType::UserPhoto;
    HeaderView *m_headerView = nullptr;
};

} // namespace app
