#include "PromptsEditor.h"

#include "PromptLineRow.h"
#include "PromptText.h"
#include "app/Detached.h"
#include "base/AppError.h"
#include "model/Cleaning.h"
#include "model/PromptLine.h"
#include "base/Text.h"
#include "ui/theme/ClearLayout.h"
#include "ui/theme/Divider.h"
#include "ui/theme/FilterMenu.h"
#include "ui/theme/Focus.h"
#include "ui/theme/PictogramButton.h"
#include "ui/theme/ProgressRing.h"
#include "ui/theme/RoundedPanel.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/TextLinkStyle.h"
#include "ui/theme/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

const QStringList PromptsEditor::kindTags = {QStringLiteral("best"),  QStringLiteral("problem"),
                                             QStringLiteral("usecase"), QStringLiteral("price"),
                                             QStringLiteral("alternatives"), QStringLiteral("compare")};

namespace {

// The widest an entry of the tag picker grows.
constexpr int widestTagEntry = 200;

QString textOf(const QString &line)
{
    return promptLineText(line);
}

// The add field's line as it is added: blanks trimmed at both ends, and on one line, a line break
// pasted in coming as a space.
QString addedLine(const QString &typed)
{
    return text::trimmedBlanks(text::withLineBreaksAs(typed, u' '));
}

// A pictogram `size` points square as a button icon in `colour`, drawn at twice the size for
// sharp screens.
QIcon glyphIcon(const QString &name, qreal size, const QColor &colour)
{
    return QIcon(Symbols::pixmap(name, Symbols::pointSize(size), colour, colour, 2));
}

// The add field: Return adds the line and goes no further, so it never submits a form around it.
class AddField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        QLineEdit::keyPressEvent(event);
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            event->accept();
    }
};

// The selection header's band: the inset colour, rounded at the top where the list's corners are.
class HeaderBand : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        QPainterPath band;
        band.addRoundedRect(r, 12, 12);
        QPainterPath bottom;
        bottom.addRect(r.adjusted(0, r.height() / 2, 0, 0));
        painter.fillPath(band.united(bottom), Theme::inset.color(0.6));
    }
};

// The `stored` lines in the order of the `shown` ones as far as their texts match, the others after
// them in their own order. The store keeps its prompts in their places and appends new ones, so a
// line the user added on top would otherwise leave the top as soon as it is saved.
QStringList inShownOrder(const QStringList &stored, const QStringList &shown)
{
    QHash<QString, qsizetype> storedAt;
    for (qsizetype i = 0; i < stored.size(); ++i)
        storedAt.insert(text::canonical(textOf(stored[i])), i);
    QStringList ordered;
    QList<bool> placed(stored.size(), false);
    for (const QString &line : shown) {
        const auto found = storedAt.constFind(text::canonical(textOf(line)));
        if (found == storedAt.cend() || placed[*found])
            continue;
        placed[*found] = true;
        ordered.append(stored[*found]);
    }
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (!placed[i])
            ordered.append(stored[i]);
    }
    return ordered;
}

QCoro::Task<QStringList> failedRequest(std::exception_ptr error)
{
    std::rethrow_exception(error);
    co_return QStringList();
}

} // namespace

// A scroll area as tall as the widget it shows at its width, up to a bound; past it, the widget
// scrolls.
class BoundedScroll : public QScrollArea {
public:
    explicit BoundedScroll(QWidget *parent) : QScrollArea(parent)
    {
        // The controls inside take the keyboard and scroll into view; the area itself would be an
        // empty Tab stop.
        setFocusPolicy(Qt::NoFocus);
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setAutoFillBackground(false);
        viewport()->setAutoFillBackground(false);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    void setBound(int bound)
    {
        if (bound == m_bound)
            return;
        m_bound = bound;
        updateGeometry();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const QWidget *shown = widget();
        const int height = shown->hasHeightForWidth() ? shown->heightForWidth(width) : shown->sizeHint().height();
        return std::min(height, m_bound);
    }
    QSize sizeHint() const override
    {
        const QSize shown = widget()->sizeHint();
        return {shown.width(), std::min(shown.height(), m_bound)};
    }
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Its height follows the lines inside, whose layout tells only their own widget: lines
        // that come or go while the box shows have the box measured again.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }

private:
    int m_bound = QWIDGETSIZE_MAX;
};

PromptsEditor::PromptsEditor(QStringList lines, Stats stats, Suggest suggest, State initial, QWidget *parent)
    : QWidget(parent), m_stats(std::move(stats)), m_suggest(std::move(suggest)), m_state(std::move(initial))
{
    m_ids = idsFor(lines);
    m_lines = std::move(lines);
    build();
    refresh();
}

PromptsEditor::PromptsEditor(QWidget *parent, const QUuid &projectID, Suggest suggest)
    : QWidget(parent), m_projectID(projectID), m_suggest(std::move(suggest))
{
    build();
}

void PromptsEditor::changeEvent(QEvent *event)
{
    // The pictograms of the buttons are drawn in the colours of the appearance.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) && m_suggestButton)
        refreshSuggestRow();
    QWidget::changeEvent(event);
}

void PromptsEditor::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitSuggestions();
}

void PromptsEditor::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    QScrollArea *view = enclosingView();
    if (view == m_view)
        return;
    if (m_view)
        m_view->viewport()->removeEventFilter(this);
    m_view = view;
    if (view)
        view->viewport()->installEventFilter(this);
    fitSuggestions();
}

