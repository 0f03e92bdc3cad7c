#include "learning/exam_review.h"

#include "learning/exam_parts.h"
#include "session/session.h"
#include "ui/printed_records.h"
#include "ui/printing.h"
#include "ui/row_list.h"
#include "ui/text_color.h"
#include "ui/theme.h"
#include "ui/ui.h"

#include <QPainter>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace Exams {

ReviewPage::ReviewPage(Session* session, QString slug, qint64 examId, qint64 attemptId, QWidget* parent)
    : QWidget(parent)
    , session_(session)
    , slug_(slug) {
    setObjectName(u"exam-review-page"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* loader = new Loader([api = &session->api(), slug = std::move(slug), examId,
                               attemptId] { return fetchExamReview(api, slug, examId, attemptId); },
                              [this](const ExamReview& review) { return _build(review); }, this);
    loader->setKeepsValue(false); // the cards hold what they show
    layout->addWidget(loader);
}

void ReviewPage::setTest(QString title, QString className) {
    title_ = std::move(title);
    className_ = std::move(className);
}

namespace {

// The parts of a marked card, from the top: its header (the question's number,
// the marks, the verdict), then blocks of text one under the other, 10 pixels
// apart, an option's block led by its mark.
constexpr int cardGap = 14; // below each card
constexpr int padLeft = 20;
constexpr int padTop = 16;
constexpr int padRight = 20;
constexpr int padBottom = 18;
constexpr int blockGap = 10;
constexpr int border = 1;
constexpr int radius = 14;
constexpr int markSize = 20;
constexpr int markGap = 10;

struct Block {
    QString text;
    ExactFont font;
    QColor colour;
    QString mark; // an option's icon; empty for a plain block
    QColor markColour;
};

struct Card {
    QString number;
    QString marks; // empty: none
    QString verdict;
    Tone verdictTone;
    QList<Block> blocks;
};

Card _card(int number, const ReviewQuestion& question) {
    Card card;
    card.number = u"Question "_s + QString::number(number);
    if (question.marksAwarded)
        card.marks = *question.marksAwarded + u" / "_s + question.marks;
    if (question.correct == true) {
        card.verdict = u"Right"_s;
        card.verdictTone = Tone::good;
    } else if (question.correct == false) {
        card.verdict = u"Not right"_s;
        card.verdictTone = Tone::bad;
    }
    card.blocks << Block{question.prompt, Brand::body(16, QFont::Medium), Brand::ink};
    for (const ReviewOption& option : question.options) {
        const bool chosen = question.chosen.contains(option.id);
        Block block{option.label + (chosen ? u"  (your answer)"_s : u""_s), Brand::body(14), Brand::text};
        block.mark = option.correct ? u"check_circle"_s : chosen ? u"cancel"_s : u"radio_button_unchecked"_s;
        block.markColour = option.correct ? Brand::green : chosen ? Brand::errorRed : Brand::line;
        card.blocks << block;
    }
    if (question.written) {
        card.blocks << Block{u"Your answer"_s, Brand::body(14, QFont::Bold), Brand::ink};
        const QString& text = *question.written;
        card.blocks << Block{text.isEmpty() ? u"(no answer)"_s : text, Brand::body(14), Brand::text};
    }
    if (!question.accepted.isEmpty())
        card.blocks << Block{u"Accepted: "_s + question.accepted.join(u", "_s),
                             Brand::body(14, QFont::Medium), Brand::green};
    if (!question.feedback.isEmpty())
        card.blocks << Block{u"Teacher: "_s + question.feedback, Brand::body(14), Brand::text};
    if (!question.explanation.isEmpty())
        card.blocks << Block{question.explanation, Brand::body(13.5), Brand::muted};
    return card;
}

QStringList _texts(const Card& card) {
    QStringList texts{card.number};
    if (!card.marks.isEmpty())
        texts << card.marks;
    if (!card.verdict.isEmpty())
        texts << card.verdict;
    for (const Block& block : card.blocks)
        if (!block.text.isEmpty())
            texts << block.text;
    return texts;
}

int _headerHeight(const Card& card) {
    // A pill is as tall whatever it says.
    static const int pill = Pill::sizeFor(u"Right"_s).height();
    static const int line = ExactText(Brand::body(13)).lineHeight();
    return card.verdict.isEmpty() ? line : std::max(line, pill);
}

// A block's text wraps at `width`. A text too short to reach it even in the
// font's widest characters is one line without being shaped: a test of a
// hundred thousand questions is measured without laying out every answer.
int _textHeight(const Block& block, int width) {
    if (block.text.isEmpty())
        return 0;
    const ExactText text(block.font);
    const qsizetype length = block.text.size();
    if (!block.text.contains(u'\n') &&
        (length * QFontMetrics(block.font).maxWidth() <= width || text.advance(block.text) <= width))
        return text.lineHeight();
    return text.wrappedSize(block.text, width).height();
}

int _textWidth(const Block& block, int cardWidth) {
    const int inner = cardWidth - 2 * border - padLeft - padRight;
    return block.mark.isEmpty() ? inner : inner - markSize - markGap;
}

int _blockHeight(const Block& block, int cardWidth) {
    const int text = _textHeight(block, _textWidth(block, cardWidth));
    return block.mark.isEmpty() ? text : std::max(markSize, text);
}

// The card's whole height at `width`, the gap below it included.
int _cardHeight(const Card& card, int width) {
    int height = 2 * border + padTop + padBottom + _headerHeight(card);
    for (const Block& block : card.blocks)
        height += blockGap + _blockHeight(block, width);
    return height + cardGap;
}

void _paintCard(QPainter* painter, const QRect& rect, const Card& card) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect.adjusted(0, 0, 0, -cardGap)).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->setPen(QPen(Brand::cardBorder, border));
    painter->setBrush(Brand::surface);
    painter->drawRoundedRect(frame, radius - 0.5, radius - 0.5);
    painter->setRenderHint(QPainter::Antialiasing, false);

    const int left = rect.left() + border + padLeft;
    const int right = rect.right() + 1 - border - padRight;
    int y = rect.top() + border + padTop;

    const int header = _headerHeight(card);
    const ExactText small(Brand::body(13));
    painter->setPen(Brand::muted);
    small.draw(painter, QRect(left, y, small.width(card.number), header), Qt::AlignLeft | Qt::AlignVCenter,
               card.number);
    if (!card.marks.isEmpty()) {
        const ExactText bold(Brand::body(13, QFont::Bold));
        painter->setPen(Brand::ink);
        bold.draw(painter, QRect(left + small.width(card.number) + 10, y, bold.width(card.marks), header),
                  Qt::AlignLeft | Qt::AlignVCenter, card.marks);
    }
    if (!card.verdict.isEmpty()) {
        const QSize pill = Pill::sizeFor(card.verdict);
        Pill::paint(painter, QPoint(right - pill.width(), y + (header - pill.height()) / 2), card.verdict,
                    card.verdictTone);
    }
    y += header;

    const int cardWidth = rect.width();
    for (const Block& block : card.blocks) {
        y += blockGap;
        const int height = _blockHeight(block, cardWidth);
        int textLeft = left;
        if (!block.mark.isEmpty()) {
            painter->setFont(Brand::iconFont(markSize));
            painter->setPen(block.markColour);
            painter->drawText(QRect(left, y, markSize, markSize), Qt::AlignCenter, block.mark);
            textLeft += markSize + markGap;
        }
        const int width = _textWidth(block, cardWidth);
        const ExactText text(block.font);
        painter->setPen(block.colour);
        const int step = text.lineStep();
        const QStringList lines = text.wrapped(block.text, width);
        int lineY = y;
        for (const QString& line : lines) {
            text.draw(painter, QRect(textLeft, lineY, width, step), Qt::AlignLeft | Qt::AlignVCenter, line);
            lineY += step;
        }
        y += height;
    }
    painter->restore();
}

