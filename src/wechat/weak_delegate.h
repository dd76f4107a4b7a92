#pragma once

#include <QtGlobal>

#include <memory>

namespace wechat {

/// The base of the delegate interfaces. It lets a delegate go away while an answer is still due.
class Delegate {
public:
    Delegate() = default;
    virtual ~Delegate() = default;
    Q_DISABLE_COPY_MOVE(Delegate)

    std::weak_ptr<const void> lifetime() const { return m_lifetime; }

private:
    std::shared_ptr<const void> m_lifetime = std::make_shared<char>();
};

/// A pointer to a delegate that turns null with it.
template <typename T>
class WeakDelegate {
public:
    WeakDelegate(T *delegate = nullptr) : m_delegate(delegate) {
        if (delegate)
            m_lifetime = delegate->lifetime();
    }

    T *get() const { return m_lifetime.expired() ? nullptr : m_delegate; }

private:
    T *m_delegate;
    std::weak_ptr<const void> m_lifetime;
};

} // namespace wechat
