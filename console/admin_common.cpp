#include "console/admin_common.h"

#include "api/api_exception.h"
#include "dash/card.h"
#include "dash/dash_body.h"
#include "dash/dash_text.h"
#include "dash/labels.h"
#include "dash/layouts.h"
#include "dash/panel.h"
#include "session/session.h"
#include "ui/dialogs.h"
#include "ui/error_panel.h"
#include "ui/format.h"
#include "ui/spinner.h"
#include "ui/text_role.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QString typeLabel(const QString& word) {
    static const QList<QPair<QString, QString>> table{
        {u"school"_s, u"School"_s},
        {u"cbt_organisation"_s, u"CBT organisation"_s},
        {u"learner"_s, u"Learner"_s},
        {u"guardian"_s, u"Parent or guardian"_s},
        {u"professional"_s, u"Independent educator"_s},
        {u"institution_staff"_s, u"School or organisation staff"_s},
        {u"platform_staff"_s, u"ORLAVI staff"_s},
        {u"managed_child"_s, u"Child (parent-managed)"_s},
    };
    for (const auto& [key, label] : table)
        if (key == word)
            return label;
    return spacedWords(word);
}

QString spacedWords(const QString& key) {
    QString text = key;
    return text.replace(u'_', u' ');
}

QCoro::Task<Record> fetchRecord(Api* api, QString path) {
    const JsonRef data = co_await api->get(path);
    co_return asMap(data);
}

// --- activity ---

QString activitySubtitle(const Record& entry) {
    QString text = entry.sn("actor").value_or(u"System"_s);
    const QString target = entry.s("target_type");
    if (!target.isEmpty())
        text += u" · "_s + spacedWords(target) + u" #"_s + entry.s("target_id");
    return text;
}

Row activityRow(const Record& entry) {
    Row row;
    row.icon = u"history"_s;
    row.title = entry.s("label");
    row.subtitles = {activitySubtitle(entry)};
    row.trailingText = when(entry.sn("created_at"));
    return row;
}

RowList* activityList(const QList<Record>& entries, QWidget* parent) {
    auto* list = new RowList(nullptr, parent);
    list->setObjectName(u"activity-list"_s);
    QList<Row> rows;
    rows.reserve(entries.size());
    for (const Record& entry : entries)
        rows.append(activityRow(entry));
    list->rowModel()->setRows(std::move(rows));
    return list;
}

// --- Pager ---

namespace {
QToolButton* _pagerButton(const QString& icon, const QString& tip, const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(Brand::icon(icon, Brand::ink, 22));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}
} // namespace

Pager::Pager(qint64 page, qint64 pages, qint64 total, std::function<void(qint64)> onPage, QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"pager"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addStretch(1);
    summary_ = new QLabel(QString::number(total) + u" in all · page "_s + QString::number(page) + u" of "_s +
                              QString::number(pages),
                          this);
    summary_->setObjectName(u"pager-summary"_s);
    summary_->setTextFormat(Qt::PlainText);
    summary_->setFont(Brand::body(13));
    setLabelColour(summary_, Brand::muted);
    row->addWidget(summary_);
    row->addSpacing(6);
    previous_ = _pagerButton(u"chevron_left"_s, u"Previous page"_s, u"pager-previous"_s, this);
    next_ = _pagerButton(u"chevron_right"_s, u"Next page"_s, u"pager-next"_s, this);
    previous_->setEnabled(page >= 2);
    next_->setEnabled(page < pages);
    connect(previous_, &QToolButton::clicked, this, [onPage, page] { onPage(page - 1); });
    connect(next_, &QToolButton::clicked, this, [onPage, page] { onPage(page + 1); });
    row->addWidget(previous_);
    row->addWidget(next_);
}

// --- avatar rows ---

void AvatarRowModel::setRows(QList<Row> rows, QStringList initials) {
    initials_ = std::move(initials);
    RowModel::setRows(std::move(rows));
}

