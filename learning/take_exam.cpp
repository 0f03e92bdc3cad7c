/*
 * Runs one attempt at a timed test: starts it at the service, shows one question at a time, passes
 * answers to an AnswerSaver and hands in when the learner asks or the time is up. The first show
 * calls _start(), which loads the questions and starts the one-second ticker. _sync() then brings
 * banners, status line and buttons up to date without rebuilding the question. The coroutines hold
 * a QPointer to the page and recheck it, with flags such as over_ and finishing_, after waiting,
 * because another path may have ended things meanwhile. _done() closes the attempt.
 */
#include "learning/take_exam.h"

#include "notify/watch.h"

#include "api/api_exception.h"
#include "api/saturating.h"
#include "records/shell.h"
#include "session/session.h"
#include "ui/accessible_role.h"
#include "ui/announce.h"
#include "ui/enter_key.h"
#include "ui/growing_text_edit.h"
#include "ui/long_text.h"
#include "ui/tab_order.h"
#include "ui/text_color.h"
#include "ui/theme.h"
#include "ui/ui.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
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

// The style names the card by its object name, so the border and background do not spread to the
// choices inside it.
QFrame* _card() {
    auto* card = new QFrame;
    card->setObjectName(u"answer-card"_s);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(
        u"QFrame#answer-card { background: %1; border: 1px solid %2; border-radius: 12px; }"_s.arg(
            Brand::css(Brand::surface), Brand::css(Brand::cardBorder)));
    return card;
}

// "The answer to question 2" or "The answers to questions 2 and 5", and whether it is more than one.
QString _answersTo(const QList<int>& positions) {
    return (positions.size() == 1 ? u"The answer to "_s : u"The answers to "_s) +
           ExamParts::questionList(positions);
}

QString _isOrAre(const QList<int>& positions) {
    return positions.size() == 1 ? u" is"_s : u" are"_s;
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
    AccessibleRole::hide(icon_); // the time left is read from the figures
    row->addWidget(icon_);
    figures_ = new ExamParts::ClockFigures(this);
    row->addWidget(figures_, 0, Qt::AlignVCenter);
    setTextColor(icon_, Brand::ink);
    figures_->setColour(Brand::ink);
    setSecondsLeft(0); // replaced at once by the attempt's time
}

void ExamClock::setSecondsLeft(qint64 seconds) {
    // The figures are set first, then the old shownSeconds_ is compared with the new value, and
    // only then replaced. The constructor leaves it at 0, which the shownSeconds_ > 0 test reads
    // as "nothing shown yet".
    figures_->setText(examClockText(seconds));
    // The figures turning red is said once, as the clock passes into its last
    // two minutes (not when a test is opened with less time left).
    if (examClockIsRed(seconds) && seconds > 0 && shownSeconds_ > 0 && !examClockIsRed(shownSeconds_))
        Announce::say(this, u"Less than 2 minutes left."_s);
    shownSeconds_ = seconds;
    const bool red = examClockIsRed(seconds);
    // This runs every second, so the colours are set again only when the clock crosses the limit,
    // in either direction: an answer from the service can also move the end time.
    if (red == red_)
        return;
    red_ = red;
    const QColor colour = red ? Brand::errorRed : Brand::ink;
    setTextColor(icon_, colour);
    figures_->setColour(colour);
}

QString ExamClock::text() const {
    return figures_->text();
}

// --- TakeExamPage ---

