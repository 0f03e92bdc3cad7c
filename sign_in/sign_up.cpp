/*
 * Takes a visitor from the choice of an account kind to a registered account, inside one page.
 * form_ holds the loaded options, the chosen kind, the entered values and the errors; widgets
 * write into it through their signals, and sync() writes it back to them and decides which part of
 * the page shows. The options must load before form_ exists, and choosing a kind then builds the
 * form anew around text editors that are kept from one form to the next. Submitting waits for the
 * service, shows a closing dialog, emits closed and only then passes the answer to the session. A
 * request that the person walks away from is recognised by its attempt number and its answer
 * ignored.
 */
#include "sign_in/sign_up.h"

#include "sign_in/log.h"
#include "ui/enter_key.h"

#include "platform/platform.h"
#include "session/session.h"
#include "ui/announce.h"
#include "ui/dialogs.h"
#include "ui/drop_down.h"
#include "ui/error_panel.h"
#include "ui/format.h"
#include "ui/spinner.h"
#include "ui/text_role.h"
#include "ui/theme.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Maximum content widths for loading, choosing and filling in; sync() picks one from the state of
// the page.
constexpr int kLoadWidth = 420;
constexpr int kChooserWidth = 480;
constexpr int kFormWidth = 520;

const QString kSomethingWrong = u"Something went wrong. Try again."_s;

// Kinds arrive as strings in the loaded options, so one that is not named here still gets an icon:
// it falls through to the last line, as "organisation" does.
QString _iconFor(const QString& kind) {
    if (kind == u"learner"_s)
        return u"school"_s;
    if (kind == u"guardian"_s)
        return u"family_restroom"_s;
    if (kind == u"professional"_s)
        return u"workspace_premium"_s;
    if (kind == u"school"_s)
        return u"apartment"_s;
    return u"checklist"_s;
}

// Used only for kinds that need a document; those not named here get the organisation's wording.
QString _documentHint(const QString& kind) {
    if (kind == u"professional"_s)
        return u"A teaching certificate, government ID or CV."_s;
    if (kind == u"school"_s)
        return u"Your school registration (for example CAC or ministry approval)."_s;
    return u"A letter authorising you to register the organisation."_s;
}

QLabel* _mutedLine(const QString& text, QWidget* parent) {
    return textLabel(text, Brand::body(13.5), Brand::muted, true, parent);
}

// The text beside a tick box: clicking it ticks the box, except on its links.
class ToggleLabel : public QLabel {
public:
    ToggleLabel(const QString& text, QCheckBox* box, QWidget* parent)
        : QLabel(text, parent)
        , box_(box) {
        setWordWrap(true);
        setCursor(Qt::PointingHandCursor);
        // The signal carries an empty string when the mouse leaves a link, so hoveredLink_ is
        // non-empty only while the mouse is over one.
        connect(this, &QLabel::linkHovered, this, [this](const QString& link) { hoveredLink_ = link; });
    }

protected:
    // The base class goes first so that it can activate a link. A click on "terms" therefore opens
    // the page and leaves the tick as it was, and so does a press that is dragged off the label
    // before release.
    void mouseReleaseEvent(QMouseEvent* event) override {
        QLabel::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && hoveredLink_.isEmpty() &&
            rect().contains(event->position().toPoint()))
            box_->toggle();
    }

private:
    // Not owned: the box and this label are children of the same TickBox.
    QCheckBox* box_;
    QString hoveredLink_;
};

} // namespace

// One card of the chooser: the kind's icon, title, summary and an arrow.
class SignUpPage::KindCard : public QAbstractButton {
public:
    KindCard(const SignUpKind& kind, QWidget* parent)
        : QAbstractButton(parent) {
        setObjectName(u"kind-"_s + kind.kind);
        setAccessibleName(kind.title);
        setAccessibleDescription(kind.summary);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // Makes Qt repaint the card when the mouse enters or leaves, which the border in
        // paintEvent() needs because it depends on underMouse().
        setAttribute(Qt::WA_Hover);

        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 14, 14, 14);
        row->setSpacing(14);

        auto* square = new QWidget(this);
        square->setFixedSize(44, 44);
        square->setAttribute(Qt::WA_StyledBackground);
        // The icon square and the texts let the mouse through, so the whole card reacts as one
        // button.
        square->setAttribute(Qt::WA_TransparentForMouseEvents);
        square->setObjectName(u"kind-icon"_s);
        square->setStyleSheet(
            u"#kind-icon { background: %1; border-radius: 12px; }"_s.arg(Brand::css(Tone::info.bg)));
        auto* squareLayout = new QVBoxLayout(square);
        squareLayout->setContentsMargins(0, 0, 0, 0);
        QLabel* glyph = Brand::iconLabel(_iconFor(kind.kind), Brand::blue, 24, square);
        setLabelColour(glyph, Brand::blue);
        squareLayout->addWidget(glyph, 0, Qt::AlignCenter);
        row->addWidget(square, 0, Qt::AlignVCenter);

