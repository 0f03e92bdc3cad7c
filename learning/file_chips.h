#pragma once
// Attachments as a wrapped row of chips: "report.pdf (2 KB)" behind a paper
// clip. Pressing a chip downloads the file (downloadFile): while it comes the
// chip fills with the share that has arrived, shows it ("42%") and offers a
// way to stop it. In the hand-in form a chip also has a small action at its end
// that marks the handed-in file for removal ("Remove this file") or takes the
// mark off again ("Keep this file"). A name wider than the line is cut short
// with an ellipsis; the whole name is the chip's tooltip.
//
//   new FileChips(&session->api(), assignment.files);
//   new FileChips(&api, files, [this](qint64 id) { _toggle(id); }, removed);

#include "records/work.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class Api;
class ApiCancel;
class ElidedLabel;
class QLabel;
class QToolButton;

// One chip: a leading icon, the text, and an optional end action. objectName
// "file-chip"; the end action "file-chip-action"; while a download runs, its
// share "file-chip-progress" and its stop button "file-chip-stop".
class FileChip : public QFrame {
    Q_OBJECT
public:
    FileChip(const QString& icon, const QString& text, QWidget* parent = nullptr);

    // The whole text (also the tooltip), however much of it fits.
    QString text() const;
    ElidedLabel* textLabel() const { return text_; }
    // The small button at the end (icon and tooltip); null until asked for.
    QToolButton* setAction(const QString& icon, const QString& tooltip);
    QToolButton* action() const { return action_; }
    // Muted grey and struck through: the file will be removed.
    void setStruck(bool struck);
    bool isStruck() const { return struck_; }
    void setPressable(bool pressable);

    // A download in progress: `received` of `total` bytes (total -1 while
    // unknown); nullopt when none runs.
    void setTransfer(std::optional<std::pair<qint64, qint64>> transfer);
    bool isTransferring() const { return transfer_.has_value(); }
    // The share that has come, 0 to 1; nullopt while unknown or when none runs.
    std::optional<double> share() const;
    QToolButton* stopButton() const { return stop_; }

signals:
    void pressed();
    void stopRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void _restyle();

    ElidedLabel* text_;
    QLabel* progress_;
    QToolButton* stop_;
    QToolButton* action_ = nullptr;
    std::optional<std::pair<qint64, qint64>> transfer_;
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

    // Downloads the file of `chip` (a chip of this row), its progress on the chip.
    QCoro::Task<> download(FileChip* chip, ServiceFile file);

private:
    Api* api_;
    QList<Attachment> files_;
    QList<FileChip*> chips_;
};
