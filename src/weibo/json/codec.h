#pragma once

#include "weibo/json/decoder.h"
#include "weibo/json/serializer.h"

/// JSON in one call. Any thread.
namespace weibo {

/// Empty data is no value and no error. For the three below it is an error like any other.
platform::Result<std::optional<WBJsonValue>> objectFromJSONData(const QByteArray &data,
                                                                WBJsonParseOptions options = {});
platform::Result<WBJsonValue> mutableObjectFromJSONData(const QByteArray &data,
                                                        WBJsonParseOptions options = {});
platform::Result<WBJsonValue> objectFromJSONString(const QString &text,
                                                   WBJsonParseOptions options = {});
platform::Result<WBJsonValue> mutableObjectFromJSONString(const QString &text,
                                                          WBJsonParseOptions options = {});

/// The text of an array or a dictionary.
platform::Result<QByteArray> JSONData(const WBJsonValue &collection,
                                      WBJsonSerializeOptions options = {},
                                      const WBJsonFormatter &formatter = {});
platform::Result<QString> JSONString(const WBJsonValue &collection,
                                     WBJsonSerializeOptions options = {},
                                     const WBJsonFormatter &formatter = {});

/// The text of one string.
platform::Result<QByteArray> JSONData(const QString &text, WBJsonSerializeOptions options = {},
                                      bool includeQuotes = true);
platform::Result<QString> JSONString(const QString &text, WBJsonSerializeOptions options = {},
                                     bool includeQuotes = true);

/// For callers that work with variants and need no reason for a failure. The data gives a
/// `QVariantMap` or a `QVariantList`, or an invalid variant if it is empty or not strict JSON.
QVariant variantFromJSONData(const QByteArray &data);
/// The compact text of a map or a list; nothing if it holds what JSON has no form for.
std::optional<QString> JSONStringFromVariant(const QVariant &collection);

} // namespace weibo
