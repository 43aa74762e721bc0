#include "PromptLineRow.h"

#include "PromptsEditor.h"
#include "base/Text.h"
#include "model/PromptLine.h"
#include "ui/theme/Focus.h"
#include "ui/theme/MenuLabelStyle.h"
#include "ui/theme/PictogramButton.h"
#include "ui/theme/Shapes.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QtMath>

namespace corvane {

namespace {

constexpr int fieldLines = 3;
// The widest a tag menu's label grows before it ends in "…".
constexpr qreal widestTagLabel = 160;

// The tag menu's label for a line with `tags`: the first, or "tag" for none; of a tag from outside,
// which can be any length, only as much as a tooltip shows.
QString tagLabelFor(const QStringList &tags)
{
    return tags.isEmpty() ? QStringLiteral("tag") : u'#' + text::truncated(tags.first(), longestToolTip);
}

// The naming badge: a short mono text on a capsule, inset 8 by 3.
class NamingBadge : public QWidget {
public:
    explicit NamingBadge(QWidget *parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }

    void set(QString text, bool named)
    {
        m_text = std::move(text);
        m_named = named;
        updateGeometry();
        update();
    }
    const QString &text() const { return m_text; }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return QSize(qCeil(metrics.horizontalAdvance(m_text)) + 16, qCeil(metrics.height()) + 6);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    QFont font() const { return Theme::monoFont(11, m_named); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_named ? Theme::sun.color(0.35) : Theme::fog.color(0.35));
        painter.drawPath(capsule(QRectF(rect())));
        painter.setFont(font());
        painter.setPen(m_named ? Theme::ink.color() : Theme::muted.color());
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    bool m_named = false;
};

// Calls back once every mouse button is up again, after the release has reached its button.
class ClickWatch : public QObject {
public:
    ClickWatch(QObject *parent, std::function<void()> over) : QObject(parent), m_over(std::move(over))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton) {
            qApp->removeEventFilter(this);
            QMetaObject::invokeMethod(this, m_over, Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> m_over;
};

// Keeps an open menu beside its button. The rows may move while it is open (a line above goes, or
// grows), and a menu left where it opened would hang by another row.
class MenuFollower : public QObject {
public:
    MenuFollower(QMenu *menu, QWidget *button) : QObject(menu), m_menu(menu), m_button(button)
    {
        connect(menu, &QMenu::aboutToShow, this, &MenuFollower::start);
        connect(menu, &QMenu::aboutToHide, this, &MenuFollower::stop);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Move) {
            const QPoint at = m_button->mapToGlobal(QPoint());
            if (m_menu->isVisible() && at != m_at)
                m_menu->move(m_menu->pos() + at - m_at);
            m_at = at;
        }
        return false;
    }

private:
    void start()
    {
        stop();
        m_at = m_button->mapToGlobal(QPoint());
        // Whatever moves the button on screen: it, its row, the list and the page around.
        for (QWidget *up = m_button; up && !up->isWindow(); up = up->parentWidget()) {
            up->installEventFilter(this);
            m_watched.append(up);
        }
    }
    void stop()
    {
        for (const QPointer<QWidget> &watched : std::as_const(m_watched)) {
            if (watched)
                watched->removeEventFilter(this);
        }
        m_watched.clear();
    }

    QMenu *m_menu;
    QWidget *m_button;
    QPoint m_at;
    QList<QPointer<QWidget>> m_watched;
};

// Where the caret at `caret` in `typed` stands once the text is `cleaned` (blanks collapsed, tags
// taken out): after as many letters as before, and past the blank that followed them, if any; the
// end at most.
int caretAfterCleaning(const QString &typed, int caret, const QString &cleaned)
{
    qsizetype letters = 0;
    for (qsizetype i = 0; i < std::min<qsizetype>(caret, typed.size()); ++i)
        letters += typed[i].isSpace() ? 0 : 1;
    qsizetype at = 0;
    for (; at < cleaned.size() && letters > 0; ++at)
        letters -= cleaned[at].isSpace() ? 0 : 1;
    if (caret > 0 && caret <= typed.size() && typed[caret - 1].isSpace() && at > 0 && at < cleaned.size()
        && cleaned[at].isSpace())
        ++at;
    return int(at);
}

} // namespace

// The field -------------------------------------------------------------------

PromptField::PromptField(QWidget *parent) : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setPlaceholderText(QStringLiteral("Prompt"));
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setBackgroundVisible(false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setFont(Theme::textFont(TextStyle::body));
    document()->setDocumentMargin(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Prompt"));
    connect(this, &QPlainTextEdit::textChanged, this, &PromptField::fitHeight);
}

int PromptField::heightForText(int width) const
{
    // Layouts ask often; the text and the width seldom change.
    const QString text = toPlainText();
    if (width == m_measuredWidth && text == m_measuredText)
        return m_measuredHeight;
    const qreal margin = document()->documentMargin();
    const QString shown = text.isEmpty() ? QStringLiteral("M") : text;
    const qreal height = TextBlock::wrappedHeight(shown, font(), std::max<qreal>(20, width - 2 * margin), fieldLines);
    m_measuredWidth = width;
    m_measuredText = text;
    m_measuredHeight = qCeil(height + 2 * margin) + 2;
    return m_measuredHeight;
}

QSize PromptField::sizeHint() const
{
    return QSize(200, heightForText(width() > 0 ? width() : 200));
}

QSize PromptField::minimumSizeHint() const
{
    return QSize(60, heightForText(width() > 0 ? width() : 200));
}

void PromptField::fitHeight()
{
    const int height = heightForText(viewport()->width() > 0 ? width() : 200);
    if (height != this->height())
        setFixedHeight(height);
}

void PromptField::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        Q_EMIT returnPressed();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void PromptField::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    Q_EMIT focusGained();
}

void PromptField::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    // Another window or a menu taking the keyboard for a while is no edit: the field keeps its
    // focus for when they are gone. Neither is a field that goes away with its window (its row,
    // dropped from the list, hands nothing on). Its tab put away leaves the row, as a move of the
    // focus does.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && window()->isVisible())
        Q_EMIT focusLost();
}

