#include "feedback/feedback_service.h"
#include "feedback/model/media_files.h"
#include "feedback/screen/feedback_view_controller.h"
#include "feedback/screen/message_cells.h"
#include "platform/application/lifecycle.h"
#include "platform/views/alert.h"
#include "platform/views/navigation_controller.h"
#include "support/screen.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QStandardPaths>

namespace feedback {
namespace {

using namespace support;
using testing::ElementsAre;

class Chat : public FeedbackService {
protected:
    void open() {
        if (!views::Window::shared().rootViewController())
            showRoot();
        Feedback::showFeedback(nullptr, "K");
        finishAnimations();
        finishAnimations();
    }

    static FeedbackViewController *chat() { return Feedback::feedbackModalViewController(); }
    static ChatToolBar *bar() { return chat()->inputToolBar(); }
    static MessageList *list() { return chat()->tableView(); }
    static QRect onScreen(const QWidget *widget) {
        return {widget->mapTo(widget->window(), QPoint()), widget->size()};
    }
    static void type(const QString &text) {
        tap(bar()->inputTextView);
        typeText(text);
    }
    static Record record(const QString &type, const QString &text, int minutesAgo = 0) {
        return {{"reply_id", text},
                {"type", type},
                {"content", text},
                {"created_at", kNow - minutesAgo * 60'000LL}};
    }
    static Record pictureRecord(const QImage &image) {
        saveImage(image, "P", false);
        return {{"reply_id", "RP"}, {"type", "user_reply"}, {"pic_id", "P"}, {"created_at", kNow}};
    }
};

TEST_F(Chat, ATextIsSentAndTheReplyIsShownAsPlainText) {
    answerReplies(R"({"type":"dev_reply","reply_id":"D","content":"<b>收到</b>",
                      "created_at":1700000001000})");
    open();
    EXPECT_TRUE(findByText("添加图片") && !findByText("发送"));
    screenshot("feedback-empty");
    type(" \t无法开启");
    pressKey(Qt::Key_Return);
    EXPECT_TRUE(!findByText("添加图片") && findByText("发送"));
    tap("发送");
    EXPECT_TRUE(findByText("无法开启\n"));
    EXPECT_TRUE(findByText("添加图片") && bar()->inputTextView->placeholderLabel->isVisible());
    EXPECT_FALSE(bar()->inputTextView->hasFocus());

    ASSERT_TRUE(waitUntil([] { return findByText("<b>收到</b>") != nullptr; }));
    EXPECT_EQ(posted(kNew)["content"], "无法开启\n");

    type("draft");
    const QPointer<QWidget> kept = bar();
    tap("返回");
    finishAnimations();
    EXPECT_FALSE(findByText("意见反馈"));
    open();
    EXPECT_EQ(kept, bar());
    EXPECT_EQ(bar()->textContent(), "");
    EXPECT_TRUE(findByText("<b>收到</b>"));
    EXPECT_TRUE(service.waitForRequests(2, kShow));
}

TEST_F(Chat, TheBarJudgesItsTextAndGrowsWithIt) {
    open();
    PlaceholderTextView *input = bar()->inputTextView;
    const std::pair<QString, bool> cases[] = {
        {" \n\t", false}, {' ' + QString(2000, u'字'), true}, {QString(2001, u'字'), false}};
    for (const auto &[text, sendable] : cases) {
        input->setPlainText(text);
        settle();
        EXPECT_EQ(findByText("发送") != nullptr, sendable) << text.size();
    }
    EXPECT_EQ(bar()->y(), 64);
    bar()->cleanInputText();

    tap(input);
    QInputMethodEvent composing("ni hao", {});
    QCoreApplication::sendEvent(input, &composing);
    EXPECT_FALSE(input->placeholderLabel->isVisible() || findByText("发送"));
    typeText("你好");
    EXPECT_EQ(bar()->height(), 44);
    typeText("\n二\n三");
    EXPECT_GE(input->height(), input->contentHeight());
    EXPECT_EQ(list()->height(), bar()->y());

    chat()->keyboardAction(200);
    finishAnimations();
    EXPECT_EQ(onScreen(bar()).bottom(), 667 - 200 - 1);
    drag({100, 100}, {100, 200});
    EXPECT_FALSE(input->hasFocus());
}

TEST_F(Chat, OnlyBeingOfflineRaisesAnAlertButEveryFailureShows) {
    answer(kNew, R"({"status":500})");
    open();
    type("one");
    tap("发送");
    ASSERT_TRUE(waitUntil([] { return findByText("发送失败") != nullptr; }));
    EXPECT_FALSE(views::Alert::current());

    setNetwork("none");
    type("two");
    tap("发送");
    ASSERT_TRUE(waitUntil([] { return findByText("网络未连接，请检查网络设置") != nullptr; }));
    finishAnimations();
    screenshot("feedback-offline");
    tap("好");
    finishAnimations();

    setNetwork("wifi");
    answer(kNew, R"({"status":200})");
    tap("one");
    chat()->alertViewDidDismiss(1);
    EXPECT_TRUE(waitUntil([] { return savedTexts() == QStringList{"two!", "one"}; }));
}

TEST_F(Chat, ASwipedRowIsDeletedForGood) {
    client().setTopicAndReplies({record("user_reply", "a"), record("dev_reply", "b")});
    open();
    const int y = onScreen(list()->cellAt({0, 0})).center().y();
    drag({300, y}, {150, y});
    tap("b");
    finishAnimations();
    EXPECT_FALSE(findByText("删除"));
    drag({300, y}, {150, y});
    screenshot("feedback-delete");
    tap("删除");
    EXPECT_FALSE(findByText("a"));
    EXPECT_THAT(savedTexts(), ElementsAre("b"));
}

TEST_F(Chat, APickedPictureIsSentAndShownAndCanBeZoomed) {
    const QString album = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    ASSERT_TRUE(platform::writeFile(album + "/shot.png", platform::encodePng(photo(200, 100))));
    service.answer(kNew, {.fault = Fault::Stall});
    open();
    tap("添加图片");
    tap("shot.png");
    finishAnimations();
    ASSERT_TRUE(service.waitForRequests(1, kNew));
    EXPECT_FALSE(posted(kNew)["pic"].isEmpty());
    QWidget *thumbnail = findByText("图片");
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->size(), QSize(100, 50));
    EXPECT_EQ(list()->rowRect({0, 0}).height(), 77);

