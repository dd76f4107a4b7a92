#pragma once

#include "platform/views/navigation_controller.h"

#include <QImage>

namespace views {

/// Lets the user choose a picture from the desktop's pictures folder or take one with the camera.
/// Present it modally.
class PicturePicker : public NavigationController {
    Q_OBJECT

public:
    enum class Source { Library, Camera };

    struct Options {
        Source source = Source::Library;
        /// Adds a step in which the user moves and zooms the picture under a square.
        bool allowsEditing = false;
    };

    static bool isAvailable(Source source);

    explicit PicturePicker(const Options &options);

Q_SIGNALS:
    /// The picture, upright and cropped if editing is allowed. The receiver dismisses the picker.
    void picked(const QImage &picture);
    /// The picker has started to dismiss itself.
    void cancelled();

private:
    void take(const QImage &picture);

    const Options m_options;
};

} // namespace views
