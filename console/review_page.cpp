/*
 * Shows one application with its details, documents and history, and sends the reviewer's decision
 * on it. The loader fetches the application and _build makes the whole body from it, afresh on
 * each build. A decision button leads through _decide, which asks for a reason or note, to _post,
 * which sends it and either returns a refusal to the dialog or has the page shown anew. decided_
 * holds the answer to the last saved decision and takes precedence over fetched data, while busy_
 * and decisionButtons_ belong to the current build.
 */
#include "console/review_page.h"

#include "api/api_exception.h"
#include "console/admin_common.h"
#include "dash/dash_body.h"
#include "dash/dash_text.h"
#include "dash/labels.h"
#include "dash/panel.h"
#include "platform/platform.h"
#include "session/session.h"
#include "ui/dialogs.h"
#include "ui/downloads.h"
#include "ui/format.h"
#include "ui/loader.h"
#include "ui/page_stack.h"
#include "ui/text_role.h"
#include "ui/theme.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Needs a widget that sits inside a PageStack; without one it returns false at once and no page is
// made. Otherwise it waits for the pushed page and passes on the stack's result, which the list
// uses to decide whether to reload.
QCoro::Task<bool> openReviewPage(QWidget* from, Session* session, QString kind, qint64 id) {
    PageStack* stack = PageStack::of(from);
    if (!stack)
        co_return false;
    const QString title =
        reviewKind(kind) == u"institutions"_s ? u"School or organisation"_s : u"Independent educator"_s;
    const AppLink link = AppLink::toApplication(kind, id);
    const bool back = co_await stack->push(new ReviewPage(session, kind, id), title, link);
    co_return back;
}

