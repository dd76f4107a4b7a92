#pragma once

#include "platform/net/network_state.h"

#include <QObject>

#include <mutex>

namespace platform {

/// Asks NetworkManager over the system bus, and keeps the answer until it announces a change.
/// Any thread.
class NetworkManager : public QObject {
    Q_OBJECT

public:
    static NetworkManager &shared();

    /// Nothing when NetworkManager is not running.
    std::optional<NetworkState> state();

private Q_SLOTS:
    void forget();

private:
    NetworkManager();

    std::mutex m_mutex;
    bool m_known = false;
    std::optional<NetworkState> m_state;
};

} // namespace platform
