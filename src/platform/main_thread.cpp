#include "platform/main_thread.h"

#include <QCoreApplication>
#include <QThread>

namespace platform {

bool isMainThread() {
    const QCoreApplication *application = QCoreApplication::instance();
    return application && application->thread() == QThread::currentThread();
}

void callLater(std::function<void()> work) {
    if (QCoreApplication *application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, std::move(work), Qt::QueuedConnection);
}

void callLater(QObject *context, std::function<void()> work) {
    callLater(guarded(context, std::move(work)));
}

void callOnMainThread(std::function<void()> work) {
    if (isMainThread())
        work();
    else
        callLater(std::move(work));
}

} // namespace platform