// The review's cards, made from the questions when painted. Their heights at
// the list's width: the first screen's measured at once, the rest counted one
// line a block (which most of them are) and measured a few hundred at a time
// while the program is otherwise idle, so that a test of a hundred thousand
// questions shows at once and is laid out exactly soon after.
class CardModel : public QAbstractListModel {
public:
    CardModel(QList<ReviewQuestion> questions, QObject* parent)
        : QAbstractListModel(parent)
        , questions_(std::move(questions)) {
        measuring_.setInterval(0);
        connect(&measuring_, &QTimer::timeout, this, [this] { _measureSome(); });
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(questions_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= questions_.size())
            return {};
        if (role == Qt::DisplayRole)
            return questions_.at(index.row()).prompt;
        if (role == Qt::AccessibleTextRole)
            return _texts(card(index.row())).join(u", "_s);
        if (role == ReviewRole::marks) {
            QStringList marks;
            for (const Block& block : card(index.row()).blocks)
                if (!block.mark.isEmpty())
                    marks << block.mark;
            return marks;
        }
        return {};
    }

    Card card(int row) const { return _card(row + 1, questions_.at(row)); }

    // The card's height at `width` (0: not shown yet, every block one line).
    int height(int row, int width) const {
        if (width != width_) {
            width_ = width;
            heights_.fill(0, questions_.size());
            measured_.fill(false, questions_.size());
            next_ = 0;
            if (width > 0 && !questions_.isEmpty())
                measuring_.start();
            else
                measuring_.stop();
        }
        int& height = heights_[row];
        if (height == 0 || (!measured_.at(row) && row < firstScreen && width > 0)) {
            const bool exact = width > 0 && row < firstScreen;
            height = _cardHeight(card(row), exact ? width : QWIDGETSIZE_MAX / 2);
            measured_[row] = exact;
        }
        return height;
    }

private:
    // Enough cards to fill a screen, measured at once.
    static constexpr int firstScreen = 40;
    static constexpr int perTurn = 400;