bool PromptsEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_tearingDown && m_view && watched == m_view->viewport() && event->type() == QEvent::Resize)
        fitSuggestions();
    return QWidget::eventFilter(watched, event);
}

PromptsEditor::~PromptsEditor()
{
    // Fields lose focus while the rows are taken down; nothing of that is an edit.
    m_tearingDown = true;
    m_moreRows.stop();
    for (PromptLineRow *row : std::as_const(m_rows))
        row->detach();
}

void PromptsEditor::build()
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);
    buildAddRow(stack);
    buildSuggestRow(stack);
    buildSuggestionsBox(stack);
    buildList(stack);

    m_empty = new TextBlock(QStringLiteral("No prompts yet. Add one above, or let Corvane suggest some."),
                            Theme::textFont(TextStyle::body), Theme::muted, TextFit::wrapped, this);
    m_empty->setContentsMargins(0, 8, 0, 8);
    stack->addWidget(m_empty);
    stack->addStretch(1);
    // Where the keyboard waits when a row, a suggestion or a button it was on goes.
    Focus::addQuietPlace(this);

    m_moreRows.setInterval(0);
    m_moreRows.setSingleShot(true);
    connect(&m_moreRows, &QTimer::timeout, this, &PromptsEditor::buildMoreRows);
}

// The field and button that add a line at the top.
void PromptsEditor::buildAddRow(QVBoxLayout *stack)
{
    auto *addRow = new QHBoxLayout;
    m_addRow = addRow;
    addRow->setSpacing(8);
    m_addField = new AddField(this);
    m_addField->setPlaceholderText(QStringLiteral("Add a question a buyer would ask"));
    m_addField->setAccessibleName(QStringLiteral("New prompt"));
    m_addField->setMinimumHeight(28);
    m_addField->setText(m_state.newPrompt);
    connect(m_addField, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_state.newPrompt = text;
        m_addButton->setEnabled(!addedLine(text).isEmpty());
    });
    Focus::onPress(m_addField, Focus::Press::acts, &QLineEdit::returnPressed, this, &PromptsEditor::addPrompt);
    addRow->addWidget(m_addField, 1);
    m_addButton = new QPushButton(QStringLiteral("Add"), this);
    m_addButton->setAutoDefault(false);
    m_addButton->setMinimumHeight(28);
    Focus::onPress(m_addButton, Focus::Press::shows, &QPushButton::clicked, this, &PromptsEditor::addPrompt);
    addRow->addWidget(m_addButton);
    stack->addLayout(addRow);
}

// The Suggest button with its busy ring and error, the tag filter and the count.
void PromptsEditor::buildSuggestRow(QVBoxLayout *stack)
{
    auto *suggestRow = new QHBoxLayout;
    m_suggestRow = suggestRow;
    suggestRow->setSpacing(10);
    m_suggestButton = new QPushButton(this);
    m_suggestButton->setAutoDefault(false);
    Focus::onPress(m_suggestButton, Focus::Press::acts, &QPushButton::clicked, this, &PromptsEditor::askForSuggestions);
    suggestRow->addWidget(m_suggestButton);
    m_busy = new ProgressRing(RingStyle::spinner(14), this);
    suggestRow->addWidget(m_busy);
    m_error = new TextBlock(QString(), Theme::textFont(TextStyle::caption), Theme::amber, TextFit::wrapped, this);
    m_error->setMaximumLines(2);
    m_error->setWordsMayBreak(true);
    suggestRow->addWidget(m_error, 1, Qt::AlignVCenter);
    suggestRow->addStretch(0);
    m_tagFilter = new QComboBox(this);
    m_tagFilter->setAccessibleName(QStringLiteral("Tag"));
    m_tagFilter->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(m_tagFilter, &QComboBox::activated, this, [this](int index) {
        const QVariant tag = m_tagFilter->itemData(index);
        setFilter(tag.isNull() ? std::nullopt : std::optional(tag.toString()));
    });
    suggestRow->addWidget(m_tagFilter);
    m_count = new TextBlock(QString(), Theme::monoFont(11), Theme::muted, TextFit::line, this);
    suggestRow->addWidget(m_count);
    stack->addLayout(suggestRow);
}

