#include "wechat/metrics/wire.h"

#include "platform/data/compression.h"
#include "platform/data/json.h"
#include "platform/data/text.h"
#include "platform/settings.h"
#include "wechat/metrics/config.h"

#include <QtEndian>

#include <zlib.h>

#include <array>
#include <cmath>
#include <numeric>

namespace wechat::metrics {
namespace {

constexpr qsizetype kCompressFrom = 256;
constexpr double kTimeout = 10;

bool isJsonValue(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::QVariantMap:
        return std::ranges::all_of(value.toMap().values(), isJsonValue);
    case QMetaType::QVariantList:
        return std::ranges::all_of(value.toList(), isJsonValue);
    case QMetaType::QString:
    case QMetaType::QStringList:
    case QMetaType::Nullptr:
        return true;
    default:
        return platform::isNumber(value) && std::isfinite(value.toDouble());
    }
}

QByteArray lengthPrefix(qsizetype length) {
    QByteArray prefix(sizeof(quint32), Qt::Uninitialized);
    qToBigEndian(quint32(length), prefix.data());
    return prefix;
}

} // namespace

QString getJson(const QVariant &value) {
    const bool isContainer =
        value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantList;
    if (isContainer && isJsonValue(value))
        return QString::fromUtf8(platform::toJson(value));
    WXMetricsDebugLog("error json format");
    return {};
}

// Written out because OpenSSL 3 has moved RC4 to a provider that need not be installed.
QByteArray ChiperRC4(QByteArray bytes) {
    QByteArray key = platform::setting("wechat/metrics_cipher_key").toUtf8();
    if (key.isEmpty())
        key.append('\0');
    std::array<quint8, 256> state;
    std::iota(state.begin(), state.end(), 0);
    quint8 j = 0;
    for (int i = 0; i < 256; ++i) {
        j = quint8(j + state[i] + quint8(key.at(i % key.size())));
        std::swap(state[i], state[j]);
    }

    quint8 i = j = 0;
    for (char &byte : bytes) {
        j = quint8(j + state[++i]);
        std::swap(state[i], state[j]);
        byte = char(byte ^ state[quint8(state[i] + state[j])]);
    }
    return bytes;
}

int GZip(const QByteArray &data, QByteArray *out) {
    if (data.isEmpty() || !out)
        return -1;
    // Even nothing compresses to a header and a trailer, so an empty result is a compressor that
    // could not start.
    QByteArray packed = platform::gzip(data);
    if (packed.isEmpty())
        return -1;
    *out = std::move(packed);
    return 0;
}

int GUnzip(const QByteArray &data, QByteArray *out) {
    constexpr int kEitherWrapper = MAX_WBITS + 32;
    if (data.isEmpty() || !out)
        return -1;
    z_stream stream = {.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData())),
                       .avail_in = uInt(data.size())};
    if (inflateInit2(&stream, kEitherWrapper) != Z_OK) {
        WXMetricsDebugLog("Failed to init gunzip.");
        return -1;
    }
    // The service's bodies are small; half the input again is as good a guess as any.
    const qsizetype step = std::max<qsizetype>(data.size() / 2, 1);
    QByteArray plain(data.size() + step, Qt::Uninitialized);
    int status = Z_OK;
    while (status == Z_OK) {
        if (stream.total_out >= uLong(plain.size()))
            plain.resize(plain.size() + step);
        stream.next_out = reinterpret_cast<Bytef *>(plain.data() + stream.total_out);
        stream.avail_out = uInt(plain.size() - qsizetype(stream.total_out));
        status = inflate(&stream, Z_SYNC_FLUSH);
    }
    const qsizetype length = qsizetype(stream.total_out);
    if (inflateEnd(&stream) != Z_OK) {
        WXMetricsDebugLog("Gunzip inflateEnd failed.");
        return -1;
    }
    if (status != Z_STREAM_END) {
        WXMetricsDebugLog("Gunzip failed with status == " + QString::number(status));
        return -1;
    }
    plain.truncate(length);
    *out = std::move(plain);
    return 0;
}

std::optional<platform::HttpRequest> reportRequest(const QStringList &events) {
    return reportRequestFor("[" + events.join(',').toUtf8() + "]");
}

std::optional<platform::HttpRequest> reportRequestFor(const QByteArray &json) {
    const bool compressed = json.size() >= kCompressFrom;
    QByteArray body = json;
    if (compressed) {
        QByteArray packed;
        if (GZip(json, &packed) != 0) {
            WXMetricsDebugLog("Failed to gzip data.");
            return std::nullopt;
        }
        body = lengthPrefix(json.size()) + packed;
    }
    return platform::HttpRequest{.method = "POST",
                                 .url = WXMetricsConfig::getInstance()->statReportURL.value_or(
                                     platform::serviceAddress("wechat/metrics", "/mstat/report")),
                                 .headers = {{"Connection", "keep-alive"},
                                             {"Content-Type", "json"},
                                             {"Content-Encoding", compressed ? "rc4,gzip" : "rc4"}},
                                 .body = ChiperRC4(body),
                                 .timeout = kTimeout};
}

QByteArray answerBody(const platform::HttpResponse &response) {
    const QByteArray encoding = response.headers.value("Content-Encoding").value_or("");
    return encoding.toLower().contains("rc4") ? ChiperRC4(response.body) : response.body;
}

std::optional<QVariantMap>
acceptedAnswer(const platform::Result<platform::HttpResponse> &response) {
    const auto refuse = [](const QString &line) {
        WXMetricsDebugLog(line);
        return std::nullopt;
    };
    if (!response)
        return refuse("Failed to send request for reason:" + response.error().description());
    if (response->status != 200) {
        WXMetricsDebugLog("Receive invalid response:" + QString::number(response->status));
        return response->body.isEmpty() ? std::nullopt : refuse("[ERROR]" + response->body);
    }
    if (response->body.isEmpty())
        return std::nullopt;

    const QByteArray body = answerBody(*response);
    WXMetricsDebugLog("Report response content is " + body +
                      " with length:" + QByteArray::number(body.size()));
    const auto parsed = platform::parseJson(body);
    if (!parsed)
        return refuse("Decode JSON error :" + parsed.error().description());
    const auto answer = platform::valueAs<QVariantMap>(*parsed);
    if (!answer)
        return refuse(QString("Not NSDictionary for decoded object:") + parsed->typeName());
    const Text result = platform::textOf(answer->value("ret"));
    WXMetricsDebugLog("resultJSON " + orEmpty(result));
    return result == "0" ? answer : std::nullopt;
}

} // namespace wechat::metrics
