#pragma once
// A titled card of rows: the title (bold, 16.5 px), 10 px of space, then a white
// card holding the rows with a one-pixel divider between every two (none above
// the first or below the last), or the empty text ("Nothing here yet." unless
// given) in muted grey, 18 px in from every edge. 24 px of space below.
//
// Rows are widgets (short lists) or one RowList fed by a model (long lists).

#include <QList>
#include <QWidget>

class QLabel;
class QVBoxLayout;
class RowList;

class Section : public QWidget {
    Q_OBJECT
public:
    Section(const QString& title, const QList<QWidget*>& rows, const QString& emptyText = {},
            QWidget* parent = nullptr);
    // The list's rows are the section's rows; the empty text shows while its model
    // has none.
    Section(const QString& title, RowList* list, const QString& emptyText = {}, QWidget* parent = nullptr);

    // Replaces the widget rows (the old ones are deleted); takes ownership.
    void setRows(const QList<QWidget*>& rows);
    void setTitle(const QString& title);
    void setEmptyText(const QString& emptyText); // empty: "Nothing here yet."

    QString emptyText() const;
    int rowCount() const;
    QList<QWidget*> rows() const { return rows_; }
    RowList* list() const { return list_; }
    QLabel* titleLabel() const { return title_; }
    QWidget* card() const { return card_; }

private:
    void _layout();

    QLabel* title_;
    QWidget* card_;
    QVBoxLayout* cardLayout_;
    QLabel* empty_;
    QString emptyText_;
    QList<QWidget*> rows_;
    QList<QWidget*> dividers_;
    RowList* list_ = nullptr;
};
