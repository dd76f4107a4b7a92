#pragma once

namespace platform {

/// The codes of transport errors, in the domain `kUrlErrorDomain` of net/http.h. Apart from the
/// rest of HTTP, since the web module reports its loads' failures in them and takes none of net's
/// code.
enum class UrlError {
    Unknown = -1,
    Cancelled = -999,
    BadUrl = -1000,
    TimedOut = -1001,
    UnsupportedUrl = -1002,
    CannotFindHost = -1003,
    CannotConnectToHost = -1004,
    ConnectionLost = -1005,
    TooManyRedirects = -1007,
    NotConnectedToInternet = -1009,
    BadServerResponse = -1011,
    SecureConnectionFailed = -1200,
    CertificateUntrusted = -1202,
    ReplyTooLarge = -1103
};

} // namespace platform