// The suggestions waiting to be tracked or dismissed, under a header that takes or clears them all.
void PromptsEditor::buildSuggestionsBox(QVBoxLayout *stack)
{
    m_suggestionsBox = new RoundedPanel(DynamicColor(QColor(Theme::sun.light().red(), Theme::sun.light().green(),
                                                            Theme::sun.light().blue(), qRound(0.12 * 255))),
                                        12, 0, 0, this);
    m_suggestionsBox->setBorder(DynamicColor(QColor(Theme::sun.light().red(), Theme::sun.light().green(),
                                                    Theme::sun.light().blue(), qRound(0.6 * 255))),
                                1);
    auto *header = new QWidget(m_suggestionsBox);
    m_suggestionsHeader = header;
    header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 8, 12, 8);
    headerRow->addWidget(new TextBlock(QStringLiteral("SUGGESTED"), Theme::monoFont(11, true), Theme::muted,
                                       TextFit::line, header));
    headerRow->addStretch(1);
    auto *addAll = new QPushButton(QStringLiteral("Add All"), header);
    TextLinkStyle::apply(addAll);
    addAll->setAutoDefault(false);
    Focus::onPress(addAll, Focus::Press::acts, &QPushButton::clicked, this, &PromptsEditor::addAllSuggestions);
    headerRow->addWidget(addAll);
    auto *clear = new QPushButton(QStringLiteral("Clear"), header);
    TextLinkStyle::apply(clear);
    clear->setAutoDefault(false);
    Focus::onPress(clear, Focus::Press::acts, &QPushButton::clicked, this, &PromptsEditor::clearSuggestions);
    headerRow->addWidget(clear);
    m_suggestionsBox->stack()->addWidget(header);
    // Many suggestions scroll inside the box (fitSuggestions()), so the box never pushes the list
    // away from the add field.
    m_suggestionScroll = new BoundedScroll(m_suggestionsBox);
    auto *entries = new QWidget;
    m_suggestionEntries = new QVBoxLayout(entries);
    m_suggestionEntries->setContentsMargins(0, 0, 0, 0);
    m_suggestionEntries->setSpacing(0);
    m_suggestionScroll->setWidget(entries);
    // The box's fill shows through: a scroll area fills its widget's background unless told not to.
    entries->setAutoFillBackground(false);
    m_suggestionsBox->stack()->addWidget(m_suggestionScroll);
    // Inside the outline, which a scroll bar would otherwise cover.
    m_suggestionsBox->stack()->setContentsMargins(1, 1, 1, 1);
    stack->addWidget(m_suggestionsBox);
}

// The list: a selection header over the rows, which are built as the lines need them.
void PromptsEditor::buildList(QVBoxLayout *stack)
{
    m_list = new RoundedPanel(Theme::card, 12, 0, 0, this);
    auto *selectionHeader = new HeaderBand(m_list);
    m_selectionHeader = selectionHeader;
    selectionHeader->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *headerLine = new QHBoxLayout(selectionHeader);
    headerLine->setContentsMargins(12, 8, 12, 8);
    headerLine->setSpacing(12);
    m_selectAll = new QCheckBox(selectionHeader);
    m_selectAll->setFont(Theme::textFont(TextStyle::callout, QFont::Medium));
    Focus::onPress(m_selectAll, Focus::Press::shows, &QCheckBox::clicked, this, [this](bool on) { selectAllVisible(on); });
    headerLine->addWidget(m_selectAll);
    headerLine->addStretch(1);
    m_tagAs = new FilterMenu(QStringLiteral("Tag as"), false, [this](QMenu *menu) {
        for (const QString &tag : kindTags)
            menu->addAction(u'#' + tag, this, [this, tag] { tagSelected(tag); });
        menu->addSeparator();
        menu->addAction(QStringLiteral("No tag"), this, [this] { tagSelected(std::nullopt); });
    }, selectionHeader);
    m_tagAs->setAutoDefault(false);
    headerLine->addWidget(m_tagAs);
    m_deleteButton = new QPushButton(selectionHeader);
    m_deleteButton->setAutoDefault(false);
    m_deleteButton->setFlat(true);
    m_deleteButton->setFont(Theme::textFont(TextStyle::callout, QFont::Medium));
    Focus::onPress(m_deleteButton, Focus::Press::acts, &QPushButton::clicked, this, &PromptsEditor::deleteSelected);
    headerLine->addWidget(m_deleteButton);
    // The header keeps the height of the buttons a selection shows, so the rows stay put under
    // the pointer when the first line is selected.
    for (QWidget *button : {static_cast<QWidget *>(m_tagAs), static_cast<QWidget *>(m_deleteButton)}) {
        QSizePolicy policy = button->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        button->setSizePolicy(policy);
    }
    m_list->stack()->addWidget(selectionHeader);
    m_list->stack()->addWidget(new Divider(1.0, m_list));
    m_rowStack = new QVBoxLayout;
    m_rowStack->setSpacing(0);
    m_list->stack()->addLayout(m_rowStack);
    stack->addWidget(m_list);
}

// State and derived values ---------------------------------------------------------

void PromptsEditor::setLines(const QStringList &lines)
{
    if (lines == m_lines)
        return;
    takeLines(lines);
}

void PromptsEditor::setStats(Stats stats)
{
    m_stats = std::move(stats);
    refreshList();
}

QStringList PromptsEditor::allTags(const QStringList &lines)
{
    QStringList tags;
    for (const QString &line : lines) {
        for (const QString &tag : parsePromptLine(line).tags) {
            if (!tags.contains(tag))
                tags.append(tag);
        }
    }
    std::sort(tags.begin(), tags.end(), text::less);
    return tags;
}

QList<int> PromptsEditor::visibleIndices() const
{
    QList<int> out;
    for (int i = 0; i < m_lines.size(); ++i) {
        if (!m_state.filter || parsePromptLine(m_lines[i]).tags.contains(*m_state.filter))
            out.append(i);
    }
    return out;
}

QStringList PromptsEditor::visibleTexts() const
{
    QStringList out;
    for (int i : visibleIndices())
        out.append(textOf(m_lines[i]));
    return out;
}

int PromptsEditor::selectedVisibleCount() const
{
    int n = 0;
    for (const QString &text : visibleTexts())
        n += m_state.selected.contains(text) ? 1 : 0;
    return n;
}

QString PromptsEditor::countText() const
{
    const qsizetype n = m_lines.size();
    return QString::number(n) + QStringLiteral(" prompt") + (n == 1 ? QString() : QStringLiteral("s"));
}