QVariant AvatarRowModel::data(const QModelIndex& index, int role) const {
    if (role == AvatarRole::initial)
        return index.isValid() && index.row() < initials_.size() ? initials_.at(index.row()) : QString();
    return RowModel::data(index, role);
}

AvatarRowDelegate::AvatarRowDelegate(const Tone& colours, QObject* parent)
    : RowDelegate(parent)
    , colours_(colours) {}

void AvatarRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const auto* list = qobject_cast<const RowList*>(option.widget);
    if (list && list->isClickable() && (option.state & QStyle::State_MouseOver))
        painter->fillRect(option.rect, Brand::background);
    const QRect rect = option.rect;
    const QRect circle(rect.left() + RowMetrics::paddingX, rect.center().y() - avatarSize / 2 + 1, avatarSize,
                       avatarSize);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colours_.bg);
    painter->drawEllipse(circle);
    painter->setPen(colours_.fg);
    painter->setFont(Brand::body(16, QFont::Bold));
    painter->drawText(circle, Qt::AlignCenter, index.data(AvatarRole::initial).toString());
    painter->restore();
    paintRow(painter, rect.adjusted(avatarSize + RowMetrics::iconGap, 0, 0, 0), rowFor(index));
    if (index.row() < index.model()->rowCount(index.parent()) - 1)
        painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), Brand::line);
}

QStringList AvatarRowDelegate::paintedTexts(const QModelIndex& index) const {
    return QStringList{index.data(AvatarRole::initial).toString()} + RowDelegate::paintedTexts(index);
}

// --- filters ---

FilterBox::FilterBox(const QList<QPair<QString, QString>>& entries, QWidget* parent)
    : DropDown(20, 10, parent) {
    for (const auto& [value, label] : entries)
        addItem(label, value);
    setCursor(Qt::PointingHandCursor);
    setMinimumWidth(180);
}

QString FilterBox::value() const {
    return currentData().toString();
}

QLineEdit* searchField(const QString& hint, int width, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(u"search"_s);
    field->setPlaceholderText(hint);
    field->setAccessibleName(hint);
    field->setFixedWidth(width);
    field->setClearButtonEnabled(true);
    field->addAction(Brand::icon(u"search"_s, Brand::muted, 20), QLineEdit::LeadingPosition);
    return field;
}

QWidget* panelRows(const QList<QWidget*>& rows) {
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    for (QWidget* row : rows)
        column->addWidget(row);
    return holder;
}

QWidget* filterCard(const QList<QWidget*>& items, QWidget* parent) {
    auto* card = new DashKit::Card(parent);
    card->setObjectName(u"filters"_s);
    auto* flow = new DashKit::FlowLayout(10, 10, card);
    flow->setContentsMargins(18, 14, 18, 14);
    for (QWidget* item : items)
        flow->addWidget(item);
    return card;
}

// --- AdminListPage ---

namespace {
// Empties a holder. Its widget may be the one whose click brought us here, so it
// goes later.
void _clear(QWidget* holder) {
    while (QLayoutItem* item = holder->layout()->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}
} // namespace

AdminListPage::AdminListPage(Session* session, Look look, QWidget* parent)
    : QWidget(parent)
    , session_(session)
    , look_(std::move(look)) {
    debounce_.setSingleShot(true);
    debounce_.setInterval(400);
    connect(&debounce_, &QTimer::timeout, this, [this] { _restart(); });
}

AdminListPage::~AdminListPage() = default;

void AdminListPage::_build(QWidget* header, QWidget* filters, QLineEdit* search) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    QList<QWidget*> children{header};
    if (filters)
        children << filters;

    errorHolder_ = new QWidget;
    errorHolder_->setObjectName(u"error-holder"_s);
    auto* errorLayout = new QVBoxLayout(errorHolder_);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    errorHolder_->hide();

    spinner_ = new QWidget;
    auto* spinnerLayout = new QHBoxLayout(spinner_);
    spinnerLayout->setContentsMargins(0, 40, 0, 40);
    spinnerLayout->addWidget(new Spinner, 0, Qt::AlignCenter);

