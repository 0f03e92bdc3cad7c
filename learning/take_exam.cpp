#include "learning/take_exam.h"

#include "ui/enter_key.h"
#include "ui/growing_text_edit.h"
#include "ui/tab_order.h"

#include "api/api_exception.h"
#include "learning/exam_parts.h"
#include "notify/watch.h"
#include "session/session.h"
#include "ui/text_color.h"
#include "ui/theme.h"
#include "ui/ui.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

using namespace Qt::StringLiterals;

namespace {

constexpr int shortTextLimit = 300;
constexpr int essayLimit = 20000;
constexpr int essayMinLines = 8;
constexpr int essayMaxLines = 24;

QFrame* _card() {
    auto* card = new QFrame;
    card->setObjectName(u"answer-card"_s);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(
        u"QFrame#answer-card { background: %1; border: 1px solid %2; border-radius: 12px; }"_s.arg(
            Brand::css(Brand::surface), Brand::css(Brand::cardBorder)));
    return card;
}

} // namespace

// --- ExamClock ---

ExamClock::ExamClock(QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"exam-clock"_s);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        u"QWidget#exam-clock { background: %1; border-radius: 16px; }"_s.arg(Brand::css(Brand::background)));
    setFixedHeight(32);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 12, 0);
    row->setSpacing(6);
    icon_ = new QLabel(this);
    icon_->setFont(Brand::iconFont(18));
    icon_->setText(u"timer"_s);
    row->addWidget(icon_);
    figures_ = new QLabel(this);
    figures_->setObjectName(u"exam-clock-text"_s);
    figures_->setFont(Brand::body(15, QFont::Bold));
    row->addWidget(figures_);
    setTextColor(icon_, Brand::ink);
    setTextColor(figures_, Brand::ink);
    setSecondsLeft(0); // replaced at once by the attempt's time
}

void ExamClock::setSecondsLeft(qint64 seconds) {
    const QString text = examClockText(seconds);
    if (figures_->text() != text) {
        if (figures_->text().size() != text.size()) {
            // Room for the widest figures: the chip keeps its size as the seconds change.
            QString widest = text;
            for (QChar& c : widest)
                if (c.isDigit())
                    c = u'0';
            figures_->setFixedWidth(figures_->fontMetrics().horizontalAdvance(widest) + 2);
        }
        figures_->setText(text);
    }
    const bool red = examClockIsRed(seconds);
    if (red == red_)
        return;
    red_ = red;
    const QColor colour = red ? Brand::errorRed : Brand::ink;
    setTextColor(icon_, colour);
    setTextColor(figures_, colour);
}

QString ExamClock::text() const {
    return figures_->text();
}

// --- TakeExamPage ---

TakeExamPage::TakeExamPage(Session* session, QString slug, Exam exam, QWidget* parent)
    : QWidget(parent)
    , session_(session)
    , slug_(std::move(slug))
    , exam_(std::move(exam)) {
    setObjectName(u"take-exam-page"_s);
    saver_ = new AnswerSaver(&session_->api(), slug_, exam_.id);
    connect(saver_, &AnswerSaver::statusChanged, this, [this] { _sync(); });
    connect(saver_, &AnswerSaver::accepted, this,
            [this](qint64 seconds) { endsAtMs_ = monotonic_.elapsed() + seconds * 1000; });
    connect(saver_, &AnswerSaver::failed, this, [this](const QString& message) {
        if (!over_)
            toast(this, u"Not saved: "_s + message);
    });
    connect(saver_, &AnswerSaver::over, this, [this](const QString& message) {
        if (!over_)
            _done(message);
    });
    monotonic_.start();
    ticker_.setInterval(1000);
    connect(&ticker_, &QTimer::timeout, this, [this] { _tick(); });
    // Told on the desktop too while the learner is in another window.
    if (QPointer<NotificationWatch> watch = NotificationWatch::of(session_))
        connect(this, &TakeExamPage::timeRunningOut, watch, [this, watch](int minutes) {
            if (!window()->isActiveWindow())
                watch->testTimeRunningOut(exam_.title, minutes);
        });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* spinner = new Spinner;
    auto* holder = new QWidget;
    auto* centre = new QVBoxLayout(holder);
    centre->addWidget(spinner, 0, Qt::AlignCenter);
    _showState(holder);
}

TakeExamPage::~TakeExamPage() {
    ticker_.stop();
    if (window_)
        window_->removeEventFilter(this);
    if (saver_)
        saver_->release();
}