TakeExamPage::TakeExamPage(Session* session, QString slug, Exam exam, QWidget* parent)
    : QWidget(parent)
    , session_(session)
    , slug_(std::move(slug))
    , exam_(std::move(exam))
    , bearer_(bearerOf(&session->api())) {
    setObjectName(u"take-exam-page"_s);
    const QString learner = session_->me() ? Me::of(*session_).id : QString();
    // The bearer is taken once, when the page is built, and the same value goes to the saver,
    // startAttempt() and submitAttempt(). The learner's id is empty when the session has no
    // account loaded.
    saver_ = AnswerSaver::forAttempt(&session_->api(), learner, slug_, exam_.id, bearer_);
    connect(saver_, &AnswerSaver::statusChanged, this, [this] { _sync(); });
    // An accepted answer brings the seconds left, so the end time is worked out afresh and the
    // countdown follows the service and not just the local clock.
    connect(saver_, &AnswerSaver::accepted, this, [this](qint64 seconds) { endsAtMs_ = _endsAt(seconds); });
    // The service can end the attempt while answers are being sent. The check of over_ keeps a
    // second report from closing the page twice.
    connect(saver_, &AnswerSaver::over, this, [this](const QString& message) {
        if (!over_)
            _done(message);
    });
    ticker_.setInterval(1000);
    connect(&ticker_, &QTimer::timeout, this, [this] { _tick(); });
    // The wait between automatic hand-ins that failed. A single-shot timer is no longer active
    // when it fires, so the _tick() it calls may hand in again.
    autoRetry_.setSingleShot(true);
    connect(&autoRetry_, &QTimer::timeout, this, [this] { _tick(); });
    // Told on the desktop too while the learner is in another window.
    if (QPointer<NotificationWatch> watch = NotificationWatch::of(session_))
        connect(this, &TakeExamPage::timeRunningOut, watch, [this, watch](int minutes) {
            // The watch is the receiver of this connection, so it ends with either object. The
            // active window is checked at the moment of the warning, as the banner is enough for a
            // learner who is looking at the test.
            if (!window()->isActiveWindow())
                watch->testTimeRunningOut(exam_.title, minutes);
        });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    bannerHolder_ = new QWidget;
    bannerHolder_->setObjectName(u"exam-banners"_s);
    banners_ = new QVBoxLayout(bannerHolder_);
    banners_->setContentsMargins(24, 12, 24, 0);
    banners_->setSpacing(8);
    saveBanner_ = new ExamParts::Banner(u"save-banner"_s);
    timeBanner_ = new ExamParts::Banner(u"time-banner"_s);
    banners_->addWidget(timeBanner_);
    banners_->addWidget(saveBanner_);
    // The banners join the layout before any content, so they stay above whatever _showState()
    // puts in later.
    layout->addWidget(bannerHolder_);
    bannerHolder_->hide();
    auto* spinner = new Spinner;
    auto* holder = new QWidget;
    auto* centre = new QVBoxLayout(holder);
    centre->addWidget(spinner, 0, Qt::AlignCenter);
    // A spinner stands in until _start() replaces it with the questions or an error panel.
    _showState(holder);
}

// The window usually outlives the page, so the filter is taken off it. The saver is released and
// not deleted here: it can hold unsent answers that a later visit to the test sends first (see
// _start()).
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
    // Whole seconds, rounded down and never negative: 90,500 ms left gives 90, and 999 ms gives 0,
    // which _tick() treats as time up. Before loading it is 0 as well, which hands nothing in
    // because the ticker does not run yet.
    return std::max<qint64>(0, Saturating::sub(endsAtMs_, examClockMs())) / 1000;
}

bool TakeExamPage::_has(qint64 id) const {
    return saver_ && saver_->answer(id).isAnswered();
}

QList<int> TakeExamPage::_positions(const QList<qint64>& ids) const {
    // Turns question ids into the numbers the learner sees: ids at indexes 4 and 1 give 2 and 5,
    // in that order. Ids that are not among the questions are left out.
    QList<int> positions;
    for (qint64 id : ids)
        if (const auto found = positionOf_.constFind(id); found != positionOf_.cend())
            positions.append(*found + 1);
    std::sort(positions.begin(), positions.end());
    return positions;
}

void TakeExamPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The close event goes to the top-level window, not to this page, so the page listens there.
    // If it has been moved to another window since the last show, the filter moves along.
    if (window() != this && window_ != window()) {
        if (window_)
            window_->removeEventFilter(this);
        window_ = window();
        window_->installEventFilter(this);
    }
    // A page can be shown more than once, for instance after being hidden; the attempt is started
    // only the first time.
    if (!started_) {
        started_ = true;
        _start();
    }
}