        auto* words = new QVBoxLayout;
        words->setSpacing(2);
        auto* title = new QLabel(kind.title, this);
        // The title and summary come from the loaded options, so they are shown literally and
        // markup in them has no effect.
        title->setTextFormat(Qt::PlainText);
        title->setFont(Brand::body(15, QFont::DemiBold));
        setLabelColour(title, Brand::ink);
        title->setWordWrap(true);
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        words->addWidget(title);
        if (!kind.summary.isEmpty()) {
            auto* summary = new QLabel(kind.summary, this);
            summary->setTextFormat(Qt::PlainText);
            summary->setFont(Brand::body(13));
            setLabelColour(summary, Brand::muted);
            summary->setWordWrap(true);
            summary->setAttribute(Qt::WA_TransparentForMouseEvents);
            words->addWidget(summary);
        }
        row->addLayout(words, 1);
        QLabel* arrow = Brand::iconLabel(u"chevron_right"_s, Brand::muted, 22, this);
        setLabelColour(arrow, Brand::muted);
        row->addWidget(arrow, 0, Qt::AlignVCenter);
    }

protected:
    // Draws only the card's background and border; the child widgets supply the content. Keyboard
    // focus gives the same blue border as the mouse, so the card can be followed with Tab.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool lit = underMouse() || hasFocus();
        p.setPen(QPen(lit ? Brand::blue : Brand::cardBorder, lit ? 1.5 : 1));
        p.setBrush(isDown() ? Tone::info.bg : Brand::surface);
        // The inset is half of the thicker pen, which keeps the whole stroke inside the widget. On
        // a card 100 px wide the path runs from 0.75 to 99.25, and a 1.5 px stroke then covers
        // exactly 0 to 100.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
    }
};

// A tick box with its text at its right and its error under the text.
class SignUpPage::TickBox : public QWidget {
public:
    TickBox(const QString& key, const QString& text, QWidget* parent)
        : QWidget(parent) {
        auto* grid = new QGridLayout(this);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(10);
        grid->setVerticalSpacing(4);
        box = new QCheckBox(this);
        box->setObjectName(u"su-"_s + key);
        box->setAccessibleName(QTextDocumentFragment::fromHtml(text).toPlainText());
        grid->addWidget(box, 0, 0, Qt::AlignTop);
        label = new ToggleLabel(text, box, this);
        label->setFont(Brand::body(13.5));
        setLabelColour(label, Brand::text);
        grid->addWidget(label, 0, 1);
        error = fieldErrorLine(this);
        grid->addWidget(error, 1, 1);
        grid->setColumnStretch(1, 1);
    }

    // Public so that _check() can connect the box, set up the label and register the error line;
    // the three are owned by this widget.
    QCheckBox* box;
    QLabel* label;
    QLabel* error;
};

// ---------------------------------------------------------------- the page

