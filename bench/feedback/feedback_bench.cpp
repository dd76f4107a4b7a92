#include "bench/ratio.h"
#include "feedback/feedback.h"
#include "feedback/model/feedback_data_manager.h"
#include "feedback/screen/feedback_view_controller.h"
#include "support/environment.h"
#include "support/screen.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

using namespace feedback;

constexpr int kFrames = 200;

Records conversation(int count) {
    Records records;
    for (int i = 0; i < count; ++i) {
        const QString text = QString("换了路由器以后就打不开了。").repeated(1 + i % 4);
        records.append({{kReplyId, QString("R%1").arg(i)},
                        {kType, i % 2 ? kDevReply : kUserReply},
                        {kContent, text + QString::number(i)},
                        {kCreatedAt, 1'700'000'000'000LL + i}});
    }
    return records;
}

/// Shows a conversation of `count` messages on a new screen, with nothing moving any more.
MessageList *shown(int count) {
    Feedback::sharedInstance().setTopicAndReplies(conversation(count));
    FeedbackDataManager::sharedInstance().topicAndReplies = ConversationStore().topicAndReplies;
    FeedbackViewController *chat = support::showRoot<FeedbackViewController>();
    views::Window::shared().repaint();
    support::finishAnimations();
    return chat->tableView();
}

/// Scrolls through the middle of the conversation, a picture a step.
void scroll(MessageList &list) {
    for (int frame = 0; frame < kFrames; ++frame) {
        list.setContentOffset({0, list.contentSize().height() / 2 + 20 * frame});
        views::Window::shared().repaint();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

void bench::run(const QStringList &) {
    platform::freezeClock();
    const auto preparing = [](int count) {
        return [count] {
            Feedback::sharedInstance().setTopicAndReplies(conversation(count));
            support::showRoot();
            support::settle();
        };
    };
    // From the file to the first picture, on a new screen that has measured no text yet.
    const auto open = [] {
        FeedbackDataManager::sharedInstance().topicAndReplies = ConversationStore().topicAndReplies;
        support::showRoot<FeedbackViewController>();
        views::Window::shared().repaint();
    };
    const std::vector<double> opening =
        bestTakingTurns({open, open}, 15, {preparing(500), preparing(5000)});
    std::printf("opening 500 messages %.1f ms, 5,000 %.1f ms\n", opening[0] * 1e3,
                opening[1] * 1e3);

    // The frames of a screen that has been through them once: the first pass measures and lays
    // out the rows that come into view, which the opening has measured already.
    MessageList *list = nullptr;
    const auto scrolledOnce = [&](int count) {
        return [&list, count] {
            list = shown(count);
            scroll(*list);
        };
    };
    const auto scrolling = [&] { scroll(*list); };
    const std::vector<double> frames =
        bestTakingTurns({scrolling, scrolling}, 9, {scrolledOnce(500), scrolledOnce(5000)});
    std::printf("%d frames in 500 messages %.1f ms, in 5,000 %.1f ms\n", kFrames, frames[0] * 1e3,
                frames[1] * 1e3);
    reportAtMost("opening 5,000 messages against 500", opening[1] / opening[0], 12);
    reportAtMost("a scroll frame in 5,000 messages against 500", frames[1] / frames[0], 1.5);
}