QString PromptsEditor::selectionTitle() const
{
    const int n = selectedVisibleCount();
    return n == 0 ? QStringLiteral("Select all") : QString::number(n) + QStringLiteral(" selected");
}

// Operations -------------------------------------------------------------------------

void PromptsEditor::edit(QStringList lines, const Taken &taken)
{
    if (m_tearingDown)
        return;
    Taken made = taken;
    made.before = m_lines;
    made.edit = ++m_lastEdit;
    takeLines(lines);
    Q_EMIT linesEdited(m_lines);
    keep(lines, made);
}

void PromptsEditor::edit(QStringList lines)
{
    edit(std::move(lines), Taken());
}

void PromptsEditor::awaitSettling(const Taken &taken)
{
    m_unsettled.append(taken);
}

void PromptsEditor::settle(const Taken &taken)
{
    m_unsettled.removeIf([&taken](const Taken &edit) { return edit.edit == taken.edit; });
}

QStringList PromptsEditor::shownWithTakenLines() const
{
    QStringList reference = m_lines;
    for (const Taken &edit : m_unsettled) {
        QSet<QString> listed;
        for (const QString &line : std::as_const(reference))
            listed.insert(text::canonical(textOf(line)));
        // Each line the edit took goes after the line it followed that is still listed, or first.
        QHash<QString, QStringList> takenAfter;
        QString anchor;
        for (const QString &line : edit.before) {
            const QString key = text::canonical(textOf(line));
            if (listed.contains(key))
                anchor = key;
            else
                takenAfter[anchor].append(line);
        }
        if (takenAfter.isEmpty())
            continue;
        QStringList merged = takenAfter.value(QString());
        for (const QString &line : std::as_const(reference)) {
            merged.append(line);
            merged.append(takenAfter.value(text::canonical(textOf(line))));
        }
        reference = std::move(merged);
    }
    return reference;
}

bool PromptsEditor::takenBackFrom(const PromptLineRow *row, const QString &line, quint64 id) const
{
    // Several awaited edits may have changed the row in turn (its words handed on as it was left,
    // then a tag chosen): the line coming back may be the one any of them started from.
    QString shown = row->line();
    for (auto edit = m_unsettled.crbegin(); edit != m_unsettled.crend(); ++edit) {
        if (edit->row == 0 || edit->row != id || edit->rowEdit != shown)
            continue;
        if (line == edit->rowLine)
            return true;
        shown = edit->rowLine;
    }
    return false;
}

void PromptsEditor::keep(const QStringList &, const Taken &)
{
    // The host keeps the lines it is handed through linesEdited().
}

void PromptsEditor::giveBack(const Taken &taken)
{
    if (m_tearingDown)
        return;
    // Later edits still awaited took the row's line as this one gave it (a tag chosen right after
    // the words it hands on); the store now has them start from the line it took back, and so
    // must they here, or the line coming back would lose its place and the row what was typed.
    if (taken.row != 0) {
        for (Taken &later : m_unsettled) {
            if (later.edit <= taken.edit)
                continue;
            if (const qsizetype at = later.before.indexOf(taken.rowEdit); at >= 0)
                later.before[at] = taken.rowLine;
            if (later.row == taken.row && later.rowLine == taken.rowEdit)
                later.rowLine = taken.rowLine;
        }
    }
    QSet<QString> listed;
    for (const QString &line : std::as_const(m_lines))
        listed.insert(line);
    bool changed = false;
    if (!taken.typed.isEmpty()) {
        const QString line = addedLine(taken.typed);
        const QString key = textOf(line).toLower();
        const bool known = std::any_of(m_lines.cbegin(), m_lines.cend(),
                                       [&key](const QString &l) { return textOf(l).toLower() == key; });
        if (m_addField->text().isEmpty()) {
            m_addField->setText(taken.typed);
        } else if (!known && addedLine(m_addField->text()) != line && !m_state.suggestions.contains(line)) {
            // The field holds what was typed since, or another refused line: this one waits first
            // among the suggestions, to be tracked again.
            m_state.suggestions.prepend(line);
            changed = true;
        }
    }
    for (const auto &[at, suggestion] : taken.suggestions) {
        if (listed.contains(suggestion) || m_state.suggestions.contains(suggestion))
            continue;
        m_state.suggestions.insert(std::clamp<qsizetype>(at, 0, m_state.suggestions.size()), suggestion);
        changed = true;
    }
    if (changed)
        refreshSuggestions();
}

void PromptsEditor::showStored(QStringList lines, Stats stats)
{
    if (m_tearingDown)
        return;
    m_stats = std::move(stats);
    // A line that a refused edit took back stands where it stood, not after the others.
    lines = inShownOrder(lines, m_unsettled.isEmpty() ? m_lines : shownWithTakenLines());
    if (lines != m_lines)
        takeLines(std::move(lines));
    else
        refreshList();
}

void PromptsEditor::takeLines(QStringList lines)
{
    // The selection follows the texts of a list that stays on screen.
    if (!m_lines.isEmpty() && !lines.isEmpty())
        pruneSelection(lines);
    m_ids = idsFor(lines);
    m_lines = std::move(lines);
    refresh();
}