qint64 TakeExamPage::_left() const {
    if (!loaded_)
        return 0;
    return std::max<qint64>(0, endsAtMs_ - monotonic_.elapsed()) / 1000;
}

bool TakeExamPage::_has(qint64 id) const {
    return saver_ && saver_->answer(id).isAnswered();
}

void TakeExamPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (window() != this && window_ != window()) {
        if (window_)
            window_->removeEventFilter(this);
        window_ = window();
        window_->installEventFilter(this);
    }
    if (!started_) {
        started_ = true;
        _start();
    }
}

// Closing the window while answers are unsent: they are sent first, then the
// window closes. A second close while that runs is let through.
bool TakeExamPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Close && !windowCloseDelayed_ && !over_ && saver_ &&
        saver_->hasUnsent()) {
        windowCloseDelayed_ = true;
        event->ignore();
        _closeWindowAfterSaving();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<> TakeExamPage::_closeWindowAfterSaving() {
    QPointer<TakeExamPage> self = this;
    QPointer<AnswerSaver> saver = saver_;
    QPointer<QWidget> window = window_;
    if (saver)
        co_await saver->flush();
    if (window)
        window->close();
}

void TakeExamPage::_showState(QWidget* content) {
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = content;
    layout()->addWidget(content);
    content->show();
}

QCoro::Task<> TakeExamPage::_start() {
    QPointer<TakeExamPage> self = this;
    AttemptStart start;
    // Noted in a local: the page may be gone by the time the answer comes.
    std::optional<QString> failure;
    try {
        start = co_await startAttempt(&session_->api(), slug_, exam_.id);
    } catch (const ApiException& e) {
        failure = e.message();
    } catch (const std::exception&) {
        // An answer that cannot be read (a list key holding something else).
        failure = u"Something went wrong. Try again."_s;
    }
    if (!self)
        co_return;
    if (failure)
        error_ = failure;
    if (error_) {
        _showState(new ErrorPanel(*error_));
        co_return;
    }
    questions_ = start.questions;
    for (const ExamQuestion& q : std::as_const(questions_))
        if (!q.stored.isNone())
            saver_->restore(q.id, q.stored);
    loaded_ = true;
    free_ = start.freeNavigation;
    endsAtMs_ = monotonic_.elapsed() + start.secondsLeft * 1000;
    lastLeft_ = _left();
    index_ = 0;
    if (!free_ && !questions_.isEmpty()) {
        index_ = int(questions_.size()) - 1;
        for (int n = 0; n < questions_.size(); ++n)
            if (saver_->answer(questions_[n].id).isNone()) {
                index_ = n;
                break;
            }
    }
    clock_ = new ExamClock;
    clock_->setSecondsLeft(_left());
    if (PageStack* stack = PageStack::of(this)) {
        stack->setTitle(this, exam_.title);
        stack->setTrailing(this, clock_);
    } else {
        clock_->setParent(this); // no title bar to show it in
        clock_->hide();
    }
    _showQuestion();
    ticker_.start();
}

void TakeExamPage::_showQuestion() {
    panelButtons_.clear();
    status_ = nullptr;
    handIn_ = handInNow_ = next_ = nullptr;
    answerControl_ = nullptr;

    auto* view = new QWidget;
    view->setObjectName(u"exam-questions"_s);
    auto* row = new QHBoxLayout(view);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    if (questions_.isEmpty()) {
        row->addWidget(new ErrorPanel(u"This test has no questions."_s), 1);
        _showState(view);
        return;
    }

    if (_free())
        row->addWidget(_panel());

    const ExamQuestion& q = questions_.at(index_);
    auto* body = new PageBody(760);
    auto* line = ExamParts::label(u"Question "_s + QString::number(index_ + 1) + u" of "_s +
                                      QString::number(questions_.size()) + u" · "_s + q.marks + u" mark"_s +
                                      (q.oneMark ? u""_s : u"s"_s),
                                  Brand::body(13), Brand::muted);
    line->setObjectName(u"question-line"_s);
    body->add(line);
    body->addSpacing(8);
    auto* prompt = ExamParts::label(q.prompt, Brand::body(18, QFont::Medium), Brand::ink);
    prompt->setObjectName(u"question-prompt"_s);
    prompt->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->add(prompt);
    body->addSpacing(16);
    answerControl_ = _answerFor(q);
    body->add(answerControl_);
    body->addSpacing(8);

    status_ = new QLabel;
    status_->setObjectName(u"save-status"_s);
    status_->setFont(Brand::body(13, QFont::Medium));
    status_->setFixedHeight(20);
    body->add(status_);
    body->addSpacing(12);

    auto* nav = new QWidget;
    auto* navRow = new QHBoxLayout(nav);
    navRow->setContentsMargins(0, 0, 0, 0);
    if (_free() && index_ > 0) {
        auto* previous = new QPushButton(u"Previous"_s);
        previous->setObjectName(u"previous"_s);
        previous->setCursor(Qt::PointingHandCursor);
        connect(previous, &QPushButton::clicked, this, [this] {
            --index_;
            _showQuestion();
        });
        navRow->addWidget(previous);
    }
    navRow->addStretch(1);
    const bool last = index_ == questions_.size() - 1;
    if (!last) {
        next_ = new QPushButton(u"Next"_s);
        next_->setObjectName(u"next"_s);
        next_->setProperty("primary", true);
        next_->setCursor(Qt::PointingHandCursor);
        connect(next_, &QPushButton::clicked, this, [this] { _next(); });
        navRow->addWidget(next_);
        // Enter in an answer moves on, as the button does; on the last question
        // handing in stays a deliberate press.
        if (answerControl_)
            submitOnEnter(answerControl_, next_);
    } else {
        handIn_ = new QPushButton;
        handIn_->setObjectName(u"hand-in"_s);
        handIn_->setCursor(Qt::PointingHandCursor);
        Brand::fillButton(handIn_, Brand::Accent::green);
        connect(handIn_, &QPushButton::clicked, this, [this] { _finish(); });
        navRow->addWidget(handIn_);
    }
    body->add(nav);
    if (_free() && !last) {
        handInNow_ = new QPushButton(u"Hand in now"_s);
        handInNow_->setObjectName(u"hand-in-now"_s);
        handInNow_->setFlat(true);
        handInNow_->setCursor(Qt::PointingHandCursor);
        connect(handInNow_, &QPushButton::clicked, this, [this] { _finish(); });
        body->addSpacing(6);
        body->add(handInNow_, Qt::AlignRight);
    }

    // Each question starts with the keyboard in its answer.
    if (answerControl_)
        TabOrder::focusFirstFieldWhenShown(answerControl_);
    row->addWidget(body, 1);
    _showState(view);
    _sync();
}

QWidget* TakeExamPage::_panel() {
    auto* panel = new QWidget;
    panel->setObjectName(u"question-panel"_s);
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(u"QWidget#question-panel { background: %1; border-right: 1px solid %2; }"_s.arg(
        Brand::css(Brand::surface), Brand::css(Brand::cardBorder)));
    panel->setFixedWidth(200);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(10, 24, 10, 24);
    column->setSpacing(12);
    column->addWidget(ExamParts::label(u"Questions"_s, Brand::body(14, QFont::Bold), Brand::ink));
    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    constexpr int perRow = 4;
    for (int n = 0; n < questions_.size(); ++n) {
        auto* button = new QPushButton(QString::number(n + 1));
        button->setObjectName(u"question-"_s + QString::number(n + 1));
        button->setFixedSize(40, 40);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this, n] {
            if (n == index_)
                return;
            index_ = n;
            _showQuestion();
        });
        grid->addWidget(button, n / perRow, n % perRow);
        panelButtons_.append(button);
    }
    column->addLayout(grid);
    column->addStretch(1);
    return panel;
}

