#include "support/loopback_service.h"

#include "support/environment.h"

#include <QSslCertificate>
#include <QSslConfiguration>

#include <httplib.h>
#include <openssl/x509v3.h>

#include <condition_variable>
#include <thread>

namespace support {
namespace {

// The server would unpack, split and cut bodies by these headers. Tests want what was sent.
constexpr std::array kHiddenHeaders = {"Content-Type", "Content-Encoding", "Accept-Encoding"};
const std::string kHiddenMark = "Hidden-";

void hideHeaders(httplib::Headers &headers) {
    for (const char *name : kHiddenHeaders) {
        if (auto node = headers.extract(name)) {
            node.key() = kHiddenMark + name;
            headers.insert(std::move(node));
        }
    }
}

QMap<QString, QString> toMap(const httplib::Params &params) {
    QMap<QString, QString> map;
    for (const auto &[name, value] : params)
        map.insert(QString::fromStdString(name), QString::fromStdString(value));
    return map;
}

LoopbackService::Request toRequest(const httplib::Request &received) {
    LoopbackService::Request request = {.method = QByteArray::fromStdString(received.method),
                                        .target = QString::fromStdString(received.target),
                                        .path = QString::fromStdString(received.path),
                                        .query = toMap(received.params),
                                        .body = QByteArray::fromStdString(received.body)};
    for (const auto &[name, value] : received.headers) {
        const std::string shown =
            name.starts_with(kHiddenMark) ? name.substr(kHiddenMark.size()) : name;
        request.headers.set(QByteArray::fromStdString(shown), QByteArray::fromStdString(value));
    }
    return request;
}

void trust(X509 *certificate) {
    unsigned char *bytes = nullptr;
    const int size = i2d_X509(certificate, &bytes);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(
        QSslCertificate(QByteArray(reinterpret_cast<char *>(bytes), size), QSsl::Der));
    QSslConfiguration::setDefaultConfiguration(configuration);
    OPENSSL_free(bytes);
}

std::unique_ptr<httplib::Server> makeSecureServer(bool trusted) {
    static int serial = 0;
    EVP_PKEY *key = EVP_EC_gen("P-256");
    X509 *certificate = X509_new();
    X509_set_version(certificate, X509_VERSION_3);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), ++serial);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 86400);
    X509_set_pubkey(certificate, key);
    const std::string subject = "Loopback " + std::to_string(serial);
    X509_NAME *name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>(subject.c_str()), -1, -1, 0);
    X509_set_issuer_name(certificate, name);
    X509_EXTENSION *names =
        X509V3_EXT_conf_nid(nullptr, nullptr, NID_subject_alt_name, "IP:127.0.0.1");
    X509_add_ext(certificate, names, -1);
    X509_EXTENSION_free(names);
    X509_sign(certificate, key, EVP_sha256());

    if (trusted)
        trust(certificate);
    auto server = std::make_unique<httplib::SSLServer>(certificate, key);
    X509_free(certificate);
    EVP_PKEY_free(key);
    return server;
}

} // namespace

struct LoopbackService::Server {
    std::unique_ptr<httplib::Server> http;
    std::thread thread;
    QString address;

    std::mutex mutex;
    std::condition_variable releasing;
    bool released = false;
    QMap<QString, std::function<Reply(const Request &)>> handlers;
    QList<Request> requests;

    void stall() {
        std::unique_lock lock(mutex);
        releasing.wait(lock, [this] { return released; });
    }