SignUpPage::SignUpPage(Session* session, QWidget* parent)
    : QWidget(parent)
    , session_(session) {
    setObjectName(u"sign-up-page"_s);

    auto* content = new QWidget;
    content->setObjectName(u"sign-up-content"_s);
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);

    // The spinner with 32 px around it; the holder hides with it.
    spinnerHolder_ = new QWidget(content);
    auto* spinnerRow = new QHBoxLayout(spinnerHolder_);
    spinnerRow->setContentsMargins(32, 32, 32, 32);
    spinner_ = new Spinner(36, 4, spinnerHolder_);
    spinnerRow->addWidget(spinner_, 0, Qt::AlignCenter);
    column_->addWidget(spinnerHolder_);

    paused_ =
        AuthStyle::title(u"Sign-ups are paused"_s,
                         u"New accounts cannot be created at the moment. Please try again later."_s, content);
    paused_->setObjectName(u"sign-up-paused"_s);
    column_->addWidget(paused_);

    backButton_ = AuthStyle::linkButton(u"Back to sign in"_s, this);
    backButton_->setObjectName(u"auth-back"_s);
    backButton_->setIcon(Brand::icon(u"chevron_left"_s, Brand::blue, 20));

    // The back button is the frame's top widget, outside the scrolling content, so it stays in
    // view however long the form is.
    frame_ = new AuthFrame(content, kLoadWidth, backButton_, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);

    connect(backButton_, &QPushButton::clicked, this, [this] { _back(); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape counts only while the focus is in this page, so it does not act on other widgets of
    // the same window.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { _back(); });

    // The widgets that sync() uses without a check exist by now. _load() runs up to its first wait
    // before the constructor returns, so it has to come last.
    sync();
    _load();
}

SignUpPage::~SignUpPage() = default;

// Fetches the options that the rest of the page is built from. The constructor starts it, and the
// error panel calls it again as its retry.
QCoro::Task<> SignUpPage::_load() {
    if (loading_)
        co_return;
    loading_ = true;
    // With the old error gone and no form_ yet, the next sync() hides the error panel and brings
    // the spinner back.
    loadError_.reset();
    sync();

    QPointer<SignUpPage> self = this;
    Session* session = session_;
    std::optional<SignUpOptions> loaded;
    QString failure;
    try {
        loaded = co_await fetchSignUpOptions(&session->api());
    } catch (const ApiException& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        qCDebug(lcSignIn) << "failed:" << e.what();
        failure = kSomethingWrong;
    }
    if (!self)
        co_return;
    loading_ = false;
    if (loaded) {
        // This is the only place where form_ is created, and the other methods take its presence
        // to mean that the options are loaded. When sign-ups are closed it exists too, because
        // sync() reads that from it to show the paused notice, but no chooser is built.
        form_.emplace(std::move(*loaded));
        if (form_->options().open)
            _buildChooser();
    } else {
        loadError_ = failure;
    }
    sync();
    // The spinner gave way to the form: said for whoever cannot see it go (a
    // failure's panel says its own words as it appears).
    if (form_ && isVisible())
        Announce::say(this, u"Loaded"_s);
}

void SignUpPage::_buildChooser() {
    chooser_ = new QWidget(frame_->content());
    chooser_->setObjectName(u"sign-up-chooser"_s);
    auto* column = new QVBoxLayout(chooser_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(AuthStyle::title(u"Create an account"_s, u"Who is this account for?"_s, chooser_));
    column->addSpacing(12);
    for (const SignUpKind& kind : form_->options().kinds) {
        auto* card = new KindCard(kind, chooser_);
        // Copied because `kind` is only a reference for this turn of the loop, while the click
        // handler lives as long as the card.
        const QString code = kind.kind;
        connect(card, &QAbstractButton::clicked, this, [this, code] { chooseKind(code); });
        column->addWidget(card);
    }
    column->addSpacing(8);
    column->addWidget(
        _mutedLine(u"Children do not sign up themselves: a parent creates their profile."_s, chooser_));
    column_->addWidget(chooser_);
}

// Opens the form for `kind`. The order matters: _buildForm() reads the kind from form_, and sync()
// then fills in what the new widgets lack, such as the drop-down options and the button texts.
void SignUpPage::chooseKind(const QString& kind) {
    if (busy_ || !form_ || !form_->options().open)
        return;
    form_->setKind(kind);
    _buildForm();
    sync();
    // The chooser and the form share one scroll area, so without this the form would open at the
    // position where the chooser was left.
    frame_->scrollArea()->verticalScrollBar()->setValue(0);
    // The first field of the form takes the keyboard.
    for (QWidget* w : std::as_const(tabOrder_))
        if (w->isVisibleTo(formWidget_)) {
            // isVisibleTo() looks only at the levels up to the form, so this works even when the
            // page is not on screen yet, and it passes over a row that sync() has just hidden.
            w->setFocus();
            break;
        }
}

// Goes back one step: from the form to the chooser, and from any other state out of the page
// through closed. The button and the Escape key both end here.
void SignUpPage::_back() {
    if (busy_) {
        // Leaving abandons the request under way: its answer is dropped.
        busy_ = false;
        // _submit() compares this with the number it took at its start. If it took 3, it finds 4
        // after its wait and returns without touching the page, even if another kind has been
        // opened meanwhile.
        ++attempt_;
    }
    if (!kind()) {
        emit closed();
        return;
    }
    // Only the kind is dropped. The old form widget stays, hidden by sync(), until the next
    // chooseKind() replaces it.
    form_->setKind(std::nullopt);
    sync();
    frame_->scrollArea()->verticalScrollBar()->setValue(0);
    if (chooser_)
        chooser_->setFocus();
}

// ---------------------------------------------------------------- the form

void SignUpPage::_buildForm() {
    // The editors outlive every form: they keep what was typed for the whole visit.
    for (AuthField* box : std::as_const(textBoxes_))
        if (QWidget* editor = box->takeEditor()) {
            // Moved out from under formWidget_, because deleting that further down destroys the
            // children it still has.
            editor->setParent(this);
            editor->hide();
        }
    // These lists and pointers lead into the old form, so they are emptied before it is deleted.
    // sync() and _showProgress() rely on null here to tell that a part is not there.
    textBoxes_.clear();
    tabOrder_.clear();
    drops_.clear();
    tickBoxes_.clear();
    tickErrors_.clear();
    formError_ = nullptr;
    docButton_ = nullptr;
    docName_ = nullptr;
    docError_ = nullptr;
    submit_ = nullptr;
    progress_ = nullptr;
    progressText_ = nullptr;
    // On the first build there is no form yet and this does nothing.
    delete formWidget_;

    // Needs a chosen kind: it is read without a check, and chooseKind() has set it just before.
    const QString kind = *form_->kind();
    const bool needsDoc = needsDocument(kind);
    formWidget_ = new QWidget(frame_->content());
    formWidget_->setObjectName(u"sign-up-form"_s);
    auto* form = new QVBoxLayout(formWidget_);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(16);

    form->addWidget(
        AuthStyle::title(form_->options().titleOf(kind) + u" account"_s,
                         needsDoc ? u"We check every application before it goes live. This usually takes a "
                                    u"working day or two."_s
                                  : u"It takes a minute."_s,
                         formWidget_));
    formError_ = new FormErrors(FormErrors::Look::banner, formWidget_);
    formError_->setObjectName(u"form-error"_s);
    form->addWidget(formError_);

    _kindFields(form);

    const bool organisation = kind == u"school"_s || kind == u"organisation"_s;
    _heading(form, organisation ? u"Your own details"_s : u"Your details"_s);
    _text(form, u"name"_s, u"Full name"_s);
    _text(form, u"email"_s, u"Email address"_s, {},
          Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    _text(form, u"phone"_s, u"Phone number (optional)"_s, {}, Qt::ImhDialableCharactersOnly);
    _text(form, u"password"_s, u"Password"_s,
          u"At least 10 characters, with letters and at least one number."_s, Qt::ImhNone, 1, true);
    _text(form, u"password_confirmation"_s, u"Type the password again"_s, {}, Qt::ImhNone, 1, true);

    if (needsDoc)
        _documentRow(form);

    form->addSpacing(4);
    if (kind == u"guardian"_s)
        _check(form, u"child_consent"_s,
               u"I have parental responsibility for this child and consent to creating their profile."_s);
    _check(form, u"adult"_s, u"I am 18 or older."_s);
    // The first place takes the name that the link handler in _check() receives, the second the
    // colour and the third the words on screen.
    const QString link =
        u"<a href=\"%1\" style=\"color: %2; text-decoration: none; font-weight: 600;\">%3</a>"_s;
    _check(form, u"terms"_s,
           u"I agree to the "_s + link.arg(u"terms"_s, Brand::css(Brand::blue), u"terms"_s) + u" and the "_s +
               link.arg(u"privacy"_s, Brand::css(Brand::blue), u"privacy notice"_s) + u"."_s);

    form->addSpacing(8);
    // Created without a text; sync() supplies it, since it depends on the kind and on whether a
    // request is running.
    submit_ = AuthStyle::primaryButton(QString(), formWidget_);
    submit_->setObjectName(u"create-account"_s);
    connect(submit_, &QPushButton::clicked, this, [this] { _submit(); });
    submitOnEnter(formWidget_, submit_);
    form->addWidget(submit_);
    // Has to join the list before the loop below, which links the widgets as they stand in it.
    tabOrder_ << submit_;
    // Tab follows the screen, not the order in which the (kept) editors were made.
    QWidget* previous = backButton_;
    for (QWidget* w : std::as_const(tabOrder_)) {
        // Each call places one widget directly after the one before it, so the chain must be
        // linked from first to last: with fields A and B it becomes back button, A, B, submit
        // button.
        QWidget::setTabOrder(previous, w);
        previous = w;
    }

    progress_ = new QProgressBar(formWidget_);
    progress_->setObjectName(u"upload-progress"_s);
    // Counts in thousandths, the scale that _showProgress() calculates in.
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(6);
    progress_->setStyleSheet(u"QProgressBar { background: %1; border: none; border-radius: 3px; }"
                             u"QProgressBar::chunk { background: %2; border-radius: 3px; }"_s.arg(
                                 Brand::css(Brand::divider), Brand::css(Brand::blue)));
    // Stays hidden until the first report reaches _showProgress(), so a registration without such
    // reports shows no bar.
    progress_->hide();
    form->addWidget(progress_);
    progressText_ = AuthStyle::helpLine(QString(), formWidget_);
    progressText_->setObjectName(u"upload-progress-text"_s);
    progressText_->hide();
    form->addWidget(progressText_);

    column_->addWidget(formWidget_);
}

// Adds the fields that belong to one kind. The order of the calls is the order on screen and for
// Tab, because _text() and _drop() append to both. A kind not named here adds nothing and leaves a
// form with just the common fields.
void SignUpPage::_kindFields(QVBoxLayout* form) {
    const QString kind = *form_->kind();
    if (kind == u"learner"_s) {
        _heading(form, u"Learning"_s);
        _drop(form, u"education_level"_s, u"What are you learning at the moment?"_s);
    } else if (kind == u"guardian"_s) {
        _heading(form, u"Your child"_s);
        _text(form, u"child_name"_s, u"Child's full name"_s);
        _drop(form, u"child_level"_s, u"Stage"_s);
        _drop(form, u"child_class"_s, u"Class (optional)"_s);
        _drop(form, u"relationship"_s, u"Your relationship to the child"_s);
    } else if (kind == u"professional"_s) {
        _heading(form, u"Your teaching"_s);
        _text(form, u"headline"_s, u"Headline"_s,
              u"For example: Mathematics teacher, 8 years in secondary schools"_s);
        _text(form, u"expertise"_s, u"Subjects or skills you teach"_s);
        _text(form, u"bio"_s, u"About you (optional)"_s, {}, Qt::ImhNone, 4);
    } else if (kind == u"school"_s || kind == u"organisation"_s) {
        // A school and an organisation share most keys, so they share editors too: a name typed
        // into "School name" is still there under "Organisation name" after a change of kind.
        const bool school = kind == u"school"_s;
        _heading(form, school ? u"The school"_s : u"The organisation"_s);
        _text(form, u"org_name"_s, school ? u"School name"_s : u"Organisation name"_s);
        _drop(form, u"category"_s, school ? u"Type of school"_s : u"Type of organisation"_s);
        _drop(form, u"state"_s, u"State"_s);
        if (school)
            _text(form, u"lga"_s, u"Local government area"_s);
        _text(form, u"address"_s, u"Address"_s);
        if (school)
            _text(form, u"registration_number"_s, u"Registration number (optional)"_s);
        _text(form, u"org_email"_s, u"Official email address"_s, {},
              Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
        _text(form, u"org_phone"_s, u"Official phone number"_s, {}, Qt::ImhDialableCharactersOnly);
        _text(form, u"position"_s, u"Your position"_s,
              u"For example: Proprietor, Principal, Head of exams"_s);
    }
}

void SignUpPage::_heading(QVBoxLayout* form, const QString& text) {
    form->addSpacing(8);
    form->addWidget(AuthStyle::heading(text, formWidget_));
}

// Gives the kept editor for `key`, or makes it on first use. The hints, the line count and
// `secret` count only at that first time, so a key has to stand for the same sort of field in each
// form that uses it.
QWidget* SignUpPage::_editor(const QString& key, Qt::InputMethodHints hints, int lines, bool secret) {
    // Comes before the early return, so form_ is told of the key on each build and not only when
    // the editor is new.
    form_->addText(key);
    if (QWidget* editor = editors_.value(key))
        return editor;
    QWidget* editor;
    if (lines > 1) {
        auto* box = new QPlainTextEdit(this);
        // Tab leaves the box instead of typing a tab character, which keeps the form usable from
        // the keyboard.
        box->setTabChangesFocus(true);
        // Room for the asked number of lines plus a fixed allowance: with a line spacing of 20 px,
        // four lines give 20 * 4 + 22 = 102 px.
        box->setFixedHeight(box->fontMetrics().lineSpacing() * lines + 22);
        connect(box, &QPlainTextEdit::textChanged, this,
                [this, key, box] { form_->setText(key, box->toPlainText()); });
        editor = box;
    } else {
        auto* line = new QLineEdit(this);
        connect(line, &QLineEdit::textChanged, this,
                [this, key](const QString& text) { form_->setText(key, text); });
        line->setMinimumHeight(44);
        if (secret) {
            line->setEchoMode(QLineEdit::Password);
            // The mark by which sync() finds the password fields among the kept editors when the
            // eye is used.
            line->setProperty("secret", true);
            hints |=
                Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText;
        }
        line->setInputMethodHints(hints);
        // One eye, on the first password field, shows or hides both.
        if (key == u"password"_s) {
            QAction* eye = AuthStyle::addEye(line);
            eyes_.append(eye);
            connect(eye, &QAction::triggered, this, [this] {
                showPassword_ = !showPassword_;
                sync();
            });
        }
        editor = line;
    }
    editor->setObjectName(u"su-"_s + key);
    // From now on the editor is reused; _buildForm() moves it out of the old form before each
    // rebuild.
    editors_.insert(key, editor);
    return editor;
}

AuthField* SignUpPage::_text(QVBoxLayout* form, const QString& key, const QString& label, const QString& help,
                             Qt::InputMethodHints hints, int lines, bool secret) {
    QWidget* editor = _editor(key, hints, lines, secret);
    // Set on each build, because a kept editor can get another label: "org_name" is the school's
    // name in one form and the organisation's in another.
    editor->setAccessibleName(label);
    auto* box = new AuthField(label, editor, help, formWidget_);
    textBoxes_.insert(key, box);
    tabOrder_ << editor;
    form->addWidget(box);
    return box;
}

// Unlike the text editors, a drop-down is made anew for each form and starts empty. Its options
// and chosen value are kept in form_, and sync() puts them in.
AuthField* SignUpPage::_drop(QVBoxLayout* form, const QString& key, const QString& label) {
    auto* combo = new DropDown;
    combo->setObjectName(u"su-"_s + key);
    combo->setMinimumHeight(44);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The width follows the fixed minimum of 12 characters and not the longest option, so a long
    // entry cannot widen the form.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(12);
    auto* box = new AuthField(label, combo, {}, formWidget_);
    drops_.append({key, combo, box});
    tabOrder_ << combo;
    // Refilling the list in sync() emits this signal too. Without the check, clearing it would
    // report index -1 and wipe the stored choice before it could be selected again.
    connect(combo, &QComboBox::currentIndexChanged, this, [this, key, combo](int index) {
        if (syncing_)
            return;
        form_->choose(key,
                      index < 0 ? std::nullopt : std::optional<QString>(combo->itemData(index).toString()));
        // Asks form_ again for the options of each drop-down, so a list that depends on this
        // choice follows it at once.
        sync();
    });
    form->addWidget(box);
    return box;
}

void SignUpPage::_check(QVBoxLayout* form, const QString& key, const QString& text) {
    auto* tick = new TickBox(key, text, formWidget_);
    tabOrder_ << tick->box;
    if (key == u"terms"_s) {
        tick->label->setTextFormat(Qt::RichText);
        tick->label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        // Links that can be reached with the keyboard let the label take focus, so it needs its
        // own place in the Tab order, right after its box.
        tabOrder_ << tick->label;
        connect(tick->label, &QLabel::linkActivated, this, [this](const QString& link) {
            openSitePage(this, link == u"terms"_s ? u"/terms"_s : u"/privacy"_s);
        });
    } else {
        tick->label->setTextFormat(Qt::PlainText);
    }
    tickBoxes_.insert(key, tick->box);
    tickErrors_.insert(key, tick->error);
    // sync() sets the boxes from form_, and the check keeps that from being written straight back.
    // A real tick needs no sync(), as no other widget depends on it.
    connect(tick->box, &QCheckBox::toggled, this, [this, key](bool on) {
        if (!syncing_)
            form_->setChecked(key, on);
    });
    form->addWidget(tick);
}

void SignUpPage::_documentRow(QVBoxLayout* form) {
    _heading(form, u"Supporting document"_s);
    const QString kind = *form_->kind();
    // Only this kind says what sort of document it sends; the others go straight to the file.
    if (kind == u"professional"_s)
        _drop(form, u"doc_type"_s, u"Document type"_s);

    auto* block = new QWidget(formWidget_);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    docButton_ = new QPushButton(block);
    docButton_->setObjectName(u"su-document"_s);
    docButton_->setIcon(Brand::icon(u"attach_file"_s, Brand::blue, 18));
    docButton_->setCursor(Qt::PointingHandCursor);
    docButton_->setAutoDefault(false);
    connect(docButton_, &QPushButton::clicked, this, [this] { _pickDoc(); });
    tabOrder_ << docButton_;
    row->addWidget(docButton_);
    docName_ = _mutedLine(QString(), block);
    docName_->setObjectName(u"document-name"_s);
    // A file name is shown literally, even when it contains characters that look like markup.
    docName_->setTextFormat(Qt::PlainText);
    row->addWidget(docName_, 1);
    column->addLayout(row);
    docError_ = fieldErrorLine(block);
    column->addWidget(docError_);
    column->addWidget(AuthStyle::helpLine(_documentHint(kind), block));
    form->addWidget(block);
}

// ---------------------------------------------------------------- actions

QCoro::Task<> SignUpPage::_pickDoc() {
    // The button stays enabled while the chooser is open, so picking_ prevents a second one.
    // During a request the file may already be on its way, so it cannot be changed then.
    if (picking_ || busy_)
        co_return;
    FileChooser* chooser = Platform::fileChooser();
    if (!chooser) {
        toast(this, u"Could not open the file chooser."_s);
        co_return;
    }
    picking_ = true;
    QPointer<SignUpPage> self = this;
    QList<UploadFile> files;
    QStringList types;
    types << u"pdf"_s << u"jpg"_s << u"jpeg"_s << u"png"_s;
    try {
        files = co_await chooser->choose(this, types, false);
    } catch (const std::exception& e) {
        qCDebug(lcSignIn) << "failed:" << e.what();
        // A failed chooser is treated like a cancelled one: the list is empty and the file picked
        // earlier stays.
        files.clear();
    }
    if (!self)
        co_return;
    picking_ = false;
    if (!files.isEmpty() && form_) {
        form_->setDocument(files.first());
        sync();
    }
}

// Sends the registration. The page is marked busy before the wait, and after it the answer counts
// only if the page still exists and no _back() or newer attempt has come in between.
QCoro::Task<> SignUpPage::_submit() {
    if (busy_ || !kind())
        co_return;
    busy_ = true;
    // This run keeps its own number in a local, while attempt_ moves on when the person leaves the
    // form or submits again.
    const quint64 attempt = ++attempt_;
    form_->clearErrors();
    sync();

    // Copied before the wait, so typing during the request does not alter what is sent.
    const SignUpFields fields = form_->requestFields();
    // form_ decides whether a file goes along. The file is read without a check, so
    // sendsDocument() may be true only when one has been chosen.
    std::optional<UploadFile> document;
    if (form_->sendsDocument())
        document = *form_->document();
    QPointer<SignUpPage> self = this;
    Session* session = session_;
    // Holds a QPointer rather than `this`, because a report can arrive after the page has been
    // destroyed.
    std::function<void(qint64, qint64)> progress = [self](qint64 sent, qint64 total) {
        if (self)
            self->_showProgress(sent, total);
    };
    std::optional<Registration> answer;
    std::optional<ApiException> failure;
    try {
        answer = co_await registerAccount(&session->api(), fields, document, progress);
    } catch (const ApiException& e) {
        failure = e;
    } catch (const std::exception& e) {
        qCDebug(lcSignIn) << "failed:" << e.what();
        // Other exceptions are wrapped as well, so setFailure() has a single type to deal with and
        // the person sees a general message.
        failure = ApiException(u"error"_s, kSomethingWrong, 0);
    }
    // The page is gone, or the person left the form while the request ran.
    if (!self || attempt != self->attempt_)
        co_return;

    if (failure) {
        form_->setFailure(*failure);
        busy_ = false;
        sync();
        // The form's error banner is at the top, while the button just pressed is at the bottom.
        frame_->scrollArea()->verticalScrollBar()->setValue(0);
        co_return;
    }
    // busy_ is still true here and remains so while the dialog is open, which keeps the form from
    // being sent twice.
    co_await _welcome(*answer);
}

// Tells the person that it worked, closes the page and hands the account over. `answer` is taken
// by value so that it belongs to this coroutine and is still there after the page has gone.
QCoro::Task<> SignUpPage::_welcome(Registration answer) {
    // Hidden by hand because sync() does that only when busy_ is false, and it stays true until
    // the dialog is closed.
    progress_->hide();
    progressText_->hide();

    QPointer<SignUpPage> self = this;
    // Copied to a local because the last step runs after closed has been emitted, when the page's
    // own members may no longer exist.
    Session* session = session_;
    auto* dialog = new Dialog(this, QString(), 360);
    dialog->setObjectName(u"sign-up-done"_s);
    // The tick comes first, so the title goes under it rather than in the heading.
    if (auto* heading = dialog->findChild<QLabel*>(u"dialog-title"_s))
        heading->hide();
    auto* icon = Brand::iconLabel(u"check_circle"_s, Tone::good.fg, 48, dialog->card());
    dialog->content()->addWidget(icon, 0, Qt::AlignHCenter);
    dialog->content()->addSpacing(12);
    auto* title = new QLabel(answer.review ? u"Application sent"_s : u"Welcome to ORLAVI"_s, dialog->card());
    title->setObjectName(u"sign-up-done-title"_s);
    title->setAlignment(Qt::AlignHCenter);
    title->setFont(Brand::heading(20, QFont::ExtraBold));
    setLabelColour(title, Brand::ink);
    dialog->content()->addWidget(title);
    dialog->content()->addSpacing(8);
    auto* message = new QLabel(answer.message, dialog->card());
    message->setObjectName(u"sign-up-done-message"_s);
    message->setWordWrap(true);
    message->setTextFormat(Qt::PlainText);
    message->setAlignment(Qt::AlignHCenter);
    // With the width fixed, the wrapped label can work out the height that its message needs.
    message->setFixedWidth(360);
    setLabelColour(message, Brand::text);
    dialog->content()->addWidget(message);
    QPushButton* go = dialog->addButton(u"Continue"_s, true, u"continue"_s);
    connect(go, &QPushButton::clicked, dialog, &Dialog::accept);
    dialog->open();

    // Any way of closing the dialog goes on: the account exists now.
    co_await awaitDialog(dialog);
    if (!self)
        co_return;
    busy_ = false;
    sync();
    // The sign-in page reacts inside this call: it hides this page and schedules its deletion,
    // which can take place during the wait that follows.
    emit closed();
    // The page is closing: from here on only the session is used.
    co_await adoptRegistration(session, std::move(answer));
}

void SignUpPage::_showProgress(qint64 sent, qint64 total) {
    // A report can come late, after the person went back or the request ended, and must not bring
    // the bar up again. There may also be no bar at all, before the first form is built.
    if (!busy_ || !progress_)
        return;
    progress_->show();
    progressText_->show();
    if (total > 0) {
        // Set again each time, since an earlier report without a total may have switched the bar
        // to its moving form.
        progress_->setRange(0, 1000);
        // With 250,000 of 1,000,000 bytes sent this gives 250, a quarter of the bar. The limits
        // keep the value at 1000 if more is reported as sent than the total.
        progress_->setValue(int(std::clamp<qint64>(sent * 1000 / total, 0, 1000)));
        progressText_->setText(u"Uploading the document: %1 of %2"_s.arg(fileSize(sent), fileSize(total)));
    } else {
        progress_->setRange(0, 0); // size not known yet: a moving bar
        progressText_->setText(u"Uploading the document: %1"_s.arg(fileSize(sent)));
    }
}

// ---------------------------------------------------------------- sync

void SignUpPage::sync() {
    // One part of the page shows at a time. Without form_ it is the spinner, or the error panel
    // after a failure; with form_ it is the paused notice when sign-ups are closed, otherwise the
    // chooser, or the form once a kind is chosen.
    const bool open = form_ && form_->options().open;
    const std::optional<QString> kind = this->kind();
    spinnerHolder_->setVisible(!form_ && !loadError_);

    if (loadError_ && !form_) {
        // The panel is reused while its message is the same, so repeated calls do not build a new
        // one. Another message needs a new panel, because the text is given when it is created.
        if (!loadPanel_ || loadPanel_->message() != *loadError_) {
            if (loadPanel_) {
                loadPanel_->hide();
                loadPanel_->deleteLater(); // its retry may still be finishing
            }
            loadPanel_ = new ErrorPanel(
                *loadError_, [this] { return _load(); }, frame_->content());
            loadPanel_->setObjectName(u"sign-up-error"_s);
            Announce::mark(loadPanel_, Announce::Kind::alert);
            // Position 1 is right after the spinner's holder, so the panel appears where the
            // spinner was.
            column_->insertWidget(1, loadPanel_);
        }
        loadPanel_->show();
    } else if (loadPanel_) {
        loadPanel_->hide();
    }

    paused_->setVisible(form_ && !form_->options().open);
    if (chooser_)
        chooser_->setVisible(open && !kind);
    if (formWidget_)
        formWidget_->setVisible(open && kind);
    // Open with a kind gives 520, open without one 480, and anything else, loading, failed or
    // paused, 420.
    frame_->setMaxWidth(open && kind ? kFormWidth : open ? kChooserWidth : kLoadWidth);

    // Enabled while a request runs too: leaving abandons it.
    backButton_->setText(kind ? u"Choose a different account"_s : u"Back to sign in"_s);

    // What follows writes only into the form. After _back() the old form still exists but has no
    // kind, so it is left as it is.
    if (!formWidget_ || !kind)
        return;

    // From here to the end the widgets' own signals must not be taken for input. A return added in
    // between would leave the flag set, and later ticks and choices would be ignored.
    syncing_ = true;
    formError_->setMessage(form_->error().value_or(QString()), Tone::bad);
    for (auto it = textBoxes_.cbegin(); it != textBoxes_.cend(); ++it)
        it.value()->setError(form_->fieldError(it.key()));
    // Goes through all kept editors, including those that the present form does not use, so both
    // password fields change together.
    for (QWidget* editor : std::as_const(editors_))
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && line->property("secret").toBool())
            line->setEchoMode(showPassword_ ? QLineEdit::Normal : QLineEdit::Password);
    for (QAction* eye : std::as_const(eyes_))
        AuthStyle::setEyeShown(eye, showPassword_);

    for (const Drop& drop : std::as_const(drops_)) {
        const QList<SignUpChoice> options = form_->choicesFor(drop.key);
        // The list is refilled only if the count, a code or a label differs. The drop-downs' own
        // handler calls sync(), so an unchanged list is left alone instead of being emptied and
        // rebuilt after each choice.
        bool same = drop.combo->count() == options.size();
        for (int i = 0; same && i < options.size(); ++i)
            same = drop.combo->itemData(i).toString() == options[i].code &&
                   drop.combo->itemText(i) == options[i].label;
        if (!same) {
            drop.combo->clear();
            for (const SignUpChoice& option : options)
                drop.combo->addItem(option.label, option.code);
        }
        // The chosen value shows only while it is one of the options.
        const auto chosen = form_->choice(drop.key);
        // A code that is no longer listed gives -1 from findData(), the same as no choice, and the
        // box then shows nothing selected.
        drop.combo->setCurrentIndex(chosen ? drop.combo->findData(*chosen) : -1);
        drop.box->setError(form_->fieldError(drop.key));
        // The class row disappears while there is nothing to choose from, for example as long as
        // form_ has no classes to offer for the chosen stage.
        if (drop.key == u"child_class"_s)
            drop.box->setVisible(!options.isEmpty());
    }

    for (auto it = tickBoxes_.cbegin(); it != tickBoxes_.cend(); ++it) {
        it.value()->setChecked(form_->checked(it.key()));
        showFieldError(tickErrors_.value(it.key()), form_->fieldError(it.key()));
    }

    // Exists only in forms that ask for a document, which is why the other document widgets are
    // not checked separately.
    if (docButton_) {
        const auto& document = form_->document();
        docButton_->setText(document ? u"Change file"_s : u"Choose a file"_s);
        docButton_->setEnabled(!busy_);
        docName_->setText(document ? u"%1 (%2)"_s.arg(document->name, fileSize(document->size()))
                                   : u"PDF, JPG or PNG"_s);
        showFieldError(docError_, form_->fieldError(u"document"_s));
    }

    // A running request takes precedence over the kind. Kinds that need a document are reviewed
    // first, so their button speaks of an application.
    submit_->setText(busy_                  ? u"Creating your account..."_s
                     : needsDocument(*kind) ? u"Send application"_s
                                            : u"Create account"_s);
    submit_->setEnabled(!busy_);
    // The bar is only ever hidden here; _showProgress() is what makes it appear.
    if (!busy_) {
        progress_->hide();
        progressText_->hide();
    }
    syncing_ = false;
}