QWidget* TakeExamPage::_answerFor(const ExamQuestion& q) {
    const qint64 id = q.id;
    const ExamAnswer current = saver_->answer(id);
    if (q.type == u"multiple"_s) {
        auto* card = _card();
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(16, 10, 16, 12);
        column->setSpacing(2);
        const std::set<qint64> ticked = current.ticked();
        for (const ExamOption& option : q.options) {
            auto* box = new QCheckBox(option.label);
            box->setObjectName(u"option-"_s + QString::number(option.id));
            box->setMinimumHeight(36);
            box->setCursor(Qt::PointingHandCursor);
            box->setChecked(ticked.count(option.id) > 0);
            const qint64 optionId = option.id;
            connect(box, &QCheckBox::clicked, this, [this, id, optionId](bool on) {
                std::set<qint64> ids = saver_->answer(id).ticked();
                if (on)
                    ids.insert(optionId);
                else
                    ids.erase(optionId);
                saver_->save(id, ExamAnswer::options(ids));
            });
            column->addWidget(box);
        }
        column->addSpacing(6);
        column->addWidget(ExamParts::label(u"Pick all that are right."_s, Brand::body(13), Brand::muted));
        return card;
    }
    if (q.type == u"single"_s || q.type == u"true_false"_s) {
        auto* card = _card();
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(16, 10, 16, 10);
        column->setSpacing(2);
        auto* group = new QButtonGroup(card);
        const std::optional<qint64> chosen = current.chosen();
        for (const ExamOption& option : q.options) {
            auto* radio = new QRadioButton(option.label);
            radio->setObjectName(u"option-"_s + QString::number(option.id));
            radio->setMinimumHeight(36);
            radio->setCursor(Qt::PointingHandCursor);
            group->addButton(radio);
            radio->setChecked(chosen && *chosen == option.id);
            const qint64 optionId = option.id;
            connect(radio, &QRadioButton::clicked, this,
                    [this, id, optionId] { saver_->save(id, ExamAnswer::option(optionId)); });
            column->addWidget(radio);
        }
        return card;
    }
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    const QString text = current.written();
    if (q.type == u"essay"_s) {
        auto* label = ExamParts::label(u"Your answer"_s, Brand::body(13, QFont::Medium), Brand::text);
        column->addWidget(label);
        auto* edit = new GrowingTextEdit(essayMinLines, essayMaxLines);
        edit->setObjectName(u"answer-essay"_s);
        edit->setPlainText(text.left(essayLimit));
        label->setBuddy(edit);
        connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, id] {
            QString typed = edit->toPlainText();
            if (typed.size() > essayLimit) {
                // Typing or pasting past the limit keeps the first 20000 characters.
                typed.truncate(essayLimit);
                const QSignalBlocker block(edit);
                edit->setPlainText(typed);
                edit->moveCursor(QTextCursor::End);
            }
            saver_->saveLater(id, typed);
        });
        column->addWidget(edit);
        return holder;
    }
    // "short_text", and any type the page does not know
    auto* label = ExamParts::label(u"Your answer (a word or short phrase)"_s, Brand::body(13, QFont::Medium),
                                   Brand::text);
    column->addWidget(label);
    auto* edit = new QLineEdit;
    edit->setObjectName(u"answer-text"_s);
    edit->setMaxLength(shortTextLimit);
    edit->setText(text);
    label->setBuddy(edit);
    connect(edit, &QLineEdit::textEdited, this,
            [this, id](const QString& typed) { saver_->saveLater(id, typed); });
    column->addWidget(edit);
    return holder;
}