void PromptField::insertFromMimeData(const QMimeData *source)
{
    if (!source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    textCursor().insertText(text::withLineBreaksAs(source->text(), u' '));
    ensureCursorVisible();
}

void PromptField::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    fitHeight();
}

// The row -----------------------------------------------------------------------

PromptLineRow::PromptLineRow(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);

    m_check = new QCheckBox(this);
    m_check->setAccessibleName(QStringLiteral("Select"));
    Focus::onPress(m_check, Focus::Press::shows, &QCheckBox::toggled, this, [this](bool on) {
        update();
        if (!m_detached && m_select)
            m_select(m_id, on);
    });
    row->addWidget(m_check, 0, Qt::AlignVCenter);

    m_field = new PromptField(this);
    Focus::onPress(m_field, Focus::Press::acts, &PromptField::returnPressed, this, &PromptLineRow::commitText);
    connect(m_field, &PromptField::focusLost, this, [this] {
        updateRemove();
        // A click on another control of the list takes the focus as its button goes down. The
        // edit that ends may change the list, and handed on at once it would move the rows under
        // the pointer before the button comes up: the click would land on another row, or on
        // none. It is handed on once the click is over. A click anywhere else (a tab, a sheet's
        // button) acts on what the edit leaves, so the edit goes first.
        QWidget *list = parentWidget();
        QWidget *to = QApplication::focusWidget();
        if (list && to && list->isAncestorOf(to) && QGuiApplication::mouseButtons() != Qt::NoButton) {
            if (!m_clickWatch)
                m_clickWatch = new ClickWatch(this, [this] { commitAfterClick(); });
            return;
        }
        commitText();
    });
    connect(m_field, &PromptField::focusGained, this, [this] {
        // Back before the click that took the focus was over: nothing was left.
        delete m_clickWatch;
        m_clickWatch = nullptr;
        updateRemove();
    });
    row->addWidget(m_field, 1, Qt::AlignVCenter);

    auto *badge = new NamingBadge(this);
    badge->hide();
    m_badge = badge;
    row->addWidget(m_badge, 0, Qt::AlignVCenter);

    m_tagMenu = new QPushButton(this);
    m_tagMenu->setAutoDefault(false);
    m_tagMenu->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *menu = new QMenu(m_tagMenu);
    // Filled when it opens, as a long list has many rows and few menus open; it tags the line it
    // opened for, whatever the list does while it is open.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        const quint64 id = m_id;
        const QString line = m_line;
        for (const QString &tag : PromptsEditor::kindTags)
            menu->addAction(u'#' + tag, this, [this, id, line, tag] { setTag(id, line, tag); });
        menu->addSeparator();
        menu->addAction(QStringLiteral("No tag"), this, [this, id, line] { setTag(id, line, std::nullopt); });
    });
    new MenuFollower(menu, m_tagMenu);
    m_tagMenu->setMenu(menu);
    row->addWidget(m_tagMenu, 0, Qt::AlignVCenter);

    m_remove = new PictogramButton(PictogramDress::patch, QStringLiteral("trash"), 13, Theme::muted,
                                   QStringLiteral("Remove"), this);
    Focus::onPress(m_remove, Focus::Press::acts, &QAbstractButton::clicked, this, [this] {
        if (!m_detached && m_removeAction)
            m_removeAction(m_id);
    });
    row->addWidget(m_remove, 0, Qt::AlignVCenter);

    setLine(QString());
    updateBadge();
    updateRemove();
}

