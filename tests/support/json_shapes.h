#pragma once
// Answers of awkward shapes for the readers' limits: deep nesting, many keys.

#include <QByteArray>

namespace JsonShapes {
inline QByteArray nested(int depth, const QByteArray& text = "1") {
    return QByteArray(depth, '[') + text + QByteArray(depth, ']');
}

inline QByteArray wideObject(int count) {
    QByteArray out = "{";
    for (int k = 0; k < count; ++k)
        out += (k ? ",\"k" : "\"k") + QByteArray::number(k) + "\":" + QByteArray::number(k);
    return out + '}';
}
} // namespace JsonShapes