    chat()->thumbButtonPressed(thumbnail, 0);
    const QPointer viewer = views::Window::shared().findChild<FullScreenPhotoView *>();
    tapAt({10, 300});
    advance(1);
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->imageView->size(), QSize(200, 100));
    screenshot("feedback-photo");
    tapAt({10, 300});
    finishAnimations();
    EXPECT_FALSE(viewer);
}

TEST_F(Chat, AContactIsSavedOrDiscardedAndNeverPosted) {
    client().setTopicAndReplies({record("user_reply", "a")});
    answer(kUpdate, R"({"status":500})");
    open();
    views::Label strip;
    chat()->infoLabel = &strip;
    views::LongPressRecognizer *hold =
        new views::LongPressRecognizer(list(), [&] { chat()->handleLongPress(*hold); });
    press({100, 80});
    advance(0.6);
    release({100, 80});
    EXPECT_EQ(bar()->height(), 82);
    typeText("999");
    chat()->leftButtonPressed();
    EXPECT_EQ(bar()->contactInfo, client().getUserInfo());

    chat()->sectionTapped();
    typeText("12345");
    pressKey(Qt::Key_Return);
    tap("发送");
    EXPECT_EQ(strip.text(), "QQ：12345 电话： \n邮箱： 其他：");
    EXPECT_EQ(bar()->height(), 44);
    EXPECT_TRUE(waitUntil([&] { return strip.textStyle().color == Qt::red; }));
    EXPECT_TRUE(posted(kUpdate)["userinfo"].contains("\"12345\""));
    EXPECT_THAT(savedTexts(), ElementsAre("a"));
}

TEST_F(Chat, TheFaqSpinsUntilItsLoadEnds) {
    open();
    EXPECT_EQ(Feedback::FAQWebUrl().value().text(),
              "https://www.feedback.invalid/feedback_sdk_webview/questions.html?appkey=K");
    chat()->faqView = views::add<views::WebView>(chat()->view(), {0, 64, 375, 603});
    chat()->touchFaqView();
    const auto *spinner = chat()->faqView->findChild<views::Spinner *>();
    EXPECT_TRUE(spinner->isAnimating() && !list()->isVisible());
    EXPECT_TRUE(waitUntil([&] { return !spinner->isAnimating(); }));
}

TEST_F(Chat, ARemoteNotificationOffersTheChatOrOpensIt) {
    showRoot();
    const QVariantMap news{{"feedback", QVariantMap()}, {"aps", QVariantMap{{"alert", "已修复"}}}};
    Feedback::didReceiveRemoteNotification({{"feedback", "x"}});
    EXPECT_FALSE(chat()->isAppearing());
    Feedback::didReceiveRemoteNotification(news);
    EXPECT_TRUE(chat()->isAppearing());
    tap("返回");

    platform::setApplicationState(platform::ApplicationState::Active);
    Feedback::didReceiveRemoteNotification(news);
    Feedback::didReceiveRemoteNotification(news);
    EXPECT_TRUE(findByText("已修复"));
    tap("查看");
    finishAnimations();
    EXPECT_FALSE(views::Alert::current());
    EXPECT_EQ(Feedback::currentViewController(), chat());

    // Neither showing nor covered by its picker is the chat shown a second time.
    Feedback::showFeedback();
    tap("添加图片");
    Feedback::showFeedback();
    tap("取消");
    tap("返回");
    finishAnimations();
    EXPECT_FALSE(findByText("意见反馈"));
}

TEST_F(Chat, ThePushedScreenGoesBackAndCanBePushedAgain) {
    auto *stack = showRoot<views::NavigationController>(std::make_unique<views::ViewController>());
    client().setFeedbackViewController(Feedback::feedbackViewController(), true);
    client().setBackButton(new views::Button("上一页"));
    for (int i = 0; i < 2; ++i) {
        Feedback::showFeedback();
        finishAnimations();
        EXPECT_EQ(stack->viewControllers().size(), 2);
        EXPECT_TRUE(findByText("意见反馈"));
        screenshot("feedback-pushed");
        tap("上一页");
        finishAnimations();
        EXPECT_EQ(stack->viewControllers().size(), 1);
    }
}

TEST_F(Chat, TimesAreToldInWholePeriods) {
    const std::pair<int, QString> cases[] = {
        {-500, "刚刚"},    {59, "刚刚"},         {60, "1分钟前"},  {3599, "59分钟前"},
        {3600, "1小时前"}, {86'399, "23小时前"}, {86'400, "昨天"}, {259'199, "前天"}};
    for (const auto &[secondsAgo, text] : cases)
        EXPECT_EQ(humanableInfoFromDate(platform::currentDateTime().addSecs(-secondsAgo)), text);
    EXPECT_EQ(humanableInfoFromDate(QDateTime(QDate(2020, 3, 9), QTime(12, 0))), "03-09");
}

TEST_F(Chat, AnEntryWithoutTextShowsNone) {
    answerReplies(R"({"type":"dev_reply","reply_id":"D","content":null,"pic_id":"../x"})");
    client().setFeedbackId("C1");
    open();
    ASSERT_TRUE(waitUntil([] { return list()->cellAt({0, 0}) != nullptr; }));
    const auto *cell = qobject_cast<PostTableViewCell *>(list()->cellAt({0, 0}));
    EXPECT_EQ(cell->topLabel->text(), "");
    EXPECT_FALSE(cell->thumbImageView->isVisible());
}

/// Where `widget` draws, in the coordinates of `ancestor`; empty if it draws nothing.
QRect inkIn(QWidget *widget, const QWidget *ancestor) {
    const QImage image = widget->grab().toImage();
    const QRgb background = image.pixel(0, 0);
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink.translated(widget->mapTo(ancestor, QPoint()));
}

/// How many of `widget`'s pixels are not its background.
qsizetype inkPixels(QWidget *widget) {
    const QImage image = widget->grab().toImage();
    qsizetype count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) != image.pixel(0, 0);
    }
    return count;
}

/// Whether `widget` draws anything inside `area`, given in the coordinates of `ancestor`.
bool drawsInside(QWidget *widget, const QWidget *ancestor, const QRect &area) {
    const QImage image = widget->grab().toImage();
    const QRgb background = image.pixel(0, 0);
    const QRect local = area.translated(-widget->mapTo(ancestor, QPoint())) & image.rect();
    for (int y = local.top(); y <= local.bottom(); ++y) {
        for (int x = local.left(); x <= local.right(); ++x) {
            if (image.pixel(x, y) != background)
                return true;
        }
    }
    return false;
}

TEST_F(Chat, NeitherTheTimeNorAFailedMessagesMarkHidesText) {
    views::View *view = showRoot()->view();
    // The same character throughout, so that the ink tells how many are drawn: one dropped
    // for an ellipsis takes away far more ink than the ellipsis adds.
    auto *one = views::add<views::Label>(view, QRectF(0, 0, 100, 40));
    one->setText("好");
    one->setTextStyle({.font = views::font(16), .lines = 0});
    const qsizetype perCharacter = inkPixels(one);
    for (const int width : {320, 375, 768}) {
        // Every length up to four lines, so that some last line runs to the right edge.
        const int perLine =
            int((width - 35) / QFontMetricsF(views::font(16)).horizontalAdvance("好"));
        for (int length = 1; length <= 4 * perLine; ++length) {
            Record failed = record("user_reply", QString("好").repeated(length), 30);
            failed["is_failed"] = true;
            const double height = PostTableViewCell::heightFor(failed, width);
            auto *cell = views::add<PostTableViewCell>(view, QRectF(0, 0, width, height));
            cell->configCell(failed);
            const QWidget *row = cell->contentView();
            const QRect mark = inkIn(cell->failureLabel, row).adjusted(-2, -2, 2, 2);
            ASSERT_FALSE(mark.isEmpty()) << width << " " << length;
            EXPECT_FALSE(drawsInside(cell->topLabel, row, mark)) << width << " " << length;
            EXPECT_FALSE(drawsInside(cell->timeLabel, row, mark)) << width << " " << length;
            const QRect time = inkIn(cell->timeLabel, row).adjusted(-2, -2, 2, 2);
            ASSERT_FALSE(time.isEmpty()) << width << " " << length;
            EXPECT_FALSE(drawsInside(cell->topLabel, row, time)) << width << " " << length;
            // All of the text is drawn, none of it cut short: the row has room for the lines that
            // break early.
            EXPECT_LT(inkIn(cell->topLabel, row).bottom(), mark.top()) << width << " " << length;
            EXPECT_NEAR(inkPixels(cell->topLabel), length * perCharacter, perCharacter / 2)
                << width << " " << length;
            EXPECT_TRUE(QRect(QPoint(), cell->size()).contains(mark)) << width << " " << length;
            delete cell;
        }
        // A photo stands where the text would, and its mark goes under it.
        for (const QSize size : {QSize(400, 300), QSize(300, 900), QSize(2000, 100)}) {
            Record failed = pictureRecord(photo(size.width(), size.height()));
            failed["is_failed"] = true;
            auto *cell = views::add<PostTableViewCell>(
                view, QRectF(0, 0, width, PostTableViewCell::heightFor(failed, width)));
            cell->configCell(failed);
            const QRect mark =
                inkIn(cell->failureLabel, cell->contentView()).adjusted(-2, -2, 2, 2);
            ASSERT_TRUE(cell->thumbImageView->isVisible()) << width << " " << size.width();
            EXPECT_FALSE(mark.intersects(cell->thumbImageView->geometry()))
                << width << " " << size.width();
            EXPECT_FALSE(mark.intersects(inkIn(cell->timeLabel, cell->contentView())))
                << width << " " << size.width();
            EXPECT_LE(cell->failureLabel->sizeThatFits(1000).width(), cell->failureLabel->width())
                << width << " " << size.width();
            EXPECT_TRUE(QRect(QPoint(), cell->size()).contains(mark))
                << width << " " << size.width();
            delete cell;
        }
    }
}

/// The top and bottom rows of each run of rows with ink, and the rightmost ink in that run.
struct InkLine {
    int top;
    int bottom;
    int right;
};

QList<InkLine> inkLines(QWidget *widget, const QWidget *ancestor) {
    const QImage image = widget->grab().toImage();
    const QRgb background = image.pixel(0, 0);
    const QPoint offset = widget->mapTo(ancestor, QPoint());
    QList<InkLine> lines;
    bool inLine = false;
    for (int y = 0; y < image.height(); ++y) {
        int right = -1;
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background)
                right = x;
        }
        if (right < 0) {
            inLine = false;
            continue;
        }
        if (!inLine)
            lines.append({y + offset.y(), y + offset.y(), right + offset.x()});
        inLine = true;
        lines.last().bottom = y + offset.y();
        lines.last().right = std::max(lines.last().right, right + offset.x());
    }
    return lines;
}

