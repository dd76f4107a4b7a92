#pragma once

#include "platform/pictures/picture.h"

/// The chosen background and the user's photo, each a keyed archive in the documents folder,
/// whatever its name's suffix says.
namespace app {

/// A failure is only logged: the picture is on the screen already.
void saveImage(const platform::Picture &picture, const QString &name);

/// The saved picture; else the skin of that name; else null.
platform::Picture getImageWithSaveBGViewName(const QString &name);

/// The saved picture; else the default header for "bgPhoto.jpg" and the default photo for any other
/// name.
platform::Picture getImageWithSavePhotoName(const QString &name);

constexpr int kSkinCount = 6;
/// Skins are numbered from 1.
QString skinName(int number);

} // namespace app
