#pragma once
// What a page may ask of the frame that shows it, without seeing the frame: move
// to another root page, or open a child's page on top. The shell's navigation
// state answers it; a page given none (a test's lone page) does nothing.

#include <QObject>
#include <QString>

#include <optional>

class QWidget;

class Navigator : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Opens the root page of `key` (for `schoolSlug` when given).
    virtual void go(const QString& key, std::optional<QString> schoolSlug = std::nullopt) = 0;
    // Opens the page of one of the user's children on top of `from`'s page.
    virtual void openChild(QWidget* from, qint64 childId) = 0;
};