QList<quint64> PromptsEditor::idsFor(const QStringList &lines)
{
    const QStringList &old = m_lines;
    QList<quint64> ids(lines.size(), 0);
    // The same lines at both ends.
    qsizetype head = 0;
    while (head < old.size() && head < lines.size() && old[head] == lines[head]) {
        ids[head] = m_ids[head];
        ++head;
    }
    qsizetype oldEnd = old.size();
    qsizetype newEnd = lines.size();
    while (oldEnd > head && newEnd > head && old[oldEnd - 1] == lines[newEnd - 1])
        ids[--newEnd] = m_ids[--oldEnd];
    // Between them, the same lines in their order...
    QHash<QString, QList<qsizetype>> oldAt;
    for (qsizetype i = head; i < oldEnd; ++i)
        oldAt[old[i]].append(i);
    QList<std::pair<qsizetype, qsizetype>> kept{{head - 1, head - 1}}; // (old, new) positions
    for (qsizetype j = head; j < newEnd; ++j) {
        const auto found = oldAt.find(lines[j]);
        if (found == oldAt.end())
            continue;
        QList<qsizetype> &candidates = *found;
        while (!candidates.isEmpty() && candidates.first() <= kept.last().first)
            candidates.removeFirst();
        if (candidates.isEmpty())
            continue;
        const qsizetype i = candidates.takeFirst();
        ids[j] = m_ids[i];
        kept.append({i, j});
    }
    kept.append({oldEnd, newEnd});
    // ...and each line left over between two kept ones in the place of one that was there.
    for (qsizetype k = 1; k < kept.size(); ++k) {
        const auto [oldBefore, newBefore] = kept[k - 1];
        const auto [oldAfter, newAfter] = kept[k];
        for (qsizetype d = 1; newBefore + d < newAfter; ++d)
            ids[newBefore + d] = oldBefore + d < oldAfter ? m_ids[oldBefore + d] : ++m_lastId;
    }
    return ids;
}

void PromptsEditor::pruneSelection(const QStringList &lines)
{
    QSet<QString> texts;
    for (const QString &line : lines)
        texts.insert(textOf(line));
    m_state.selected.intersect(texts);
}

void PromptsEditor::setNewPrompt(const QString &text)
{
    m_addField->setText(text);
}

void PromptsEditor::addPrompt()
{
    const QString line = addedLine(m_state.newPrompt);
    if (line.isEmpty())
        return;
    const QString key = textOf(line).toLower();
    const bool listed = std::any_of(m_lines.cbegin(), m_lines.cend(),
                                    [&key](const QString &l) { return textOf(l).toLower() == key; });
    const QString typed = m_addField->text();
    m_addField->clear();
    if (listed)
        return;
    QStringList lines = m_lines;
    lines.prepend(line);
    Taken taken;
    taken.typed = typed;
    edit(lines, taken);
    // The sheet around may have the new line below its edge, under the field it was typed in: it
    // is brought into view once the list has made room for it.
    QTimer::singleShot(0, this, [this, id = m_ids.value(0)] { bringIntoView(id); });
}

QScrollArea *PromptsEditor::enclosingView() const
{
    for (QWidget *up = parentWidget(); up; up = up->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(up))
            return area;
    }
    return nullptr;
}

void PromptsEditor::bringIntoView(quint64 id)
{
    const auto row = std::find_if(m_rows.cbegin(), m_rows.cend(), [id](PromptLineRow *r) { return r->id() == id; });
    QScrollArea *area = enclosingView();
    if (row == m_rows.cend() || !(*row)->isVisible() || !area)
        return;
    area->ensureWidgetVisible(*row, 0, 0);
    // The field the line was typed in keeps the keyboard, and stays in view.
    area->ensureWidgetVisible(m_addField, 0, 0);
}

void PromptsEditor::commit(const QString &line, int position)
{
    if (m_tearingDown || position < 0 || position >= m_lines.size() || m_lines[position] == line)
        return;
    if (textOf(line).isEmpty()) {
        remove(position);
        return;
    }
    QStringList lines = m_lines;
    lines[position] = line;
    Taken taken;
    taken.row = m_ids[position];
    taken.rowLine = m_lines[position];
    taken.rowEdit = line;
    edit(lines, taken);
}

void PromptsEditor::remove(int position)
{
    if (m_tearingDown || position < 0 || position >= m_lines.size())
        return;
    // The row goes with its line, and its keyboard to the editor's quiet place.
    const quint64 id = m_ids[position];
    Focus::keepThrough(
        m_list,
        [this, id] {
            // The row's field, left as the editor took the keyboard, may have handed the same
            // removal on already.
            const qsizetype at = m_ids.indexOf(id);
            if (at < 0)
                return;
            QStringList lines = m_lines;
            lines.removeAt(at);
            edit(lines);
        });
}

void PromptsEditor::tagSelected(const std::optional<QString> &tag)
{
    QStringList lines;
    for (const QString &line : std::as_const(m_lines)) {
        const QString text = textOf(line);
        if (m_state.selected.contains(text))
            lines.append(tag ? text + QStringLiteral(" #") + *tag : text);
        else
            lines.append(line);
    }
    // Under a filter the lines tagged may leave the view, and the menu with the selection.
    Focus::keepThrough(m_tagAs, [&] { edit(lines); });
}

void PromptsEditor::deleteSelected()
{
    QStringList lines;
    for (const QString &line : std::as_const(m_lines)) {
        if (!m_state.selected.contains(textOf(line)))
            lines.append(line);
    }
    m_state.selected.clear();
    // The button hides with the selection.
    Focus::keepThrough(m_deleteButton, [&] { edit(lines); });
}

