#pragma once

#include <QtGlobal>

#include <memory>

namespace platform {

/// The base of a delegate that may go away while an answer is still due. Unlike `QObject`, it can
/// be added to a class that already is one.
class WeaklyHeld {
public:
    WeaklyHeld() = default;
    virtual ~WeaklyHeld() = default;
    Q_DISABLE_COPY_MOVE(WeaklyHeld)

private:
    template <typename>
    friend class Weak;

    const std::shared_ptr<char> m_life = std::make_shared<char>();
};

/// A pointer that turns null when its `WeaklyHeld` object is destroyed.
template <typename T>
class Weak {
public:
    Weak(T *object = nullptr) : m_object(object) {
        if (object)
            m_life = static_cast<const WeaklyHeld *>(object)->m_life;
    }

    T *get() const { return m_life.expired() ? nullptr : m_object; }
    explicit operator bool() const { return get() != nullptr; }
    T *operator->() const { return get(); }

private:
    T *m_object;
    std::weak_ptr<char> m_life;
};

} // namespace platform