PromptLineRow::~PromptLineRow()
{
    // The field loses focus while it is taken down; that is no edit.
    m_detached = true;
}

void PromptLineRow::setLine(const QString &line, quint64 id, bool keepTyped)
{
    const bool sameLine = id == m_id;
    m_id = id;
    const bool first = m_line.isNull();
    if (!first && line == m_line)
        return;
    m_line = line.isNull() ? QStringLiteral("") : line;
    const ParsedPromptLine parsed = parsePromptLine(m_line);
    // A prompt from outside (sync, import) can be any length: the field holds only what pages of
    // it show, and a prompt cut short there can't be edited, so the whole one stays as stored.
    const QString shown = showablePart(parsed.text, m_field->font(), 0, 0);
    const bool cut = shown != parsed.text;
    m_field->setReadOnly(cut);
    if (!keepTyped && m_field->toPlainText() != shown) {
        // The user's own line coming back cleaned (after Return, say) leaves the caret where they
        // were typing, not at the start.
        const bool typing = sameLine && m_field->hasFocus() && !cut;
        const int caret =
            typing ? caretAfterCleaning(m_field->toPlainText(), m_field->textCursor().position(), parsed.text) : 0;
        m_field->setPlainText(shown);
        if (typing) {
            QTextCursor cursor = m_field->textCursor();
            cursor.setPosition(caret);
            m_field->setTextCursor(cursor);
        }
    }
    // The label takes at most its room, and then shows whole in its tooltip.
    const QString label = tagLabelFor(parsed.tags);
    m_tagMenu->setText(elided(label, Theme::monoFont(11), widestTagLabel));
    m_tagMenu->setToolTip(m_tagMenu->text() == label ? QString() : plainToolTip(label));
    m_tagMenu->setAccessibleName(QStringLiteral("Tag: ") + m_tagMenu->text());
    MenuLabelStyle::apply(m_tagMenu, parsed.tags.isEmpty() ? MenuLabelDress::faint : MenuLabelDress::plain);
}

void PromptLineRow::setStat(const std::optional<Report::PromptRow> &stat)
{
    m_stat = stat;
    updateBadge();
    updateRemove();
}

void PromptLineRow::setSelected(bool selected)
{
    if (m_check->isChecked() == selected)
        return;
    const QSignalBlocker quiet(m_check);
    m_check->setChecked(selected);
    update();
}

bool PromptLineRow::isSelected() const
{
    return m_check->isChecked();
}

