#pragma once
// Lets whoever started a request call it off (a hand-in's "Cancel").

#include <QObject>

class ApiCancel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void cancel() {
        cancelled_ = true;
        emit cancelled();
    }
    bool isCancelled() const { return cancelled_; }

signals:
    void cancelled();

private:
    bool cancelled_ = false;
};