// Everything that follows the answers and the hand-in, without rebuilding.
void TakeExamPage::_sync() {
    if (!status_ || questions_.isEmpty())
        return;
    const qint64 id = questions_.at(index_).id;
    QString text;
    QColor colour = Brand::muted;
    switch (saver_ ? saver_->status(id) : AnswerSaver::Status::none) {
    case AnswerSaver::Status::saving:
        text = u"Saving..."_s;
        break;
    case AnswerSaver::Status::notSaved:
        text = u"Not saved"_s;
        colour = Brand::errorRed;
        break;
    case AnswerSaver::Status::saved:
        if (_has(id)) {
            text = u"Saved"_s;
            colour = Brand::green;
        }
        break;
    case AnswerSaver::Status::none:
        break;
    }
    if (status_->text() != text) {
        status_->setText(text);
        setTextColor(status_, colour);
    }
    for (int n = 0; n < panelButtons_.size(); ++n) {
        QString look;
        if (n == index_)
            look = u"background: %1; color: %2; border: none;"_s.arg(Brand::css(Brand::blue),
                                                                     Brand::css(Brand::onFill));
        else if (_has(questions_.at(n).id))
            look = u"background: %1; color: %2; border: 1px solid %1;"_s.arg(Brand::css(Brand::blueSoft),
                                                                             Brand::css(Brand::ink));
        else
            look = u"background: %1; color: %2; border: 1px solid %3;"_s.arg(
                Brand::css(Brand::surface), Brand::css(Brand::ink), Brand::css(Brand::line));
        const QString sheet = u"QPushButton { %1 border-radius: 8px; padding: 0; }"_s.arg(look);
        if (panelButtons_[n]->styleSheet() != sheet)
            panelButtons_[n]->setStyleSheet(sheet);
    }
    if (handIn_) {
        handIn_->setText(finishing_ ? u"Handing in..."_s : u"Hand in"_s);
        handIn_->setEnabled(!finishing_);
    }
    if (handInNow_)
        handInNow_->setEnabled(!finishing_);
    if (next_)
        next_->setEnabled(!moving_ && !finishing_);
    // Nothing changes once the hand-in is under way.
    if (answerControl_)
        answerControl_->setEnabled(!finishing_);
}

