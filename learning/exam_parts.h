#pragma once
// What the exams list, the exam being taken and its review show alike, and the
// parts of the test page: its banners, the clock's figures, the question panel
// and the question asked before answers would be lost.

#include "ui/exact_font.h"
#include "ui/theme.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QFont>
#include <QLabel>
#include <QListView>
#include <QString>
#include <QStyledItemDelegate>

#include <functional>

namespace ExamParts {

// A wrapping plain-text label; `name` lets tests and the tour find it.
QLabel* label(const QString& text, const ExactFont& font, const QColor& colour, const QString& name = {});

// "question 3", "questions 2 and 5", "questions 1, 4 and 7": the positions counted from 1.
QString questionList(const QList<int>& positions);

// A line across the test page in a tone; hidden while it has no text. A new
// text is announced to screen readers as an alert.
class Banner : public QLabel {
    Q_OBJECT
public:
    explicit Banner(const QString& objectName, QWidget* parent = nullptr);
    void say(const QString& text, const Tone& tone);
    void clear() { say(QString(), tone_); }

private:
    Tone tone_ = Tone::info;
};

// The figures of the clock, each digit in a cell as wide as the widest digit,
// so that the time keeps its place as it counts down ("00:01" as wide as "00:00").
class ClockFigures : public QWidget {
    Q_OBJECT
public:
    explicit ClockFigures(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return text_; }
    void setColour(const QColor& colour);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal _cell(QChar c) const;
    QString text_;
    QColor colour_;
};

// How a question's square in the panel looks.
enum class QuestionMark {
    open,     // not answered
    answered, // answered, and nothing failed
    unsaved,  // its last save failed: "Not saved"
};

// The numbers of the question panel: one square per question, painted, so that
// a test of any length costs only the squares in view.
class QuestionGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { markRole = Qt::UserRole + 1, currentRole };
    QuestionGridModel(int count, std::function<QuestionMark(int)> markOf, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void setCurrent(int row);
    int current() const { return current_; }
    // Every square looks again at its question (only those in view are painted).
    void refresh();

private:
    int count_;
    std::function<QuestionMark(int)> markOf_;
    int current_ = 0;
};

class QuestionGrid : public QListView {
    Q_OBJECT
public:
    static constexpr int square = 40;
    static constexpr int gap = 6;
    static constexpr int perRow = 4;

    QuestionGrid(int count, std::function<QuestionMark(int)> markOf, QWidget* parent = nullptr);
    QuestionGridModel* questions() const { return model_; }
    // Shows `row` as the question on show and keeps it in view.
    void setCurrent(int row);
    // The square of question `row` (from 0) in the view's coordinates.
    QRect squareOf(int row) const;
    // The widest the grid needs: four squares and the scroll bar's room.
    static int fullWidth();

signals:
    void picked(int row);

private:
    QuestionGridModel* model_;
};

// "Keep trying" (the safe choice, the filled button "keep-trying") or "Close
// anyway" ("close-anyway"): true only for "Close anyway". Escape and a click
// outside keep trying.
QCoro::Task<bool> askCloseAnyway(QWidget* context, int unsaved);

} // namespace ExamParts