TEST_F(Chat, ATextRowIsAsHighAsItsLinesAndCutsOnlyTheLinesBesideTheTime) {
    views::View *view = showRoot()->view();
    const double line = views::textSize("0", {.font = views::font(16)}).height();
    const double advance = QFontMetricsF(views::font(16)).horizontalAdvance("好");
    const QString sentence =
        "升级到最新版本以后，去广告模式的开关一直是灰色的，点了也没有反应，请问怎么办？";
    for (const int width : {375, 768}) {
        QStringList texts{sentence, "Thanks, it works now."};
        const int perLine = int((width - 35) / advance);
        for (int length = 1; length <= 3 * perLine; ++length)
            texts << QString("好").repeated(length);
        for (int words = 1; words <= 3 * width / 40; words += 3)
            texts << QString("word ").repeated(words).trimmed();
        for (const QString &text : texts) {
            const std::string label = std::to_string(width) + " " + text.toStdString();
            const Record sent = record("user_reply", text, 30);
            const double height = PostTableViewCell::heightFor(sent, width);
            auto *cell = views::add<PostTableViewCell>(view, QRectF(0, 0, width, height));
            cell->configCell(sent);
            const QWidget *row = cell->contentView();
            const QRect time = inkIn(cell->timeLabel, row);
            const QList<InkLine> lines = inkLines(cell->topLabel, row);
            ASSERT_FALSE(lines.isEmpty() || time.isEmpty()) << label;
            EXPECT_FALSE(drawsInside(cell->topLabel, row, time.adjusted(-2, -2, 2, 2))) << label;
            // Under the last line there is the margin, and more only where the time stands.
            if (time.top() < lines.last().bottom) {
                EXPECT_LT(height - lines.last().bottom, 19 + line / 2) << label;
            } else {
                EXPECT_LT(time.top() - lines.last().bottom, line) << label;
            }
            // A line of one repeated character ends short of the edge only beside the time.
            if (!text.startsWith("好") && text != sentence)
                continue;
            for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
                const bool besideTime =
                    lines[i].bottom + line / 4 >= time.top() && lines[i].top <= time.bottom();
                if (!besideTime) {
                    EXPECT_GT(lines[i].right, width - 5 - 1.5 * advance) << label << " " << i;
                }
            }
            delete cell;
        }
    }
}