namespace {

struct Decision {
    QString word;
    QString label;
    QString icon;
    Brand::Accent accent;
    // Chooses the wording of the reason dialog and the height of its text field in _decide.
    bool reasonRequired;
    QString busyLabel; // while the decision is posted
};

// Returns a copy of the matching entry, or nullopt for a word not in the table. Callers must
// check: _decision leaves out the button, _decide does nothing and _setBusy leaves the text alone.
std::optional<Decision> _decisionFor(const QString& word) {
    static const QList<Decision> table{
        {u"approve"_s, u"Approve"_s, u"check_circle"_s, Brand::Accent::green, false, u"Approving..."_s},
        {u"request_info"_s, u"Ask for more information"_s, u"help"_s, Brand::Accent::amber, true,
         u"Sending..."_s},
        {u"reject"_s, u"Reject"_s, u"cancel"_s, Brand::Accent::red, true, u"Rejecting..."_s},
        {u"suspend"_s, u"Suspend"_s, u"block"_s, Brand::Accent::red, true, u"Suspending..."_s},
        {u"reactivate"_s, u"Reactivate"_s, u"restart_alt"_s, Brand::Accent::blue, false,
         u"Reactivating..."_s},
    };
    for (const Decision& d : table)
        if (d.word == word)
            return d;
    return std::nullopt;
}

QLabel* _reviewText(const QString& text, const ExactFont& font, const QColor& colour) {
    auto* label = textLabel(text, font, colour, true);
    // By default a QLabel guesses whether its text is rich text. Applicants' and reviewers' words
    // must appear as typed, so "<b>" stays three visible characters.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

ReviewPage::ReviewPage(Session* session, QString kind, qint64 id, QWidget* parent)
    : QWidget(parent)
    , session_(session)
    , kind_(reviewKind(kind))
    , id_(id) {
    setObjectName(u"review-page"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The fetch captures the api pointer, kind and id by value and so does not need the page
    // itself. The builder prefers decided_ to what was fetched, so a saved decision stays on
    // screen.
    loader_ = new Loader(
        [api = &session_->api(), kind = kind_, id] { return fetchApplication(api, kind, id); },
        [this](const AdminApplication& fetched) { return _build(decided_.value_or(fetched)); }, this);
    layout->addWidget(loader_);
}

QWidget* ReviewPage::_build(const AdminApplication& a) {
    // Kept as a copy because the argument can be a temporary made by value_or, and _decide needs
    // the name long after this call.
    current_ = a;
    // After a saved decision this is what ends the busy state: _post calls _setBusy(false) only on
    // a refusal. Without it _decide would ignore the new buttons.
    busy_ = false;
    // Must come before _decision below, which appends the new buttons; otherwise those of the
    // previous build would stay in the list.
    decisionButtons_.clear();
    const bool schools = kind_ == u"institutions"_s;
    const QString subtitle = (schools ? typeLabel(a.type) : a.email) + u" · applied "_s + when(a.createdAt);
    auto* header = new DashHeader(a.name, subtitle, {statusPill(a.status)});
    header->setObjectName(u"review-header"_s);
    header->setTextSelectable();

    auto* right = new QWidget;
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(16);
    rightColumn->addWidget(_decision(a));
    rightColumn->addWidget(_documents(a));

    QWidget* historyBody = a.history.isEmpty()
                               ? static_cast<QWidget*>(new EmptyNote(u"No history yet."_s, u"inbox"_s))
                               : activityList(a.history);
    auto* historyPanel = new Panel(u"History"_s, {}, historyBody, nullptr, false);
    historyPanel->setObjectName(u"review-history"_s);

    auto* body = new DashBody({header, new Cols({_details(a), right}, {3, 2}), historyPanel});
    body->setObjectName(u"review-body"_s);
    return body;
}

// Collects label and value pairs for the kind and lays them out in a two-column grid. A fact with
// no value gets no row, so the lists can name every field without checking it first.
QWidget* ReviewPage::_details(const AdminApplication& a) {
    QList<QPair<QString, QString>> facts;
    if (kind_ == u"institutions"_s) {
        QStringList address{a.address, a.lga, a.state};
        // Drops missing parts so that the joined address has no stray commas.
        address.removeAll(QString());
        // The representative is shown with the position in brackets, as in "Name (Principal)". If
        // one of the two is missing the other stands alone, and if both are, the value is empty
        // and the row is skipped.
        facts = {{u"Type"_s, typeLabel(a.type)},
                 {u"Category"_s, spacedWords(a.category)},
                 {u"Address"_s, address.join(u", "_s)},
                 {u"Official email"_s, a.contactEmail.value_or(QString())},
                 {u"Official phone"_s, a.contactPhone.value_or(QString())},
                 {u"Registration number"_s, a.registrationNumber.value_or(QString())},
                 {u"Representative"_s, a.representative.isEmpty() ? a.position
                                       : a.position.isEmpty()
                                           ? a.representative
                                           : a.representative + u" ("_s + a.position + u")"_s},
                 {u"Account"_s, joinPresent({a.createdBy, a.createdByEmail}, u" · "_s)}};
    } else {
        facts = {{u"Headline"_s, a.headline},
                 {u"Subjects or skills"_s, a.expertise},
                 {u"About"_s, a.bio},
                 {u"Phone"_s, a.phone.value_or(QString())},
                 {u"Joined ORLAVI"_s, when(a.joinedAt)}};
    }
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(12);
    layout->setColumnMinimumWidth(0, 190);
    layout->setColumnStretch(1, 1);
    // Counts the rows really placed, not the facts, so skipped facts leave no gaps in the grid.
    int row = 0;
    for (const auto& [label, value] : facts) {
        if (value.isEmpty())
            continue;
        auto* name = _reviewText(label, Brand::body(13.5), Brand::muted);
        name->setFixedWidth(190);
        auto* text = _reviewText(value, Brand::body(14), Brand::text);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        text->setObjectName(u"fact"_s);
        layout->addWidget(name, row, 0, Qt::AlignTop);
        layout->addWidget(text, row, 1, Qt::AlignTop);
        ++row;
    }
    auto* panel = new Panel(u"Details"_s, {}, grid, nullptr, true);
    panel->setObjectName(u"review-details"_s);
    return panel;
}

QWidget* ReviewPage::_decision(const AdminApplication& a) {
    const std::optional<ApplicationDecision>& decision = a.decision;
    // "by" is added only when the decider is known, so it does not stand there without a name.
    const QString subtitle =
        decision
            ? joinPresent({u"Last decided"_s, decision->by.isEmpty() ? QString() : u"by "_s + decision->by,
                           relative(decision->at)},
                          u" "_s) +
                  u"."_s
            : u"No decision yet."_s;
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(10);
    if (decision && !decision->reason.isEmpty()) {
        auto* reason = _reviewText(u"“"_s + decision->reason + u"”"_s, Brand::body(14), Brand::text);
        reason->setObjectName(u"decision-reason"_s);
        reason->setContentsMargins(12, 10, 12, 10);
        reason->setStyleSheet(
            u"QLabel#decision-reason { background: %1; border-radius: 8px; color: %2; }"_s.arg(
                Brand::css(Brand::background), Brand::css(Brand::text)));
        column->addWidget(reason);
    }
    int shown = 0;
    // The application itself says which decisions are open and in what order; the table only
    // supplies their looks.
    for (const QString& word : a.choices) {
        const auto known = _decisionFor(word);
        if (!known) // a decision this version does not know stays with the website
            continue;
        QPushButton* button = colouredButton(known->label, known->icon, known->accent, word == u"approve"_s);
        button->setObjectName(u"decide-"_s + word);
        // _setBusy reads this property to find the button's entry in the table again.
        button->setProperty("decision", word);
        connect(button, &QPushButton::clicked, this, [this, word] { _decide(word); });
        decisionButtons_.append(button);
        column->addWidget(button);
        ++shown;
    }
    // Tests the buttons made, not a.choices: if the choices hold only unknown words, the note
    // still appears instead of an empty panel.
    if (shown == 0) {
        auto* none = _reviewText(u"No decisions apply in this state."_s, Brand::body(14), Brand::muted);
        none->setObjectName(u"no-decisions"_s);
        column->addWidget(none);
    }
    auto* panel = new Panel(u"Decision"_s, subtitle, body, nullptr, true);
    panel->setObjectName(u"review-decision"_s);
    return panel;
}

QWidget* ReviewPage::_documents(const AdminApplication& a) {
    QWidget* body = nullptr;
    if (a.documents.isEmpty()) {
        body = new EmptyNote(u"No documents uploaded."_s, u"inbox"_s);
    } else {
        QList<QWidget*> rows;
        for (const ApplicationDocument& document : a.documents) {
            Row row;
            row.icon = u"description"_s;
            row.title = document.file.name;
            row.subtitles = {spacedWords(document.type) + u" · "_s + fileSize(document.size) + u" · "_s +
                             when(document.uploadedAt, false)};
            row.trailingIcon = u"open_in_new"_s;
            auto* widget = new RowWidget(row);
            widget->setObjectName(u"document-row"_s);
            widget->setClickable(true);
            // Captures a copy of the file, since the application passed in may not outlive the
            // build.
            connect(widget, &RowWidget::clicked, this, [this, file = document.file] { _openDocument(file); });
            rows << widget;
        }
        body = rowColumn(rows);
    }
    auto* panel = new Panel(u"Documents"_s, {}, body, nullptr, false);
    panel->setObjectName(u"review-documents"_s);
    return panel;
}

// Opens the dialog for one decision and waits until it ends. It does nothing while another
// decision is being posted. The word is taken by value because the coroutine goes on after the
// click handler has returned.
QCoro::Task<> ReviewPage::_decide(QString word) {
    const auto known = _decisionFor(word);
    if (!known || busy_)
        co_return;
    // Copied now, because a rebuild during the wait would replace current_.
    const QString name = current_.name;
    ReasonAsk ask{
        .title = known->label + u": "_s + name,
        .body = known->reasonRequired
                    ? u"Write the reason. The applicant will see it in their email and on ORLAVI."_s
                    : u"The applicant will be told by email and on ORLAVI."_s,
        .label = known->reasonRequired ? u"Reason (at least 10 characters)"_s : u"Note (optional)"_s,
        .minLines = known->reasonRequired ? 3 : 2,
        .maxLines = known->reasonRequired ? 6 : 4,
        .action = known->label,
        .accent = known->accent,
        .width = 460,
        // The dialog stays while the service decides: a refused reason is
        // mended in place, not typed again.
        .submit =
            [self = QPointer<ReviewPage>(this), word, name, busy = known->busyLabel](QString reason) {
                // The page can be destroyed while the dialog is open, so the call goes through the
                // QPointer and falls back to nothingToSubmit().
                return self ? self->_post(word, reason, name, busy) : nothingToSubmit();
            },
        .busyAction = known->busyLabel};
    co_await askReason(this, std::move(ask));
}

// Sends the decision and returns the text of a refusal for the dialog. An empty text means there
// is no refusal to show, which includes the page having gone in the meantime. The arguments are
// copies, as they are needed after the wait.
QCoro::Task<QString> ReviewPage::_post(QString word, QString reason, QString name, QString busyText) {
    QPointer<ReviewPage> self = this;
    _setBusy(true, word, busyText);
    QString refusal;
    try {
        AdminApplication answer = co_await decideApplication(&session_->api(), kind_, id_, word, reason);
        // From here on members are touched, so a page destroyed during the request must stop
        // first.
        if (!self)
            co_return QString();
        toast(this, u"Decision saved. "_s + answer.name + u" has been told."_s);
        // Moves the answer away, so the toast above has to read its name before this.
        decided_ = std::move(answer);
        // Set only after decided_, because the builder reads it: the page is then built from the
        // service's answer rather than from the application fetched earlier.
        loader_->setBuild(
            [this](const AdminApplication& fetched) { return _build(decided_.value_or(fetched)); });
    } catch (const ApiException& failure) {
        // A message about the reason field fits the dialog best; the general message is used only
        // when there is none.
        refusal = failure.field(u"reason"_s);
        if (refusal.isEmpty())
            refusal = failure.message();
    } catch (const std::exception&) {
        // The decision was saved but its answer cannot be read (a list that is
        // not one): show the application as the service has it now.
        if (!self)
            co_return QString();
        toast(this, u"Decision saved. "_s + name + u" has been told."_s);
        // Must come before the reload. An answer left from an earlier decision would otherwise win
        // over the newly fetched application in the builder.
        decided_.reset();
        loader_->reload();
    }
    // The handler for refusals uses only locals, so the page is checked here before its buttons
    // are enabled again for another try.
    if (self && !refusal.isEmpty())
        _setBusy(false);
    co_return refusal;
}

// Switches the decision buttons together. While "approve" is posted, its button reads
// "Approving..." and the others are disabled but keep their labels. Called with false, it puts the
// table's labels back.
void ReviewPage::_setBusy(bool busy, const QString& word, const QString& text) {
    busy_ = busy;
    for (const QPointer<QPushButton>& button : std::as_const(decisionButtons_)) {
        // The list does not own the buttons; one deleted along with its body reads as null here.
        if (!button)
            continue;
        const auto known = _decisionFor(button->property("decision").toString());
        button->setEnabled(!busy);
        if (known)
            button->setText(busy && known->word == word && !text.isEmpty() ? text : known->label);
    }
}

QString ReviewPage::documentFolder() {
    // The leading :: picks the free function. Without it the method would call itself without end.
    return ::documentFolder();
}

// Takes the file by value so that it lives in the coroutine while the document is being opened.
QCoro::Task<> ReviewPage::_openDocument(ServiceFile document) {
    co_await openDocument(this, &session_->api(), std::move(document));
}