    auto* card = new DashKit::Card;
    card->setObjectName(u"rows"_s);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(0);
    if (look_.avatar) {
        list_ = new RowList(new AvatarRowModel(this), card);
        list_->setItemDelegate(new AvatarRowDelegate(*look_.avatar, list_));
    } else {
        list_ = new RowList(nullptr, card);
    }
    list_->setObjectName(u"rows-list"_s);
    list_->setClickable(look_.clickable);
    connect(list_, &RowList::rowActivated, this, &AdminListPage::_activated);
    cardLayout->addWidget(list_);
    if (!look_.emptyText.isEmpty()) {
        empty_ = new EmptyNote(look_.emptyText, look_.emptyIcon, card);
        empty_->setObjectName(u"empty-note"_s);
        empty_->hide();
        cardLayout->addWidget(empty_);
    }
    listCard_ = card;
    listCard_->hide();

    pagerHolder_ = new QWidget;
    auto* pagerLayout = new QVBoxLayout(pagerHolder_);
    pagerLayout->setContentsMargins(0, 0, 0, 0);
    pagerHolder_->hide();

    children << errorHolder_ << spinner_ << listCard_ << pagerHolder_;
    body_ = new DashBody(children, [this] { return load(); });
    layout->addWidget(body_);

    search_ = search;
    if (search_)
        connect(search_, &QLineEdit::textChanged, this, [this] { debounce_.start(); });
    _sync();
}

QString AdminListPage::_searchText() const {
    return search_ ? search_->text().trimmed() : QString();
}

void AdminListPage::_restart() {
    debounce_.stop();
    page_ = 1;
    load();
}

QCoro::Task<> AdminListPage::load() {
    const quint64 mine = ++generation_;
    if (look_.clearErrorOnLoad && error_) {
        error_.reset();
        _sync();
    }
    QPointer<AdminListPage> self = this;
    Api* api = &session_->api();
    const QString path = _path();
    const Api::Query query = _query();
    try {
        const Record answer = co_await api->getFull(path, query);
        if (!self || mine != generation_)
            co_return;
        rows_ = asList(answer.value("data"));
        result_ = answer;
        error_.reset();
    } catch (const ApiException& failure) {
        if (!self || mine != generation_)
            co_return;
        error_ = failure.message();
    }
    _answered();
    _sync();
}

void AdminListPage::_sync() {
    if (error_) {
        if (errorShown_ != *error_ || errorHolder_->layout()->count() == 0) {
            _clear(errorHolder_);
            auto* panel = new ErrorPanel(
                *error_, [this] { return load(); }, errorHolder_);
            panel->setObjectName(u"error-panel"_s);
            errorHolder_->layout()->addWidget(panel);
            errorShown_ = *error_;
        }
        errorHolder_->show();
    } else {
        errorHolder_->hide();
    }
    spinner_->setVisible(!result_ && !error_);
    listCard_->setVisible(result_.has_value());

    if (!result_) {
        pagerHolder_->hide();
        return;
    }
    auto* avatars = qobject_cast<AvatarRowModel*>(list_->model());
    QList<Row> rows;
    QStringList initials;
    rows.reserve(rows_.size());
    for (const Record& item : rows_) {
        rows.append(_row(item));
        if (avatars)
            initials.append(initialOf(item.s("name")).toUpper());
    }
    const bool empty = rows.isEmpty();
    if (avatars)
        avatars->setRows(std::move(rows), std::move(initials));
    else
        list_->rowModel()->setRows(std::move(rows));
    list_->setVisible(!empty || !empty_);
    if (empty_)
        empty_->setVisible(empty);

    _clear(pagerHolder_);
    const Record meta = asMap(result_->value("meta"));
    if (meta.i("pages") > 1) {
        auto* pager = new Pager(
            meta.i("page"), meta.i("pages"), meta.i("total"),
            [this](qint64 page) {
                page_ = page;
                load();
            },
            pagerHolder_);
        pagerHolder_->layout()->addWidget(pager);
        pagerHolder_->show();
    } else {
        pagerHolder_->hide();
    }
}

