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

/// The time of a scroll through the middle of a conversation of `count` messages.
double scrolling(int count) {
    Feedback::sharedInstance().setTopicAndReplies(conversation(count));
    FeedbackDataManager::sharedInstance().topicAndReplies = ConversationStore().topicAndReplies;
    views::Window &window = views::Window::shared();
    FeedbackViewController *chat = support::showRoot<FeedbackViewController>();
    window.repaint();
    support::finishAnimations();
    MessageList *list = chat->tableView();
    return bench::seconds([&] {
        for (int frame = 0; frame < kFrames; ++frame) {
            list->setContentOffset({0, list->contentSize().height() / 2 + 20 * frame});
            window.repaint();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    });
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
    const double few = scrolling(500);
    const double many = scrolling(5000);
    reportAtMost("opening 5,000 messages against 500", opening[1] / opening[0], 12);
    reportAtMost("a scroll frame in 5,000 messages against 500", many / few, 1.5);
}
