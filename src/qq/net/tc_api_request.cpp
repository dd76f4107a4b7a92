#include "qq/net/tc_api_request.h"

#include "qq/core/delegate.h"

namespace qq {

TCAPIRequest::TCAPIRequest(QString url, QString method)
    : m_url(std::move(url)), m_method(std::move(method)) {}

TCAPIRequest::TCAPIRequest(const Description &description)
    : TCAPIRequest(description.APIBaseURL() + '/' + description.APIPath, description.APIMethod) {}

void TCAPIRequest::setParamUserData(const QVariant &value) {
    if (value.isValid())
        params.insert("userData", value);
    else
        params.remove("userData");
}

bool TCAPIRequest::tryLoad() {
    return move(State::Idle, State::Loading);
}

void TCAPIRequest::cancel() {
    if (!move(State::Idle, State::Cancelled) && !move(State::Loading, State::Cancelled))
        return;
    // The call may be this request's last owner, so stopping it comes last.
    const auto cancelCall = m_cancelCall;
    reset();
    if (cancelCall)
        cancelCall();
}

void TCAPIRequest::attach(const QString &requestKey, std::function<void()> cancelCall,
                          std::weak_ptr<TCAPIRequestDelegate> callback) {
    m_requestKey = requestKey;
    m_cancelCall = std::move(cancelCall);
    m_callback = std::move(callback);
}

void TCAPIRequest::detach() {
    m_requestKey.reset();
    m_cancelCall = nullptr;
}

void TCAPIRequest::reset() {
    detach();
    m_callback.reset();
}

void TCAPIRequest::didResponse(const APIResponse &response) {
    responseProcess(response);
    if (move(State::Loading, State::Answered))
        tell(m_callback, &TCAPIRequestDelegate::didResponse, *this, *m_response);
}

void TCAPIRequest::responseProcess(APIResponse response) {
    if (m_response)
        response.jsonResponse.insert("jsonResponse", m_response->jsonResponse);
    m_response = std::move(response);
}

bool TCAPIRequest::move(State from, State to) {
    return m_state.compare_exchange_strong(from, to);
}

} // namespace qq