// Closing the window while answers have not reached the service: they are sent
// first, then the window closes. When some still fail, the learner chooses
// between waiting for them and losing them; a second close asks the same.
bool TakeExamPage::eventFilter(QObject* watched, QEvent* event) {
    // The close is held back only while something could be lost. closeAnyway_ lets through the
    // close that _closeWindowNow() makes itself, and over_ the one after the attempt has ended.
    if (watched == window_ && event->type() == QEvent::Close && !closeAnyway_ && !over_ && saver_ &&
        saver_->hasUnsent()) {
        event->ignore();
        if (!closePending_)
            _closeWindowAfterSaving();
        else
            _askBeforeClosing();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<> TakeExamPage::_closeWindowAfterSaving() {
    QPointer<TakeExamPage> self = this;
    QPointer<AnswerSaver> saver = saver_;
    // Set before the wait: a second close arriving during it goes to the question and does not
    // start another flush, and _syncBanner() can say why the window is still open.
    closePending_ = true;
    _sync();
    if (saver)
        co_await saver->flush();
    // During the flush _sync() may already have closed the window, or the learner may have chosen
    // to close anyway; either way nothing is left to ask.
    if (!self || !closePending_ || closeAnyway_)
        co_return;
    if (!saver_ || !saver_->hasUnsent()) {
        _closeWindowNow();
        co_return;
    }
    co_await _askBeforeClosing();
}

QCoro::Task<> TakeExamPage::_askBeforeClosing() {
    // One question at a time, however often the window's close button is pressed.
    if (askingToClose_ || !saver_)
        co_return;
    QPointer<TakeExamPage> self = this;
    askingToClose_ = true;
    // Lets _dismissConfirmation() take the question away if the time runs out while it is open.
    confirming_ = true;
    const bool anyway = co_await ExamParts::askCloseAnyway(this, int(saver_->unsent().size()));
    if (!self)
        co_return;
    askingToClose_ = false;
    confirming_ = false;
    // The last answers may have arrived while the question was open. Then the window closes
    // whatever was chosen, as there is nothing left to wait for.
    if (anyway || !saver_ || !saver_->hasUnsent()) {
        _closeWindowNow();
        co_return;
    }
    // Keep trying: the answers go on being sent, and the window closes once they are in.
    _sync();
}

void TakeExamPage::_closeWindowNow() {
    // Must be set before close(), which sends a new close event through eventFilter(); without it
    // that event would be held back again.
    closeAnyway_ = true;
    closePending_ = false;
    if (QPointer<QWidget> window = window_)
        window->close();
}

void TakeExamPage::_showState(QWidget* content) {
    // The old content is deleted later and not at once, because the call may come from a button
    // inside it, such as the retry of the error panel.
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
    QPointer<AnswerSaver> saver = saver_;
    error_.reset();
    // Answers this learner gave earlier in the run that never reached the
    // service (their sign-in expired) go before anything else.
    if (saver && saver->hasUnsent()) {
        co_await saver->flush();
        if (!self || over_)
            co_return;
    }
    AttemptStart start;
    // Noted in a local: the page may be gone by the time the answer comes.
    std::optional<QString> failure;
    try {
        start = co_await startAttempt(&session_->api(), bearer_, slug_, exam_.id);
    } catch (const ApiException& e) {
        failure = e.message();
    } catch (const std::exception&) {
        // An answer that cannot be read (a list key holding something else).
        failure = u"Something went wrong. Try again."_s;
    }
    if (!self || over_)
        co_return;
    // Written to the member only now that the page is known to exist.
    if (failure)
        error_ = failure;
    if (error_) {
        auto* panel = new ErrorPanel(*error_, [this]() -> QCoro::Task<> { return _start(); });
        _showState(panel);
        co_return;
    }
    questions_ = start.questions;
    positionOf_.clear();
    positionOf_.reserve(questions_.size());
    // Should an id come twice, the first position counts. Stored answers are handed to the saver
    // here, before the starting question is chosen and the fields are built, as both read their
    // answers from it.
    for (int n = 0; n < questions_.size(); ++n) {
        const ExamQuestion& q = questions_.at(n);
        if (!positionOf_.contains(q.id))
            positionOf_.insert(q.id, n);
        if (!q.stored.isNone() && saver_)
            saver_->restore(q.id, q.stored);
    }
    loaded_ = true;
    free_ = start.freeNavigation;
    // Set together with loaded_ and before the first _left(), which needs both.
    endsAtMs_ = _endsAt(*start.secondsLeft);
    index_ = 0;
    // Without free navigation the learner resumes at the first question that has no answer: with 5
    // questions and the first two answered, index_ becomes 2, shown as "Question 3 of 5". When all
    // are answered it is the last one, where the hand-in button is.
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
    // Records a limit that has already passed without announcing it. With 200 seconds left the
    // 5-minute warning counts as given, and the next one comes at 60 seconds.
    _warnIfDue(_left(), false);
    _buildQuestions();
    // Started last, when the end time and the question view exist, so a tick finds them ready.
    ticker_.start();
}

// The questions' frame, built once: the panel (with free navigation) and the
// place of the question on show.
void TakeExamPage::_buildQuestions() {
    auto* view = new QWidget;
    view->setObjectName(u"exam-questions"_s);
    auto* row = new QHBoxLayout(view);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    grid_ = nullptr;
    questionBody_ = nullptr;
    // With questionHost_ left null, _showQuestion() returns at once and never reads from the empty
    // list.
    if (questions_.isEmpty()) {
        row->addWidget(new ErrorPanel(u"This test has no questions."_s), 1);
        questionHost_ = nullptr;
        _showState(view);
        return;
    }
    if (_free()) {
        auto* panel = new QWidget;
        panel->setObjectName(u"question-panel"_s);
        panel->setAttribute(Qt::WA_StyledBackground);
        panel->setStyleSheet(u"QWidget#question-panel { background: %1; border-right: 1px solid %2; }"_s.arg(
            Brand::css(Brand::surface), Brand::css(Brand::cardBorder)));
        panel->setFixedWidth(200);
        auto* column = new QVBoxLayout(panel);
        // The grid takes the panel's width to its right edge, its scroll bar there.
        column->setContentsMargins(200 - 1 - ExamParts::QuestionGrid::fullWidth(), 24, 1, 0);
        // Left margin, grid width and the 1 px on the right add up to the panel's fixed 200; that
        // last pixel leaves the border uncovered.
        column->setSpacing(12);
        auto* heading = ExamParts::label(u"Questions"_s, Brand::body(14, QFont::Bold), Brand::ink);
        heading->setIndent(4);
        column->addWidget(heading);
        // The grid keeps no state of its own about answers: it asks _markOf() for a square's mark,
        // and _sync() has it refresh.
        grid_ = new ExamParts::QuestionGrid(int(questions_.size()), [this](int n) { return _markOf(n); });
        connect(grid_, &ExamParts::QuestionGrid::picked, this, [this](int n) { _pick(n); });
        column->addWidget(grid_, 1);
        row->addWidget(panel);
    }
    auto* host = new QWidget;
    questionHost_ = new QVBoxLayout(host);
    questionHost_->setContentsMargins(0, 0, 0, 0);
    row->addWidget(host, 1);
    _showState(view);
    _showQuestion();
}

ExamParts::QuestionMark TakeExamPage::_markOf(int row) const {
    const qint64 id = questions_.at(row).id;
    // A failed save comes before "answered", since the question does have an answer but the
    // service does not.
    if (saver_ && saver_->status(id) == AnswerSaver::Status::notSaved)
        return ExamParts::QuestionMark::unsaved;
    return _has(id) ? ExamParts::QuestionMark::answered : ExamParts::QuestionMark::open;
}

// Pressing a square of the panel: that question (no pending text save is sent first).
void TakeExamPage::_pick(int row) {
    // The range check also covers "Previous", which simply passes index_ - 1.
    if (row == index_ || row < 0 || row >= questions_.size())
        return;
    index_ = row;
    _showQuestion();
}

void TakeExamPage::_showQuestion() {
    if (!questionHost_)
        return;
    // These point into the old question's widgets, which are about to go. They are cleared first
    // so that _sync() cannot touch a widget on its way out, and because not every question has all
    // the buttons.
    status_ = nullptr;
    handIn_ = handInNow_ = next_ = nullptr;
    answerControl_ = nullptr;
    // Deleted later, as the "Next" or "Previous" button whose click led here lives in this body.
    if (questionBody_) {
        questionBody_->hide();
        questionBody_->deleteLater();
    }
    if (grid_)
        grid_->setCurrent(index_);

    const ExamQuestion& q = questions_.at(index_);
    auto* body = new PageBody(760);
    questionBody_ = body;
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
    Announce::mark(status_, Announce::Kind::status);
    body->add(status_);
    body->addSpacing(12);

    auto* nav = new QWidget;
    auto* navRow = new QHBoxLayout(nav);
    navRow->setContentsMargins(0, 0, 0, 0);
    // Without free navigation there is neither this button nor the question panel, so the learner
    // can only go forward.
    if (_free() && index_ > 0) {
        auto* previous = new QPushButton(u"Previous"_s);
        previous->setObjectName(u"previous"_s);
        previous->setCursor(Qt::PointingHandCursor);
        connect(previous, &QPushButton::clicked, this, [this] { _pick(index_ - 1); });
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
        // No text is given here: _sync() at the end of this method sets "Hand in" or "Handing
        // in...".
        handIn_ = new QPushButton;
        handIn_->setObjectName(u"hand-in"_s);
        handIn_->setCursor(Qt::PointingHandCursor);
        Brand::fillButton(handIn_, Brand::Accent::green);
        connect(handIn_, &QPushButton::clicked, this, [this] { _finish(); });
        navRow->addWidget(handIn_);
    }
    body->add(nav);
    // On the last question the main button already hands in, so the extra one appears only before
    // it, and only when questions may be skipped.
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
    questionHost_->addWidget(body);
    body->show();
    // Fills in the save status and the enabled state of the new widgets, which were built without
    // either.
    _sync();
}

// The choices are a group named by the question, which a screen reader says on
// the way into them ("Which fraction is the same as 0.75?, 3/4, radio button").
void TakeExamPage::_nameChoices(QWidget* card, const ExamQuestion& q) {
    // The role and the name belong together: a grouping without the name would leave the choices
    // read out without their question. simplified() turns line breaks in the prompt into single
    // spaces.
    AccessibleRole::give(card, QAccessible::Grouping);
    card->setAccessibleName(q.prompt.simplified());
}

QWidget* TakeExamPage::_answerFor(const ExamQuestion& q) {
    const qint64 id = q.id;
    // Fields are filled from the saver and not from the loaded question, so an answer given a
    // moment ago is there when the learner comes back to it.
    const ExamAnswer current = saver_->answer(id);
    if (q.type == u"multiple"_s) {
        auto* card = _card();
        _nameChoices(card, q);
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(16, 10, 16, 12);
        column->setSpacing(2);
        const std::set<qint64> ticked = current.ticked();
        for (const ExamOption& option : q.options) {
            auto* box = new QCheckBox;
            LongText::setButtonText(box, option.label);
            box->setObjectName(u"option-"_s + QString::number(option.id));
            box->setMinimumHeight(36);
            box->setCursor(Qt::PointingHandCursor);
            // The connection uses clicked, which setChecked() does not emit, so filling in the
            // stored ticks is not taken for a new answer.
            box->setChecked(ticked.count(option.id) > 0);
            const qint64 optionId = option.id;
            connect(box, &QCheckBox::clicked, this, [this, id, optionId](bool on) {
                // Starts from the saver's present answer and not from the ticks at building time.
                // With 1 and 2 ticked, ticking 3 saves {1, 2, 3}; the set is always sent whole.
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
        _nameChoices(card, q);
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(16, 10, 16, 10);
        column->setSpacing(2);
        // The group makes the radio buttons exclude one another, and belongs to the card so that
        // it goes with it.
        auto* group = new QButtonGroup(card);
        const std::optional<qint64> chosen = current.chosen();
        for (const ExamOption& option : q.options) {
            auto* radio = new QRadioButton;
            LongText::setButtonText(radio, option.label);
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
        edit->setAccessibleDescription(q.prompt.simplified()); // heard with the field
        // Set before textChanged is connected, since setPlainText() emits that signal and the
        // stored text would be saved again as if typed.
        edit->setPlainText(text.left(essayLimit));
        label->setBuddy(edit);
        connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, id] {
            QString typed = edit->toPlainText();
            if (typed.size() > essayLimit) {
                // Typing or pasting past the limit keeps the first 20000 characters.
                typed.truncate(essayLimit);
                // Without the blocker, putting back the shortened text would call this handler
                // again from within itself. The cursor then goes to the end, because
                // setPlainText() moves it to the start.
                const QSignalBlocker block(edit);
                edit->setPlainText(typed);
                edit->moveCursor(QTextCursor::End);
            }
            // Text is saved with a delay and not at every key; _next() sends what is still
            // waiting. Choices, which change in single clicks, use save().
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
    edit->setAccessibleDescription(q.prompt.simplified()); // heard with the field
    // Set before the text, so a stored answer longer than the limit is cut to fit as well.
    edit->setMaxLength(shortTextLimit);
    edit->setText(text);
    label->setBuddy(edit);
    // textEdited comes only from the learner's own typing and not from setText(), so the order of
    // the lines above does not matter here.
    connect(edit, &QLineEdit::textEdited, this,
            [this, id](const QString& typed) { saver_->saveLater(id, typed); });
    column->addWidget(edit);
    return holder;
}

// Everything that follows the answers and the hand-in, without rebuilding.
void TakeExamPage::_sync() {
    _syncBanner();
    if (grid_)
        grid_->questions()->refresh();
    // The window was held open by eventFilter(). The close waits for the event loop, so it does
    // not happen inside the saver's signal or the method that called _sync(), and the condition is
    // checked again because it may have changed by then.
    if (closePending_ && !askingToClose_ && saver_ && !saver_->hasUnsent() && !saver_->isBusy())
        // Kept open for the answers, which are in now.
        QTimer::singleShot(0, this, [this] {
            if (closePending_ && saver_ && !saver_->hasUnsent())
                _closeWindowNow();
        });
    if (!status_ || questions_.isEmpty())
        return;
    const qint64 id = questions_.at(index_).id;
    QString text;
    QColor colour = Brand::muted;
    // Only the question on show has a status line; the others show a failed save through their
    // squares in the panel.
    const AnswerSaver::Status status = saver_ ? saver_->status(id) : AnswerSaver::Status::none;
    switch (status) {
    case AnswerSaver::Status::saving:
        text = u"Saving..."_s;
        break;
    case AnswerSaver::Status::notSaved:
        text = u"Not saved"_s;
        colour = Brand::errorRed;
        break;
    case AnswerSaver::Status::saved:
        // A saved answer can be an empty one, such as text that was deleted again. Then the line
        // stays blank instead of saying "Saved".
        if (_has(id)) {
            text = u"Saved"_s;
            colour = Brand::green;
        }
        break;
    case AnswerSaver::Status::none:
        break;
    }
    // _sync() runs often, so the label is touched only when its words change; otherwise "Not
    // saved" would be announced again and again.
    if (status_->text() != text) {
        // Saving and saved go by quietly; an answer that did not save is said.
        if (status == AnswerSaver::Status::notSaved)
            Announce::setText(status_, text);
        else
            status_->setText(text);
        setTextColor(status_, colour);
    }
    if (handIn_) {
        handIn_->setText(finishing_ ? u"Handing in..."_s : u"Hand in"_s);
        handIn_->setEnabled(!finishing_);
    }
    if (handInNow_)
        handInNow_->setEnabled(!finishing_);
    if (next_)
        next_->setEnabled(!finishing_);
    // Nothing changes once the hand-in is under way.
    if (answerControl_)
        answerControl_->setEnabled(!finishing_);
}

// One line for the state of the answers, instead of a notice per failed try.
void TakeExamPage::_syncBanner() {
    // Before loading there is nothing to save, and after the end the saver has been stopped, so a
    // line about retrying would be out of place.
    if (!loaded_ || over_) {
        saveBanner_->clear();
        _showBanners();
        return;
    }
    // The order sets which message wins: closing the window, then leaving the page, then failed
    // saves. The first two need unsent answers, so they disappear as soon as all have arrived.
    const bool unsent = saver_ && saver_->hasUnsent();
    if (closePending_ && unsent)
        saveBanner_->say(u"Saving your answers… The window closes once they have reached ORLAVI."_s,
                         Tone::info);
    else if (leaving_ && unsent)
        saveBanner_->say(u"Saving your answers…"_s, Tone::info);
    else if (saver_ && saver_->hasFailed())
        saveBanner_->say(u"Some answers are not saved yet. Trying again…"_s, Tone::warn);
    else
        saveBanner_->clear();
    _showBanners();
}

void TakeExamPage::_showBanners() {
    // The holder has margins of its own and would leave an empty strip above the question if it
    // stayed visible without text.
    bannerHolder_->setVisible(!saveBanner_->text().isEmpty() || !timeBanner_->text().isEmpty());
}

void TakeExamPage::_tick() {
    const qint64 left = _left();
    if (clock_)
        clock_->setSecondsLeft(left);
    _warnIfDue(left, true);
    // Runs every second, also after the time is up, so each condition is needed: not during a
    // hand-in, not after the end, and not while the pause after a refused hand-in lasts.
    if (left < 1 && !finishing_ && !over_ && !autoRetry_.isActive())
        _finish(true);
}

// 5 minutes and 1 minute before the end. Opened with less left, the warnings
qint64 TakeExamPage::_endsAt(qint64 seconds) {
    // With the clock at 10,000 ms and 90 seconds left the end is 100,000 ms. Keeping the end and
    // not a running count means late or skipped ticks do not make the countdown drift.
    return Saturating::add(examClockMs(), Saturating::mul(seconds, 1000));
}

// already past are not given (the clock shows the time); the later ones are.
void TakeExamPage::_warnIfDue(qint64 left, bool announce) {
    // The smaller limit goes first, so that 45 seconds left counts as the 1-minute warning and not
    // the 5-minute one. At 200 seconds the first limit is passed over and the second applies.
    for (int minutes : {1, 5}) {
        if (left > minutes * 60)
            continue;
        // warnedAt_ holds the smallest limit reached so far, 0 for none. After the 1-minute
        // warning it is 1, and neither limit is given again, even if the service's answer moves
        // the end time back a little.
        if (warnedAt_ != 0 && warnedAt_ <= minutes)
            return;
        warnedAt_ = minutes;
        // The limit is recorded before this return, so a warning kept silent at the start is not
        // given on the next tick.
        if (!announce || left < 1)
            return;
        const QString time =
            minutes == 1 ? u"1 minute left."_s : QString::number(minutes) + u" minutes left."_s;
        timeBanner_->say(time + u" When the time is up, your answers are handed in by themselves."_s,
                         Tone::warn);
        _showBanners();
        emit timeRunningOut(minutes);
        return;
    }
}

// "Next" sends the text still waiting for its pause and moves on at once: the
// saves go on meanwhile and their outcome shows on the question's square and line.
void TakeExamPage::_next() {
    if (finishing_ || over_)
        return;
    // Has to come before _showQuestion(), while the text of the question being left may still be
    // waiting for its pause.
    if (saver_)
        saver_->sendWaiting();
    if (index_ < questions_.size() - 1)
        ++index_;
    _showQuestion();
}

void TakeExamPage::_dismissConfirmation() {
    // Dialog::current() gives whichever dialog the window has, so confirming_ makes sure that this
    // page has asked something before it is dismissed.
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
        // Counts questions without a real answer, whether or not the rest have been saved; unsaved
        // answers are dealt with after the flush below.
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
        // The countdown goes on behind the dialog. If the time ran out meanwhile, the automatic
        // hand-in has taken over and this one steps back, even if the learner agreed.
        if (!sure || finishing_ || over_)
            co_return;
    } else {
        // Time is up: a question still open, about handing in, leaving or closing, no longer has a
        // point.
        _dismissConfirmation();
    }
    // From here a second _finish() returns at once, and _sync() locks the answer, so what is
    // flushed is what is handed in.
    finishing_ = true;
    _sync();
    QPointer<AnswerSaver> saver = saver_;
    if (saver)
        co_await saver->flush();
    if (!self || over_)
        co_return;
    // Taken before submitting, because the automatic hand-in goes ahead without these answers and
    // names them in its closing message.
    const QList<int> missing = saver_ ? _positions(saver_->unsent()) : QList<int>();
    if (!autoHandIn && !missing.isEmpty()) {
        // Handing in now would leave answers behind: the learner tries again.
        finishing_ = false;
        _sync();
        toast(this, _answersTo(missing) + _isOrAre(missing) +
                        u" not saved yet. Check your connection and hand in again."_s);
        co_return;
    }
    std::optional<ApiException> error;
    try {
        co_await submitAttempt(&session_->api(), bearer_, slug_, exam_.id, autoHandIn);
    } catch (const ApiException& e) {
        error = e;
    }
    if (!self || over_)
        co_return;
    // The attempt is already closed at the service, so this counts as an end with the service's
    // own message and not as a failure to try again.
    if (error && error->code() == u"done"_s) {
        _done(error->message()); // the service had ended the attempt already
        co_return;
    }
    if (error) {
        // The countdown goes on; when the time is up, the hand-in tries again by itself.
        finishing_ = false;
        _sync();
        if (autoHandIn) {
            // Each refusal doubles the next wait up to the saver's longest: a first wait of 2,000
            // ms, say, would be followed by 4,000 and 8,000.
            autoRetry_.start(autoRetryMs_);
            autoRetryMs_ = std::min(autoRetryMs_ * 2, AnswerSaver::longestRetryMs);
            // exchange() returns the old value, so the first refusal shows its message and later
            // ones go by quietly instead of repeating the notice at each try.
            if (std::exchange(autoRefused_, true))
                co_return;
        }
        toast(this, error->message());
        co_return;
    }
    QString message = u"Handed in."_s;
    if (autoHandIn) {
        message = u"Time is up. Your answers have been handed in."_s;
        if (!missing.isEmpty())
            message += u" "_s + _answersTo(missing) + u" did not reach ORLAVI."_s;
    }
    _done(message);
}

void TakeExamPage::_done(const QString& message) {
    // Set first: the coroutines still waiting look at it when they resume, and _syncBanner() below
    // clears the save line because of it.
    over_ = true;
    ticker_.stop();
    autoRetry_.stop();
    if (saver_)
        saver_->stop();
    _dismissConfirmation();
    _syncBanner();
    toastOnReturn(this, message); // the page closes now: it shows over the test's page
    // Read before the page closes. A learner who had asked to close the window gets that now,
    // since no answers are waited for any longer.
    const bool closeWindow = closePending_;
    _close();
    if (closeWindow)
        _closeWindowNow();
}

void TakeExamPage::_close() {
    // Set before going back, so that confirmBack() agrees at once and does not ask whether to
    // leave a test that is over.
    closing_ = true;
    if (PageStack* stack = PageStack::of(this); stack && stack->depth() > 0)
        stack->back();
    else
        hide();
}

QCoro::Task<bool> TakeExamPage::confirmBack() {
    // True means the page may go. There is nothing to lose before the questions are loaded or once
    // the attempt has ended.
    if (closing_ || !loaded_ || over_)
        co_return true;
    QPointer<TakeExamPage> self = this;
    // Only saves that have failed are named here; those still under way are covered by the flush
    // after "Leave".
    const QList<int> notSaved = saver_ ? _positions(saver_->failedIds()) : QList<int>();
    const QString body =
        notSaved.isEmpty()
            ? u"Your answers are saved, and the timer keeps running. You can carry on before the time runs out."_s
            : _answersTo(notSaved) + _isOrAre(notSaved) +
                  u" not saved yet. They are sent before you leave, and the timer keeps running."_s;
    const ConfirmText text{.title = u"Leave the test?"_s, .body = body, .action = u"Leave"_s};
    confirming_ = true;
    const bool sure = co_await confirm(this, text);
    if (!self)
        co_return false;
    confirming_ = false;
    // The attempt may have ended while the question was open, which also takes the dialog away.
    // The page is going already, so the answer given no longer matters.
    if (closing_)
        co_return true;
    if (!sure)
        co_return false;
    const bool sent = co_await _sendBeforeLeaving();
    co_return sent;
}

// After "Leave": the page closes only once every answer has reached the service.
QCoro::Task<bool> TakeExamPage::_sendBeforeLeaving() {
    QPointer<TakeExamPage> self = this;
    QPointer<AnswerSaver> saver = saver_;
    leaving_ = true;
    _sync();
    if (saver)
        co_await saver->flush();
    if (!self)
        co_return false;
    leaving_ = false;
    _sync();
    // If the attempt ended during the flush, unsent answers can no longer be delivered and are no
    // reason to keep the learner here.
    if (closing_ || over_ || !saver_)
        co_return true;
    const QList<int> missing = _positions(saver_->unsent());
    if (missing.isEmpty())
        co_return true;
    // Clearing leaving_ above has already removed the "Saving your answers…" line, so the learner
    // is back in a working test with the clock still running.
    toast(this, _answersTo(missing) +
                    u" could not be sent, so you are still in the test. They are sent again "
                    u"by themselves; check your connection."_s);
    co_return false;
}