    void serve(const httplib::Request &received, httplib::Response &response) {
        const Request request = toRequest(received);
        std::unique_lock lock(mutex);
        const auto handler = handlers.value(request.path, handlers.value("*"));
        requests.append(request);
        lock.unlock();

        const Reply reply = handler ? handler(request) : Reply{.status = 404};
        if (reply.fault == Fault::Stall)
            stall();
        response.status = reply.status;
        for (const auto &[name, value] : reply.headers)
            response.set_header(name.toStdString(), value.toStdString());
        if (reply.fault == Fault::None || reply.fault == Fault::Stall)
            return response.set_content(reply.body.toStdString(), reply.contentType.constData());

        response.set_content_provider(
            reply.body.size(), reply.contentType.constData(),
            [this, reply](size_t, size_t length, httplib::DataSink &sink) {
                sink.write(reply.body.constData(), length / 2);
                if (reply.fault == Fault::Truncate)
                    return false;
                stall();
                return sink.write(reply.body.constData() + length / 2, length - length / 2);
            });
    }
};

QMap<QString, QString> LoopbackService::Request::form() const {
    httplib::Params params;
    httplib::detail::parse_query_text(body.toStdString(), params);
    return toMap(params);
}

LoopbackService::LoopbackService(Security security) : m_server(std::make_unique<Server>()) {
    const bool plain = security == Security::Plain;
    m_server->http = plain ? std::make_unique<httplib::Server>()
                           : makeSecureServer(security == Security::Trusted);
    httplib::Server &http = *m_server->http;
    http.new_task_queue = [] { return new httplib::ThreadPool(16); };
    // An idle connection would hold up the server's end, and one that it closes can fail a request.
    http.set_keep_alive_max_count(1);
    http.set_tcp_nodelay(true);
    // By default it shares its port, and could be sent the requests of another test.
    http.set_socket_options([](socket_t) {});
    http.set_pre_routing_handler([](const httplib::Request &request, httplib::Response &) {
        hideHeaders(const_cast<httplib::Headers &>(request.headers));
        return httplib::Server::HandlerResponse::Unhandled;
    });
    const httplib::Server::Handler serve = std::bind_front(&Server::serve, m_server.get());
    http.Get(".*", serve).Post(".*", serve).Put(".*", serve).Delete(".*", serve);

    const int port = http.bind_to_any_port("127.0.0.1");
    m_server->address = QString("%1://127.0.0.1:%2").arg(plain ? "http" : "https").arg(port);
    m_server->thread = std::thread([&http] { http.listen_after_bind(); });
    while (!http.is_running())
        std::this_thread::yield();
}

LoopbackService::~LoopbackService() {
    release();
    m_server->http->stop();
    m_server->thread.join();
}

QString LoopbackService::url(const QString &path) const {
    return m_server->address + path;
}

QString LoopbackService::deadUrl() {
    // A socket that is bound but does not listen refuses connections, and keeps its port from
    // others.
    static const int port = [] {
        sockaddr_in address = {.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
        socklen_t size = sizeof address;
        const int holder = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (bind(holder, reinterpret_cast<sockaddr *>(&address), size) != 0)
            qFatal("No port is free on the loopback interface");
        getsockname(holder, reinterpret_cast<sockaddr *>(&address), &size);
        return ntohs(address.sin_port);
    }();
    return "http://127.0.0.1:" + QString::number(port);
}

void LoopbackService::answer(const QString &path, const Reply &reply) {
    handle(path, [reply](const Request &) { return reply; });
}

void LoopbackService::handle(const QString &path, std::function<Reply(const Request &)> handler) {
    const std::lock_guard lock(m_server->mutex);
    m_server->handlers.insert(path, handler);
}

void LoopbackService::release() {
    const std::lock_guard lock(m_server->mutex);
    m_server->released = true;
    m_server->releasing.notify_all();
}

QList<LoopbackService::Request> LoopbackService::requests(const QString &path) const {
    const std::lock_guard lock(m_server->mutex);
    QList<Request> matching = m_server->requests;
    matching.removeIf(
        [&](const Request &request) { return !path.isEmpty() && request.path != path; });
    return matching;
}

bool LoopbackService::waitForRequests(int count, const QString &path) const {
    return waitUntil([&] { return requests(path).size() >= count; });
}

void LoopbackService::forgetRequests() {
    const std::lock_guard lock(m_server->mutex);
    m_server->requests.clear();
}

} // namespace support