void PromptsEditor::askForSuggestions()
{
    if (m_state.suggesting || !m_suggest)
        return;
    m_state.suggesting = true;
    m_state.suggestError.reset();
    refreshSuggestRow();

    // What is listed now; lines added while waiting are not compared.
    QSet<QString> known;
    for (const QString &line : std::as_const(m_lines))
        known.insert(textOf(line).toLower());
    std::optional<QCoro::Task<QStringList>> request;
    try {
        request.emplace(m_suggest());
    } catch (...) {
        request.emplace(failedRequest(std::current_exception()));
    }
    // Whatever the ideas' way back throws is told on the editor's own line, where they were asked for.
    startForUser(*this, runSuggestions(QPointer<PromptsEditor>(this), std::move(*request), std::move(known)),
                 [](QObject &receiver, const QString &sentence) {
                     auto &editor = static_cast<PromptsEditor &>(receiver);
                     editor.m_state.suggestError = sentence;
                     editor.m_state.suggesting = false;
                     editor.refresh();
                 });
}

QCoro::Task<> PromptsEditor::runSuggestions(QPointer<PromptsEditor> self, QCoro::Task<QStringList> request,
                                            QSet<QString> known)
{
    QStringList ideas;
    std::optional<QString> failure;
    try {
        ideas = co_await std::move(request);
    } catch (...) {
        failure = describe(std::current_exception(), QStringLiteral("The ideas didn't come back."));
    }
    // The editor may have closed while the ideas were on their way.
    if (!self || self->m_tearingDown)
        co_return;
    PromptsEditor &editor = *self;
    if (failure) {
        editor.m_state.suggestError = failure;
    } else {
        QStringList fresh;
        for (const QString &idea : std::as_const(ideas)) {
            if (!known.contains(textOf(idea).toLower()))
                fresh.append(idea);
        }
        editor.m_state.suggestions = cleanPromptTexts(editor.m_state.suggestions + fresh);
        if (fresh.isEmpty())
            editor.m_state.suggestError = QStringLiteral("No new ideas this time.");
    }
    editor.m_state.suggesting = false;
    editor.refresh();
    Q_EMIT editor.suggestionsSettled();
}

void PromptsEditor::trackSuggestion(const QString &suggestion)
{
    const qsizetype at = m_state.suggestions.indexOf(suggestion);
    Focus::keepThrough(m_suggestionsBox, [&] {
        m_state.suggestions.removeAll(suggestion);
        QStringList lines = m_lines;
        lines.append(suggestion);
        Taken taken;
        taken.suggestions.append({at, suggestion});
        edit(lines, taken);
    });
}

void PromptsEditor::dismissSuggestion(const QString &suggestion)
{
    Focus::keepThrough(m_suggestionsBox, [&] {
        m_state.suggestions.removeAll(suggestion);
        refreshSuggestions();
    });
}

void PromptsEditor::addAllSuggestions()
{
    Focus::keepThrough(m_suggestionsBox, [this] {
        QStringList lines = m_lines + m_state.suggestions;
        Taken taken;
        for (qsizetype i = 0; i < m_state.suggestions.size(); ++i)
            taken.suggestions.append({i, m_state.suggestions[i]});
        m_state.suggestions.clear();
        edit(lines, taken);
    });
}

void PromptsEditor::clearSuggestions()
{
    Focus::keepThrough(m_suggestionsBox, [this] {
        m_state.suggestions.clear();
        refreshSuggestions();
    });
}

void PromptsEditor::setFilter(const std::optional<QString> &tag)
{
    m_state.filter = tag;
    refresh();
}

void PromptsEditor::setSelected(const QString &text, bool selected)
{
    if (selected)
        m_state.selected.insert(text);
    else
        m_state.selected.remove(text);
    refreshList();
}

void PromptsEditor::handOnEdit()
{
    QWidget *focus = window()->focusWidget();
    for (PromptLineRow *row : std::as_const(m_rows)) {
        if (row->field() == focus) {
            row->commitText();
            return;
        }
    }
}

void PromptsEditor::selectAllVisible(bool selected)
{
    for (const QString &text : visibleTexts()) {
        if (selected)
            m_state.selected.insert(text);
        else
            m_state.selected.remove(text);
    }
    refreshList();
}

// Showing the state -------------------------------------------------------------------

void PromptsEditor::refresh()
{
    m_addButton->setEnabled(!addedLine(m_state.newPrompt).isEmpty());
    refreshSuggestRow();
    const auto rest = [this] {
        refreshFilter();
        refreshSuggestions();
        refreshList();
    };
    // The picker goes, and its filter with it, once fewer than two tags are left, perhaps while it
    // has the keyboard (a sync arriving).
    if (m_tagFilter->isVisibleTo(this) && allTags(m_lines).size() < 2)
        Focus::keepThrough(m_tagFilter, rest);
    else
        rest();
    // The list's first line, which the bound of the suggestions leaves room for, may have come or
    // gone.
    fitSuggestions();
}

void PromptsEditor::refreshSuggestRow()
{
    m_suggestButton->setText(m_state.suggesting ? QStringLiteral("Thinking\u2026") : QStringLiteral("Suggest Prompts"));
    m_suggestButton->setIcon(glyphIcon(QStringLiteral("sparkles"), 14, Theme::ink.color()));
    // The button is off while the ideas are on their way; the keyboard it held waits in the
    // editor's quiet place and stays there.
    m_busy->setVisible(m_state.suggesting);
    m_suggestButton->setEnabled(!m_state.suggesting);
    // Both change in place: a block swapped for a new one would leave the old on screen until its
    // deletion, which waits while a menu's own event loop runs.
    const QString error = m_state.suggestError.value_or(QString());
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    m_count->setText(countText());
}

