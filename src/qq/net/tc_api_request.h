#pragma once

#include "platform/data/text.h"
#include "qq/core/api_response.h"

#include <atomic>
#include <functional>
#include <memory>

namespace qq {

class TCAPIRequest;

struct TCAPIRequestDelegate {
    /// Every answer, a failure too, unless the request was cancelled.
    std::function<void(TCAPIRequest &, const APIResponse &)> didResponse;
};

/// The parameters of a call, and where it goes. It can be sent once, with
/// `QQOAuth::sendAPIRequest`. Main thread.
class TCAPIRequest {
public:
    /// A named entry of `params`, which a subclass declares as a member. Assigning nothing removes
    /// the entry.
    template <typename T>
    class Parameter {
    public:
        Parameter(TCAPIRequest *request, const char *key) : m_request(request), m_key(key) {}
        Q_DISABLE_COPY_MOVE(Parameter)

        void operator=(const std::optional<T> &value) {
            m_request->params.remove(m_key);
            platform::insertIfPresent(m_request->params, m_key, value);
        }
        std::optional<T> value() const {
            return platform::valueAs<T>(m_request->params.value(m_key));
        }

    private:
        TCAPIRequest *m_request;
        const char *m_key;
    };
    using TextParameter = Parameter<QString>;

    /// What a self-describing request says of itself.
    struct Description {
        QString (*APIBaseURL)();
        const char *APIPath;
        const char *APIMethod;
    };

    /// Parameters only, for the operation that knows where they go.
    TCAPIRequest() = default;
    TCAPIRequest(QString url, QString method);
    explicit TCAPIRequest(const Description &description);
    virtual ~TCAPIRequest() = default;
    Q_DISABLE_COPY_MOVE(TCAPIRequest)

    const QString &apiURL() const { return m_url; }
    const QString &method() const { return m_method; }

    /// The caller's own value, which is not sent and comes back in the response.
    QVariant paramUserData() const { return params.value("userData"); }
    void setParamUserData(const QVariant &value);

    /// False if the request was ever sent or cancelled.
    bool tryLoad();
    /// Stops the call. Does nothing after the answer.
    void cancel();

    /// The key of the running call in its session's table.
    const Text &requestKey() const { return m_requestKey; }
    /// Ties the request to its running call, which `cancelCall` stops.
    void attach(const QString &requestKey, std::function<void()> cancelCall,
                std::weak_ptr<TCAPIRequestDelegate> callback);
    /// Forgets the call; `reset` forgets the callback too.
    void detach();
    void reset();

    /// Keeps the response, and tells the callback if the request was still waiting for one.
    void didResponse(const APIResponse &response);
    /// Only keeps the response. The JSON of an earlier one goes into it as "jsonResponse".
    void responseProcess(APIResponse response);
    const std::optional<APIResponse> &response() const { return m_response; }

    QVariantMap params;

    // The request read and written as the dictionary of its parameters.
    void setObject(const QVariant &value, const QString &key) { params.insert(key, value); }
    void removeObjectForKey(const QString &key) { params.remove(key); }
    qsizetype count() const { return params.size(); }
    /// Invalid when there is no such entry.
    QVariant objectForKey(const QString &key) const { return params.value(key); }
    QStringList keyEnumerator() const { return params.keys(); }

private:
    enum class State { Idle = 0, Loading = 1, Cancelled = 2, Answered = 3 };

    bool move(State from, State to);

    std::atomic<State> m_state = State::Idle;
    QString m_url;
    QString m_method;
    Text m_requestKey;
    std::function<void()> m_cancelCall;
    std::weak_ptr<TCAPIRequestDelegate> m_callback;
    std::optional<APIResponse> m_response;
};

} // namespace qq
