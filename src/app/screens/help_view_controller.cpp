#include "app/screens/help_view_controller.h"

#include "app/common/app_color.h"
#include "app/screens/help_page.h"
#include "platform/views/list_view.h"

namespace app {
namespace {

using namespace views;

struct Question {
    const char *title;
    HelpTopic topic;
};

constexpr std::array<Question, 6> kQuestions = {{
    {"点击安装按钮后,安装过程未完成的问题修复", HelpTopic::Repair},
    {"视频广告为什么屏蔽不了", HelpTopic::Video},
    {"网络为什么无法连接", HelpTopic::Net},
    {"描述文件为什么一直提示安装", HelpTopic::Install},
    {"安装描述文件后，为什么Wi-Fi连接不上了", HelpTopic::Wifi},
    {"安装描述文件的过程", HelpTopic::All},
}};

ListCell *makeCell(IndexPath path, QSize size) {
    const QString title = kQuestions[path.row].title;
    auto *cell = new ListCell(title);
    cell->backgroundColor = Qt::white;
    cell->showsDisclosure = true;
    cell->showsSelection = false;
    add<Label>(cell, QRectF(10, 0, size.width() - 34, size.height()), title,
               TextStyle{font(14), path.row == 0 ? chinaRedColor : kDarkGrayColor});
    return cell;
}

} // namespace

QStringList HelpViewController::titleArray() {
    QStringList titles;
    for (const Question &question : kQuestions)
        titles.append(question.title);
    return titles;
}

HelpViewController::HelpViewController() : ModalScreen("帮   助", Closing::Animated) {}

void HelpViewController::viewForIPhone() {
    const double h = screenBounds().height();
    auto *list = add<ListView>(view(), {0, kBarHeight, screenBounds().width(), 0.8 * h});
    list->showsScrollIndicator = false;
    list->setSeparatorColor(whiteGrayColor_1(0.8F));
    list->setSource({.rowCount = [](int) { return int(kQuestions.size()); },
                     .rowHeight = [h](IndexPath) { return 0.07 * h; },
                     .makeCell = makeCell});
    connect(list, &ListView::rowSelected, this, [this](IndexPath path) {
        present(std::make_unique<HelpPage>(kQuestions[path.row].topic), false);
    });
}

} // namespace app
