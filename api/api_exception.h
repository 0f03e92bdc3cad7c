#pragma once
// The one error type of service calls. Its text form is `message` alone.

#include <QList>
#include <QPair>
#include <QString>

#include <exception>

class ApiException : public std::exception {
public:
    // Per field, the service's error text, in the service's order; keys are the
    // request's field names.
    using Fields = QList<QPair<QString, QString>>;

    ApiException(QString code, QString message, int status, Fields fields = {})
        : code_(std::move(code))
        , message_(std::move(message))
        , status_(status)
        , fields_(std::move(fields))
        , what_(message_.toStdString()) {}

    // An answer the app cannot read.
    static ApiException badResponse(int status) {
        return ApiException(
            QStringLiteral("bad_response"),
            QStringLiteral("ORLAVI sent an answer this app does not understand. Try again shortly."), status);
    }

    const QString& code() const { return code_; }
    const QString& message() const { return message_; }
    int status() const { return status_; }
    const Fields& fields() const { return fields_; }
    // The error text for `field`, or an empty text when the service gave none.
    QString field(const QString& name) const {
        for (const auto& [k, v] : fields_)
            if (k == name)
                return v;
        return {};
    }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    QString code_;
    QString message_;
    int status_;
    Fields fields_;
    std::string what_;
};