void PromptsEditor::refreshFilter()
{
    const QStringList tags = allTags(m_lines);
    // Only the picker shows the filter and takes it away: it goes with the picker, and every line
    // shows again.
    if (tags.size() < 2)
        m_state.filter.reset();
    QStringList entries = tags;
    // A filter chosen earlier stays in force while the picker shows, so the picker keeps naming it.
    if (m_state.filter && !entries.contains(*m_state.filter))
        entries.append(*m_state.filter);
    QStringList shown;
    for (int i = 1; i < m_tagFilter->count(); ++i)
        shown.append(m_tagFilter->itemData(i).toString());
    if (shown != entries || m_tagFilter->count() == 0) {
        const QSignalBlocker quiet(m_tagFilter);
        m_tagFilter->clear();
        m_tagFilter->addItem(QStringLiteral("All tags"), QVariant());
        // A tag from outside can be any length: an entry wider than `widestTagEntry` ends in "…",
        // whole in its tooltip.
        for (const QString &tag : entries) {
            const QString title = FilterMenu::tagTitle(tag);
            const QString item = elided(title, m_tagFilter->font(), widestTagEntry);
            m_tagFilter->addItem(item, tag);
            if (item != title)
                m_tagFilter->setItemData(m_tagFilter->count() - 1, plainToolTip(title), Qt::ToolTipRole);
        }
    }
    const int current = m_state.filter ? m_tagFilter->findData(*m_state.filter) : 0;
    m_tagFilter->setCurrentIndex(std::max(0, current));
    m_tagFilter->setVisible(tags.size() >= 2);
}

void PromptsEditor::refreshSuggestions()
{
    if (m_shownSuggestions != m_state.suggestions) {
        clearLayout(m_suggestionEntries);
        m_suggestionButtons.clear();
        for (const QString &suggestion : std::as_const(m_state.suggestions)) {
            m_suggestionEntries->addWidget(new Divider(1.0, m_suggestionScroll->widget()));
            auto *entry = new QWidget(m_suggestionScroll->widget());
            auto *line = new QHBoxLayout(entry);
            line->setContentsMargins(12, 8, 12, 8);
            line->setSpacing(10);
            auto *track = new PictogramButton(PictogramDress::patch, QStringLiteral("plus.circle.fill"), 15, Theme::sun,
                                              QStringLiteral("Track this prompt"), entry);
            Focus::onPress(track, Focus::Press::acts, &QAbstractButton::clicked, this, [this, suggestion] { trackSuggestion(suggestion); });
            line->addWidget(track, 0, Qt::AlignVCenter);
            line->addWidget(new PromptText(suggestion, entry), 1);
            line->addSpacing(6);
            auto *dismiss = new PictogramButton(PictogramDress::patch, QStringLiteral("xmark"), 11, Theme::muted,
                                                QStringLiteral("Not this one"), entry);
            Focus::onPress(dismiss, Focus::Press::acts, &QAbstractButton::clicked, this, [this, suggestion] { dismissSuggestion(suggestion); });
            line->addWidget(dismiss, 0, Qt::AlignVCenter);
            m_suggestionButtons.append(std::pair<QAbstractButton *, QAbstractButton *>(track, dismiss));
            m_suggestionEntries->addWidget(entry);
        }
        m_shownSuggestions = m_state.suggestions;
    }
    m_suggestionsBox->setVisible(!m_state.suggestions.isEmpty());
}

void PromptsEditor::fitSuggestions()
{
    if (!m_view) {
        m_suggestionScroll->setBound(QWIDGETSIZE_MAX);
        return;
    }
    // Between the top of the add field and the bottom of the list's first line, all but the
    // suggestions; a line added shows first in the list.
    const int spacing = layout()->spacing();
    const auto shown = [](const QWidget *widget) {
        return widget->height() > 0 ? widget->height() : widget->sizeHint().height();
    };
    const int above = m_addRow->geometry().height() + spacing + m_suggestRow->geometry().height() + spacing
        + shown(m_suggestionsHeader);
    int firstLine = m_empty->sizeHint().height();
    if (!m_rows.isEmpty())
        firstLine = shown(m_selectionHeader) + 1 + shown(m_rows.first());
    // The box's edge lines, above and below.
    const int below = 2 + spacing + firstLine;
    // At least one suggestion (the divider above it and its entry) shows, however low the view.
    int one = 0;
    if (m_suggestionEntries->count() >= 2)
        one = m_suggestionEntries->itemAt(0)->sizeHint().height() + m_suggestionEntries->itemAt(1)->sizeHint().height();
    m_suggestionScroll->setBound(std::max(m_view->viewport()->height() - above - below, one));
}