void TakeExamPage::_tick() {
    const qint64 left = _left();
    if (!finishing_ && !over_)
        for (const int minutes : {5, 1})
            if (lastLeft_ > minutes * 60 && left <= minutes * 60 && left > 0)
                emit timeRunningOut(minutes);
    lastLeft_ = left;
    if (clock_)
        clock_->setSecondsLeft(_left());
    if (_left() < 1 && !finishing_ && !over_)
        _finish(true);
}

QCoro::Task<> TakeExamPage::_next() {
    if (moving_ || finishing_)
        co_return;
    QPointer<TakeExamPage> self = this;
    QPointer<AnswerSaver> saver = saver_;
    moving_ = true;
    _sync();
    if (saver)
        co_await saver->flush();
    if (!self)
        co_return;
    moving_ = false;
    if (over_ || finishing_) {
        _sync();
        co_return;
    }
    if (index_ < questions_.size() - 1)
        ++index_;
    _showQuestion();
}

void TakeExamPage::_dismissConfirmation() {
    if (!confirming_)
        return;
    if (Dialog* dialog = Dialog::current(window()))
        dialog->dismiss();
}

QCoro::Task<> TakeExamPage::_finish(bool autoHandIn) {
    if (finishing_ || over_)
        co_return;
    QPointer<TakeExamPage> self = this;
    if (!autoHandIn) {
        int unanswered = 0;
        for (const ExamQuestion& q : std::as_const(questions_))
            if (!_has(q.id))
                ++unanswered;
        const QString keep = u"You cannot change your answers after handing in."_s;
        const ConfirmText text{.title = u"Hand in now?"_s,
                               .body = unanswered == 0
                                           ? keep
                                           : u"You have not answered "_s + QString::number(unanswered) +
                                                 u" question"_s + (unanswered == 1 ? u""_s : u"s"_s) +
                                                 u". "_s + keep,
                               .action = u"Hand in"_s};
        confirming_ = true;
        const bool sure = co_await confirm(this, text);
        if (!self)
            co_return;
        confirming_ = false;
        if (!sure || finishing_ || over_)
            co_return;
    } else {
        _dismissConfirmation();
    }
    finishing_ = true;
    ticker_.stop();
    _sync();
    QPointer<AnswerSaver> saver = saver_;
    if (saver)
        co_await saver->flush();
    if (!self || over_)
        co_return;
    if (!autoHandIn && saver && saver->hasFailed()) {
        // Handing in now would leave answers behind: the learner tries again.
        finishing_ = false;
        _sync();
        toast(this, u"Some answers are not saved yet. Check your connection and hand in again."_s);
        co_return;
    }
    std::optional<ApiException> error;
    try {
        co_await submitAttempt(&session_->api(), slug_, exam_.id, autoHandIn);
    } catch (const ApiException& e) {
        error = e;
    }
    if (!self || over_)
        co_return;
    if (error) {
        finishing_ = false;
        _sync();
        toast(this, error->message());
        co_return;
    }
    _done(autoHandIn ? u"Time is up. Your answers have been handed in."_s : u"Handed in."_s);
}

void TakeExamPage::_done(const QString& message) {
    over_ = true;
    ticker_.stop();
    if (saver_)
        saver_->stop();
    _dismissConfirmation();
    toast(this, message);
    _close();
}

void TakeExamPage::_close() {
    closing_ = true;
    if (PageStack* stack = PageStack::of(this); stack && stack->depth() > 0)
        stack->back();
    else
        hide();
}

QCoro::Task<bool> TakeExamPage::confirmBack() {
    if (closing_ || !loaded_)
        co_return true;
    QPointer<TakeExamPage> self = this;
    const ConfirmText text{
        .title = u"Leave the test?"_s,
        .body =
            u"Your answers are saved, and the timer keeps running. You can carry on before the time runs out."_s,
        .action = u"Leave"_s};
    confirming_ = true;
    const bool sure = co_await confirm(this, text);
    if (!self)
        co_return false;
    confirming_ = false;
    if (closing_)
        co_return true;
    if (!sure)
        co_return false;
    QPointer<AnswerSaver> saver = saver_;
    if (saver)
        co_await saver->flush();
    co_return self != nullptr;
}
