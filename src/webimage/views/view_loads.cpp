#include "webimage/views/view_loads.h"

namespace webimage {

ViewLoads &ViewLoads::of(QWidget *view) {
    for (QObject *child : view->children()) {
        if (auto *loads = dynamic_cast<ViewLoads *>(child))
            return *loads;
    }
    auto *loads = new ViewLoads;
    loads->setParent(view);
    return *loads;
}

void ViewLoads::setImageLoadOperation(Operations operations, const QString &key) {
    cancelImageLoadOperationWithKey(key);
    slot(key).operations = std::move(operations);
}

void ViewLoads::cancelImageLoadOperationWithKey(const QString &key) {
    ++slot(key).generation;
    for (const auto &operation : std::exchange(slot(key).operations, {})) {
        if (operation)
            operation->cancel();
    }
}

void ViewLoads::removeImageLoadOperationWithKey(const QString &key) {
    slot(key).operations.clear();
}

} // namespace webimage