void PromptsEditor::refreshList()
{
    m_list->setVisible(!m_lines.isEmpty());
    m_empty->setVisible(m_lines.isEmpty());

    const int n = selectedVisibleCount();
    const QStringList texts = visibleTexts();
    m_selectAll->setText(selectionTitle());
    m_selectAll->setChecked(!texts.isEmpty() && n == texts.size());
    m_tagAs->setVisible(n >= 1);
    m_deleteButton->setVisible(n >= 1);
    m_deleteButton->setText(QStringLiteral("Delete ") + QString::number(n));
    m_deleteButton->setIcon(glyphIcon(QStringLiteral("trash"), 13, QColor(220, 38, 38)));
    QPalette red = m_deleteButton->palette();
    red.setColor(QPalette::ButtonText, QColor(220, 38, 38));
    m_deleteButton->setPalette(red);

    m_visible = visibleIndices();
    // A line gone takes its own row along, and the rows after it go on showing their lines: a click
    // on its way to one of them (whose press ended an edit that removed a line) lands on the line
    // that was under the pointer.
    const QSet<quint64> ids(m_ids.cbegin(), m_ids.cend());
    for (qsizetype k = m_rows.size() - 1; k >= 0; --k) {
        if (!ids.contains(m_rows[k]->id()))
            dropRow(k);
    }
    while (m_rows.size() > m_visible.size())
        dropRow(m_rows.size() - 1);
    for (int k = 0; k < m_rows.size(); ++k)
        showRow(k, m_visible[k]);
    const qsizetype missing = m_visible.size() - m_rows.size();
    if (missing > 0 && (missing <= laterRowBatch || m_rows.size() < rowsToFillTheScreen()))
        buildMoreRows();
    else if (missing > 0)
        m_moreRows.start();
    for (int k = 0; k < m_dividers.size(); ++k)
        m_dividers[k]->setVisible(k + 1 < m_visible.size());
}

void PromptsEditor::buildMoreRows()
{
    // Rows made while the list is on screen cost more (each is polished and shown at once), so
    // those come a few per turn, keeping every turn within a frame or two.
    const auto buildOne = [this] {
        PromptLineRow *row = makeRow();
        showRow(int(m_rows.size() - 1), m_visible[m_rows.size() - 1]);
        row->show();
    };
    if (m_rows.isEmpty() && !m_visible.isEmpty())
        buildOne();
    const qsizetype batch = isVisible() ? laterRowBatch : rowsToFillTheScreen() - m_rows.size();
    const qsizetype target = std::min<qsizetype>(m_visible.size(), m_rows.size() + std::max<qsizetype>(batch, 0));
    while (m_rows.size() < target)
        buildOne();

    for (int k = 0; k < m_dividers.size(); ++k)
        m_dividers[k]->setVisible(k + 1 < m_visible.size());
    if (m_rows.size() < m_visible.size())
        m_moreRows.start();
}

// The rows a view as tall as the screen shows at most, were every row as low as the lowest built:
// the first frame needs no more.
qsizetype PromptsEditor::rowsToFillTheScreen() const
{
    if (m_rows.isEmpty())
        return 1;
    int rowHeight = m_rows.first()->sizeHint().height();
    for (const PromptLineRow *row : m_rows)
        rowHeight = std::min(rowHeight, row->sizeHint().height());
    const QScreen *shownOn = screen();
    const int height = shownOn ? shownOn->availableGeometry().height() : 1080;
    return height / std::max(rowHeight + 1, 1) + 1;
}

PromptLineRow *PromptsEditor::makeRow()
{
    auto *row = new PromptLineRow(m_list);
    auto *divider = new Divider(1.0, m_list);
    m_rowStack->addWidget(row);
    m_rowStack->addWidget(divider);
    m_rows.append(row);
    m_dividers.append(divider);
    row->setActions([this](quint64 id, const QString &line) { commit(line, int(positionOf(id))); },
                    [this](quint64 id) { remove(int(positionOf(id))); },
                    [this](quint64 id, bool on) {
                        const qsizetype at = positionOf(id);
                        if (at >= 0)
                            setSelected(textOf(m_lines[at]), on);
                        else
                            refreshList();
                    });
    return row;
}

void PromptsEditor::dropRow(qsizetype k)
{
    PromptLineRow *row = m_rows.takeAt(k);
    QWidget *divider = m_dividers.takeAt(k);
    // The row may be the one whose edit led here: it goes once the edit is over.
    row->detach();
    retireWidget(row);
    retireWidget(divider);
}

void PromptsEditor::showRow(int visiblePosition, int lineIndex)
{
    PromptLineRow *row = m_rows[visiblePosition];
    const QString &line = m_lines[lineIndex];
    // Filled with another line (its own filtered out or gone), the row is another line's: the
    // keyboard on it waits in the quiet place.
    if (const QWidget *focus = window()->focusWidget();
        focus && row->isAncestorOf(focus) && row->id() != 0 && row->id() != m_ids[lineIndex])
        Focus::rest(row);
    row->setLine(line, m_ids[lineIndex], takenBackFrom(row, line, m_ids[lineIndex]));
    const QString text = textOf(line);
    const auto stat = m_stats.constFind(text);
    row->setStat(stat == m_stats.cend() ? std::nullopt : std::optional(*stat));
    row->setSelected(m_state.selected.contains(text));
}

QList<PromptLineRow *> PromptsEditor::rows() const
{
    return m_rows;
}

QPushButton *PromptsEditor::tagAsButton() const
{
    return m_tagAs;
}

QWidget *PromptsEditor::suggestionsBox() const
{
    return m_suggestionsBox;
}

QWidget *PromptsEditor::emptyText() const
{
    return m_empty;
}

QString PromptsEditor::shownError() const
{
    return m_error->isVisibleTo(this) ? m_error->text() : QString();
}

} // namespace corvane