    void _measureSome() {
        bool changed = false;
        const int end = std::min(int(questions_.size()), next_ + perTurn);
        for (; next_ < end; ++next_) {
            if (measured_.at(next_))
                continue;
            const int exact = _cardHeight(card(next_), width_);
            measured_[next_] = true;
            changed = changed || exact != heights_.at(next_);
            heights_[next_] = exact;
        }
        if (next_ >= questions_.size())
            measuring_.stop();
        if (changed)
            emit layoutChanged();
    }

    QList<ReviewQuestion> questions_;
    mutable int width_ = -1;
    mutable QList<int> heights_;   // 0: not known at width_
    mutable QList<bool> measured_; // measured at width_, not counted
    mutable int next_ = 0;         // where measuring goes on
    mutable QTimer measuring_;
};

class CardDelegate : public RowDelegate {
public:
    CardDelegate(CardModel* model, QListView* list)
        : RowDelegate(list)
        , model_(model)
        , list_(list) {}

    // Measured at the width the list is shown at; before it is shown, every
    // block counts one line (the list is measured again once it has its width).
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const int width = list_->isVisible() ? list_->viewport()->width() : 0;
        return {200, model_->height(index.row(), width)};
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        _paintCard(painter, option.rect, model_->card(index.row()));
    }
    QStringList paintedTexts(const QModelIndex& index) const override {
        return _texts(model_->card(index.row()));
    }
    bool helpEvent(QHelpEvent*, QAbstractItemView*, const QStyleOptionViewItem&,
                   const QModelIndex&) override {
        return false; // cards wrap their texts: nothing is cut short
    }

private:
    CardModel* model_;
    QListView* list_;
};

} // namespace

QWidget* ReviewPage::_build(const ExamReview& review) {
    offerPrinting(
        this, u"exam-review"_s,
        documentOf([review, title = title_, className = className_, school = schoolNameOf(session_, slug_)] {
            return examReviewDocument(review, title, className, school);
        }));
    auto* body = new PageBody(820);
    body->add(
        new PageTitle(review.score + u" out of "_s + review.maxScore + u" ("_s + review.percent + u"%)"_s));
    auto* model = new CardModel(review.questions, body);
    auto* list = new RowList(model);
    list->setObjectName(u"review-cards"_s);
    list->setAccessibleName(u"Marked answers"_s);
    list->setItemDelegate(new CardDelegate(model, list));
    list->setHeightsFollowWidth(true);
    body->add(list);
    return body;
}

} // namespace Exams
