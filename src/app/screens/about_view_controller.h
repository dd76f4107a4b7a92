#pragma once

#include "app/common/modal_screen.h"

namespace app {

/// A contact row: a caption, and a button that fills the rest.
class LBView : public views::View {
public:
    /// The caption is `captionWidth` wide, or as wide as its text.
    LBView(const QSizeF &size, const QString &caption, std::optional<double> captionWidth = {});

    views::Label *const name;
    views::Button *const button;
};

/// The about page: the maker's code to scan, web site and QQ groups.
class AUViewController : public ModalScreen {
public:
    AUViewController();

    /// Opens the web site in the browser.
    static void enter();
    /// Shows the official group's card in QQ; false, with nothing opened, without QQ.
    static bool joinGroup();
    /// The group's card, or a notice that QQ is needed.
    static void enterQQ();

protected:
    void viewForIPhone() override;

private:
    void addSiteRow(const QRectF &frame);
    void addGroupRow(const QRectF &frame, const QString &caption);
};

} // namespace app
