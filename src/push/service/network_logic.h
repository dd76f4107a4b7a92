#pragma once

#include "push/responses.h"

namespace push {

/// The requests of the push service, at the setting push/service. None is retried. Main thread.
struct PushNetworkLogic {
    /// With an empty URL or no parameters nothing is sent and `response` is not called.
    static void post(const QString &url, const QVariantMap &parameters, const Response &response);

    /// Both send the installation's token. A success stores the service's policies and the date,
    /// and that of a registration stores `token` too.
    static void sendRegister(const QByteArray &token) { sendToken(token, true); }
    static void sendLaunch(const QByteArray &token) { sendToken(token, false); }
    static void sendToken(const QByteArray &token, bool isRegister);

    /// Reports the cached clicks and this one, which joins them if that fails. Without an id or a
    /// time it reports only the cache, if that holds any. `finish` is called later in every case.
    static void sendClickMsgId(const QString &msgId, std::optional<double> ts,
                               const std::function<void()> &finish = {});

    static void getTags(const TagListResponse &response);
    /// `tags` is what `PushTools::getStringWithTags` takes.
    static void addTag(const QVariant &tags, const TagChangeResponse &response);
    static void removeTag(const QVariant &tags, const TagChangeResponse &response);
    static void removeAllTags(const TagChangeResponse &response);

    /// An empty type is sent as "NONE".
    static void addAlias(const QString &name, const QString &type, const Response &response);
    static void removeAlias(const QString &name, const QString &type, const Response &response);
};

} // namespace push
