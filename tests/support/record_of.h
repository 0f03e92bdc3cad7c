#pragma once
// A record as the service's answer decodes, for reading tests' tables. A row
// that is not JSON is a mistake in the table and stops the run.

#include "api/json.h"

#include <QByteArray>
#include <QtGlobal>

#include <string_view>

inline Record recordOf(const QByteArray& text) {
    std::optional<Json> decoded = decodeJson(std::string_view(text.constData(), std::size_t(text.size())));
    if (!decoded)
        qFatal("not JSON: %s", text.constData());
    return Record(std::move(*decoded));
}
