#include "app/screens/skin_view_controller.h"

#include "app/common/image_archive.h"
#include "app/home/home_notifications.h"
#include "platform/storage/user_defaults.h"

namespace app {
namespace {

using namespace views;
using platform::Picture;
using platform::UserDefaults;

const QString kChosenKey = "select";
// The chosen skin is stored as its tile's tag, from 101 to 106.
const QString kTagKey = "figure";
constexpr int kTagBase = 100;

} // namespace

SkinButton::SkinButton(int number) {
    setAccessibleName(QString("皮肤%1").arg(number));
    fillParent(add<ImageView>(this, {}, Picture::named(skinName(number)), ContentMode::AspectFill));
}

SkinViewController::SkinViewController() : ModalScreen("皮肤中心", Closing::AtOnce) {}

void SkinViewController::viewForIPhone() {
    const QSizeF size((screenBounds().width() - 60) / 3, 0.25 * screenBounds().height());
    for (int number = 1; number <= kSkinCount; ++number) {
        const auto [row, column] = std::div(number - 1, 3);
        const QPointF corner(10 + column * (size.width() + 20),
                             kBarHeight + 20 + row * (size.height() + 20));
        m_tiles.append(add<SkinButton>(view(), {corner, size}, number));
        m_tiles.last()->onTap(this, [this, number] { changeSkin(number); });
    }
    m_selectImageView = add<ImageView>(
        m_tiles.first(), {size.width() - 30, size.height() - 30, 30, 30}, Picture::named("select"));
    m_selectImageView->setAccessibleName("已选择");
}

void SkinViewController::viewWillAppear(bool) {
    const qint64 tag = UserDefaults::standard().integer(kTagKey);
    if (UserDefaults::standard().flag(kChosenKey) && tag > kTagBase && tag <= kTagBase + kSkinCount)
        mark(int(tag - kTagBase));
}

void SkinViewController::mark(int number) {
    const QPoint corner = m_selectImageView->pos();
    m_selectImageView->setParent(m_tiles[number - 1]);
    m_selectImageView->move(corner);
    m_selectImageView->show();
}

void SkinViewController::changeSkin(int number) {
    mark(number);
    UserDefaults::standard().set(kTagKey, kTagBase + number);
    kBackgroundChange.post(this, skinName(number));
    UserDefaults::standard().set(kChosenKey, true);
}

} // namespace app
