#pragma once
// Attachments as a wrapped row of chips: "report.pdf (2 KB)" behind a paper
// clip. Pressing a chip downloads the file (downloadFile). In the hand-in form a
// chip also has a small action at its end that marks the handed-in file for
// removal ("Remove this file") or takes the mark off again ("Keep this file").
//
//   new FileChips(&session->api(), assignment.files);
//   new FileChips(&api, files, [this](qint64 id) { _toggle(id); }, removed);

#include "records/work.h"

#include <QFrame>
#include <QList>
#include <QSet>
#include <QWidget>

#include <functional>

class Api;
class ElidedLabel;
class QToolButton;

// One chip: a leading icon, the text, and an optional end action. objectName
// "file-chip"; the end action "file-chip-action".
class FileChip : public QFrame {
    Q_OBJECT
public:
    FileChip(const QString& icon, const QString& text, QWidget* parent = nullptr);

    QString text() const;
    // The small button at the end (icon and tooltip); null until asked for.
    QToolButton* setAction(const QString& icon, const QString& tooltip);
    QToolButton* action() const { return action_; }
    // Muted grey and struck through: the file will be removed.
    void setStruck(bool struck);
    bool isStruck() const { return struck_; }
    void setPressable(bool pressable);

signals:
    void pressed();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void _restyle();

    ElidedLabel* text_;
    QToolButton* action_ = nullptr;
    bool struck_ = false;
    bool pressable_ = false;
    bool hover_ = false;
};

// "name (size)" of an attachment: "report.pdf (2 KB)".
QString fileChipText(const Attachment& file);

class FileChips : public QWidget {
    Q_OBJECT
public:
    using Toggle = std::function<void(qint64 id)>;

    FileChips(Api* api, QList<Attachment> files, Toggle onToggle = {}, QSet<qint64> removed = {},
              QWidget* parent = nullptr);

    QList<FileChip*> chips() const { return chips_; }
    // Marks the chips whose file is in `removed` (the toggle's owner keeps the set).
    void setRemoved(const QSet<qint64>& removed);

private:
    Api* api_;
    QList<Attachment> files_;
    QList<FileChip*> chips_;
};
