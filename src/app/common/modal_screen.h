#pragma once

#include "platform/views/navigation_bar.h"
#include "platform/views/view_controller.h"

namespace app {

/// A full screen under a blue bar, whose back arrow closes it.
class ModalScreen : public views::ViewController {
public:
    /// Closes the screen, animated or at once as the screen closes.
    void back();

protected:
    static constexpr int kBarHeight = views::NavigationBar::kHeight;

    enum class Closing { Animated, AtOnce };

    ModalScreen(QString title, Closing closing);

    /// Adds the screen's content. The bar and a light grey background are there already.
    virtual void viewForIPhone() = 0;

private:
    void viewDidLoad() final;

    const QString m_title;
    const Closing m_closing;
};

} // namespace app
