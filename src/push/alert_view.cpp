#include "push/alert_view.h"

namespace push {

views::Alert *PushAlertView::showWithTitle(const QString &title, const QString &message,
                                           const AlertBlock &block,
                                           const QString &cancelButtonTitle,
                                           const QStringList &otherButtonTitles) {
    using Style = views::AlertButton::Style;
    views::AlertContent content{title, message, {}};
    for (const QString &buttonTitle : QStringList{cancelButtonTitle} + otherButtonTitles) {
        const int index = int(content.buttons.size());
        const auto action = [block, index] {
            if (block)
                block(index);
        };
        content.buttons.append({buttonTitle, action, index == 0 ? Style::Cancel : Style::Default});
    }
    return views::Alert::show(content);
}

} // namespace push
