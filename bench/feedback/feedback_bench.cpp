#include "bench/ratio.h"
#include "feedback/feedback.h"
#include "feedback/model/feedback_data_manager.h"
#include "feedback/screen/feedback_view_controller.h"
#include "support/environment.h"
#include "support/screen.h"

#include <QCoreApplication>

namespace {

using namespace feedback;

constexpr int kFrames = 200;

struct Times {
    double opening;
    double scrolling;
};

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

Times measure(int count) {
    Feedback::sharedInstance().setTopicAndReplies(conversation(count));
    views::Window &window = views::Window::shared();
    FeedbackViewController *chat = nullptr;
    // From the file to the first picture, on a new screen that has measured no text yet.
    const double opening = bench::seconds(
        [&] {
            FeedbackDataManager::sharedInstance().topicAndReplies =
                ConversationStore().topicAndReplies;
            chat = support::showRoot<FeedbackViewController>();
            window.repaint();
        },
        9,
        [] {
            support::showRoot();
            support::settle();
        });

    support::finishAnimations();
    MessageList *list = chat->tableView();
    const double scrolling = bench::seconds([&] {
        for (int frame = 0; frame < kFrames; ++frame) {
            list->setContentOffset({0, list->contentSize().height() / 2 + 20 * frame});
            window.repaint();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    });
    return {opening, scrolling};
}

} // namespace

void bench::run(const QStringList &) {
    platform::freezeClock();
    const Times few = measure(500);
    const Times many = measure(5000);
    reportAtMost("opening 5,000 messages against 500", many.opening / few.opening, 12);
    reportAtMost("a scroll frame in 5,000 messages against 500", many.scrolling / few.scrolling,
                 1.5);
}