void AdminListPage::_activated(int row) {
    if (row >= 0 && row < rows_.size())
        _open(rows_.at(row));
}

// --- buttons and the reason dialog ---

QPushButton* colouredButton(const QString& text, const QString& icon, const QColor& colour, bool filled,
                            QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    if (!icon.isEmpty()) {
        button->setIcon(Brand::icon(icon, filled ? QColor(Qt::white) : colour, 18));
        button->setIconSize(QSize(18, 18));
    }
    const QString c = Brand::css(colour);
    if (filled)
        button->setStyleSheet(
            u"QPushButton { background: %1; color: white; border: none; }"
            "QPushButton:hover { background: %2; }"_s.arg(c, Brand::css(colour.darker(112))));
    else
        button->setStyleSheet(
            u"QPushButton { background: white; color: %1; border: 1px solid %1; }"
            "QPushButton:hover { background: %2; }"_s.arg(c, Brand::css(Brand::background)));
    return button;
}

namespace {
// A text box whose height follows its text between a few lines and a few more.
class ReasonField : public QPlainTextEdit {
public:
    ReasonField(int minLines, int maxLines, QWidget* parent)
        : QPlainTextEdit(parent)
        , min_(minLines)
        , max_(maxLines) {
        setTabChangesFocus(true);
        connect(document(), &QTextDocument::contentsChanged, this, [this] { _fit(); });
        _fit();
    }

private:
    void _fit() {
        const int lines = std::clamp(int(document()->size().height()), min_, max_);
        const int frame =
            int(document()->documentMargin() * 2) + contentsMargins().top() + contentsMargins().bottom();
        setFixedHeight(lines * fontMetrics().lineSpacing() + frame + 4);
    }
    int min_;
    int max_;
};
} // namespace

QCoro::Task<std::optional<QString>> askReason(QWidget* context, ReasonAsk ask) {
    auto* dialog = new Dialog(context, ask.title, ask.width);
    dialog->setObjectName(u"reason-dialog"_s);
    auto* column = new QWidget(dialog->card());
    column->setFixedWidth(ask.width);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* body = new QLabel(ask.body, column);
    body->setObjectName(u"reason-body"_s);
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setFont(Brand::body(14));
    layout->addWidget(body);
    layout->addSpacing(14);
    auto* label = new QLabel(ask.label, column);
    label->setObjectName(u"reason-label"_s);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Brand::body(12, QFont::Medium));
    setLabelColour(label, Brand::blue);
    layout->addWidget(label);
    layout->addSpacing(4);
    auto* field = new ReasonField(ask.minLines, ask.maxLines, column);
    field->setObjectName(u"reason"_s);
    field->setAccessibleName(ask.label);
    layout->addWidget(field);
    dialog->content()->addWidget(column);

    QObject::connect(dialog->addButton(u"Cancel"_s, false, u"cancel"_s), &QPushButton::clicked, dialog,
                     [dialog] { dialog->reject(); });
    QPushButton* action = dialog->addButton(ask.action, true, u"action"_s);
    action->setStyleSheet(u"QPushButton { background: %1; color: white; border: none; }"
                          "QPushButton:hover { background: %2; }"_s.arg(Brand::css(ask.colour),
                                                                        Brand::css(ask.colour.darker(112))));
    QObject::connect(action, &QPushButton::clicked, dialog, [dialog] { dialog->accept(); });

    auto typed = std::make_shared<QString>();
    QObject::connect(dialog, &Dialog::finished, field, [field, typed](int result) {
        if (result == Dialog::accepted)
            *typed = field->toPlainText();
    });
    dialog->open();
    field->setFocus(Qt::OtherFocusReason);
    const int result = co_await awaitDialog(dialog);
    if (result != Dialog::accepted)
        co_return std::nullopt;
    co_return *typed;
}