void PromptLineRow::setActions(Commit commit, Remove remove, Select select)
{
    m_commit = std::move(commit);
    m_removeAction = std::move(remove);
    m_select = std::move(select);
}

void PromptLineRow::detach()
{
    m_detached = true;
    m_commit = {};
    m_removeAction = {};
    m_select = {};
}

QString PromptLineRow::text() const
{
    return m_field->toPlainText();
}

QString PromptLineRow::badgeText() const
{
    if (!m_stat || m_stat->history.isEmpty())
        return {};
    const qsizetype named = m_stat->history.count(true);
    if (named == 0)
        return QStringLiteral("not named");
    return QStringLiteral("named ") + QString::number(named) + u'/' + QString::number(m_stat->history.size());
}

QString PromptLineRow::badgeHelp() const
{
    if (!m_stat || m_stat->history.isEmpty())
        return {};
    return QStringLiteral("Your brand was named in ") + QString::number(m_stat->history.count(true))
        + QStringLiteral(" of ") + QString::number(m_stat->history.size()) + QStringLiteral(" checks of this prompt");
}

QString PromptLineRow::removeHelp() const
{
    return m_stat && !m_stat->history.isEmpty() ? QStringLiteral("Stop tracking. Past answers stay in Answers.")
                                                : QStringLiteral("Remove");
}

QString PromptLineRow::tagLabel() const
{
    return tagLabelFor(parsePromptLine(m_line).tags);
}

qreal PromptLineRow::removeOpacity() const
{
    return m_remove->opacity();
}

QString PromptLineRow::collapsedWhiteSpace(const QString &text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    return text.split(space, Qt::SkipEmptyParts).join(u' ');
}

QString PromptLineRow::joinedLine(const QString &text, const QStringList &tags)
{
    QString line = text;
    for (const QString &tag : tags)
        line += QStringLiteral(" #") + tag;
    return line;
}

void PromptLineRow::commitAfterClick()
{
    // It is the watch that calls.
    m_clickWatch->deleteLater();
    m_clickWatch = nullptr;
    if (!m_field->hasFocus())
        commitText();
}

void PromptLineRow::commitText()
{
    // A field that shows a cut prompt was never edited: the stored prompt stays whole.
    if (m_detached || !m_commit || m_field->isReadOnly())
        return;
    m_commit(m_id, joinedLine(collapsedWhiteSpace(m_field->toPlainText()), parsePromptLine(m_line).tags));
}

void PromptLineRow::setTag(const std::optional<QString> &tag)
{
    setTag(m_id, m_line, tag);
}

void PromptLineRow::setTag(quint64 id, const QString &line, const std::optional<QString> &tag)
{
    if (m_detached || !m_commit)
        return;
    // The words typed into the row still showing that line go with the tag: the click that opened
    // the menu may not have handed them on yet, and the line the menu opened for predates them.
    const bool typed = id == m_id && !m_field->isReadOnly();
    const QString text = typed ? collapsedWhiteSpace(m_field->toPlainText()) : parsePromptLine(line).text;
    m_commit(id, tag ? text + QStringLiteral(" #") + *tag : text);
}

void PromptLineRow::updateBadge()
{
    auto *badge = static_cast<NamingBadge *>(m_badge);
    const QString text = badgeText();
    badge->set(text, m_stat && m_stat->history.contains(true));
    badge->setToolTip(plainToolTip(badgeHelp()));
    badge->setAccessibleName(badgeHelp());
    badge->setVisible(!text.isEmpty());
}

void PromptLineRow::updateRemove()
{
    m_remove->setHelp(removeHelp());
    m_remove->setOpacity(m_hovering || m_field->hasFocus() ? 1.0 : 0.35);
}

void PromptLineRow::paintEvent(QPaintEvent *)
{
    if (!m_check->isChecked())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), Theme::selection.color(0.5));
}

void PromptLineRow::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    updateRemove();
    QWidget::enterEvent(event);
}

void PromptLineRow::leaveEvent(QEvent *event)
{
    m_hovering = false;
    updateRemove();
    QWidget::leaveEvent(event);
}

void PromptLineRow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace corvane