TEST_F(Chat, ABubbleHoldsItsTextOnEitherSide) {
    views::View *view = showRoot()->view();
    for (const bool right : {false, true}) {
        auto *cell = views::add<ChatTableViewCell>(view, QRectF(0, right * 120, 375, 120));
        cell->configCell(record("user_reply", "你好"));
        cell->setIsRightAlign(right);
        const QRect text(cell->messageLabel->pos(), cell->messageLabel->sizeHint());
        EXPECT_TRUE(cell->messageBackgroundView()->geometry().contains(text));
        EXPECT_EQ(text.left() > 375 / 2, right);
    }
    screenshot("feedback-bubbles");
}

/// Whether what the widget draws stays clear of its top and bottom edges, where it would be cut.
bool inkClearOfTopAndBottom(QWidget *widget) {
    const QImage image = widget->grab().toImage();
    const QRgb background = image.pixel(0, 0);
    for (const int y : {0, image.height() - 1}) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background)
                return false;
        }
    }
    return true;
}

class ChatOnScreen : public Chat, public testing::WithParamInterface<const char *> {};

TEST_P(ChatOnScreen, OpensAtTheEndWithItsTimesInTheLowerRightAndWhole) {
    set("device/screen", GetParam());
    Records records;
    for (int i = 0; i < 20; ++i)
        records << record("user_reply", QString("第 %1 条").arg(i), 9000);
    records << record("user_reply",
                      QString("换了路由器以后，去广告模式就打不开了，怎么办？").repeated(2) +
                          "谢谢您的回复和帮助！",
                      1500)
            << record("dev_reply", "您好，请在菜单里点“问题修复”，\n再重新安装描述文件。", 59)
            << pictureRecord(photo(400, 300)) << record("user_reply", "Thanks, it works now.");
    records[19]["content"] =
        "升级到最新版本以后，去广告模式的开关一直是灰色的，点了也没有反应，请问怎么办？";
    records[20]["is_failed"] = true;
    records[22]["is_failed"] = true;
    records.last()["is_failed"] = true;
    client().setTopicAndReplies(records);
    open();
    screenshot(QString("feedback-chat-") + GetParam());
    ASSERT_TRUE(list()->cellAt({0, 23}));
    EXPECT_EQ(onScreen(list()->cellAt({0, 23})).bottom() + 1, onScreen(bar()).top());
    // The time stands in the lower right, whole in a row of one line too.
    for (const int row : {19, 20, 21, 22, 23}) {
        const auto *cell = qobject_cast<PostTableViewCell *>(list()->cellAt({0, row}));
        const double w = cell->width();
        const double h = cell->height();
        EXPECT_EQ(cell->timeLabel->geometry(), QRectF(0.8 * w, 0.6 * h, 0.18 * w, 0.3 * h).toRect())
            << row;
        EXPECT_LE(cell->timeLabel->sizeThatFits(1000).width(), cell->timeLabel->width()) << row;
        EXPECT_TRUE(inkClearOfTopAndBottom(cell->timeLabel)) << row;
    }
    type(QString("还有一个问题想请教。").repeated(5));
    screenshot(QString("feedback-typing-") + GetParam());
}

INSTANTIATE_TEST_SUITE_P(Sizes, ChatOnScreen, testing::Values("320x568", "375x667", "768x1024"));

} // namespace
} // namespace feedback
