#include "app/screens/help_page.h"

#include "platform/views/image_view.h"
#include "platform/views/scroll_view.h"

#include <QRegularExpression>

namespace app {
namespace {

using namespace views;

constexpr double kMargin = 12;
constexpr double kGap = 10;

double columnWidth() {
    return screenBounds().width() - 2 * kMargin;
}

QWidget *addElement(QWidget *page, double y, const HelpText &element) {
    QTextCharFormat red;
    red.setForeground(Qt::red);
    QString text;
    QList<QTextLayout::FormatRange> spans;
    bool isRed = false;
    for (const QString &run : element.markedText.split(QRegularExpression("[][]"))) {
        if (std::exchange(isRed, !isRed))
            spans.append({int(text.size()), int(run.size()), red});
        text += run;
    }

    constexpr double kLeastHeight = 20;
    const TextStyle style = {.font = font(13), .color = element.color, .lines = 0};
    const double height = std::max(kLeastHeight, textSize(text, style, columnWidth()).height());
    auto *label = add<Label>(page, {kMargin, y, columnWidth(), height}, text, style);
    label->setSpans(spans);
    return label;
}

QWidget *addElement(QWidget *page, double y, const HelpPicture &element) {
    const double height =
        element.height > 0 ? element.height * screenBounds().height() : columnWidth() * 1136 / 640;
    return add<ImageView>(page, {kMargin, y, columnWidth(), height},
                          platform::Picture::named(element.name), ContentMode::AspectFit);
}

} // namespace

HelpPage::HelpPage(HelpTopic topic) : ModalScreen("帮   助", Closing::AtOnce), m_topic(topic) {}

void HelpPage::viewForIPhone() {
    const double w = screenBounds().width();
    const double h = screenBounds().height();
    const HelpContent content = helpContent(m_topic);
    auto *scrollView = add<ScrollView>(view(), {0, kBarHeight, w, h - kBarHeight});
    scrollView->pagingEnabled = true;

    QWidget *page = scrollView->content();
    add<Label>(page, {5, 0, w - 10, kBarHeight}, content.question,
               TextStyle{.font = font(16), .lines = 2});
    add<View>(page, {5, kBarHeight, w - 10, 1}, Backdrop{kLightGrayColor});
    double y = kBarHeight + 1 + kGap;
    for (const auto &element : content.body)
        y += std::visit([&](const auto &each) { return addElement(page, y, each); }, element)
                 ->height() +
             kGap;
    scrollView->setContentSize({w, std::max(content.screens * h, y)});
}

} // namespace app
