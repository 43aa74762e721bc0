#include "ProjectEditor.h"

#include "PromptsEditor.h"
#include "analysis/Catalogue.h"
#include "app/AppModel.h"
#include "app/Detached.h"
#include "base/Text.h"
#include "model/PromptLine.h"
#include "ui/theme/ClearLayout.h"
#include "ui/theme/Divider.h"
#include "ui/theme/Focus.h"
#include "ui/theme/RoundedPanel.h"
#include "ui/theme/Shapes.h"
#include "ui/theme/SunButtonStyle.h"
#include "ui/theme/Switch.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QValidator>
#include <QtMath>

#include <algorithm>
#include <functional>
#include <optional>

namespace corvane {

namespace {

constexpr int fewestSamples = 1;
constexpr int mostSamples = 10;
constexpr int defaultSamples = 5;
// A name too long to edit shows as much of it as this many points hold, with the other names
// beside it.
constexpr int cutNameWidth = 200;

// A model's audience on a capsule of the selection colour, in the caption style at medium weight.
class AudienceCapsule : public QWidget {
public:
    AudienceCapsule(QString text, QWidget *parent) : QWidget(parent), m_text(std::move(text))
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(Theme::textFont(TextStyle::caption, QFont::Medium));
        return QSize(qCeil(metrics.horizontalAdvance(m_text)) + 14, qCeil(metrics.height()) + 4);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::selection.color());
        painter.drawPath(capsule(QRectF(rect())));
        painter.setFont(Theme::textFont(TextStyle::caption, QFont::Medium));
        painter.setPen(Theme::ink.color());
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

QLabel *plainLabel(const QString &text, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    return label;
}

// A footer under a section: the caption style in the muted colour, wrapping.
QLabel *footer(const QString &text, QWidget *parent)
{
    auto *label = plainLabel(text, Theme::textFont(TextStyle::caption), parent);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setContentsMargins(4, 0, 4, 0);
    return label;
}

// One section of the grouped form: an optional header, a card of rows and an optional footer.
struct Section {
    QVBoxLayout *outer;
    RoundedPanel *card;
};

Section addSection(QVBoxLayout *form, QWidget *parent, const QString &header)
{
    auto *outer = new QVBoxLayout;
    outer->setSpacing(6);
    if (!header.isEmpty()) {
        auto *title = plainLabel(header, Theme::textFont(TextStyle::headline), parent);
        title->setContentsMargins(4, 0, 4, 0);
        outer->addWidget(title);
    }
    auto *card = new RoundedPanel(Theme::card, 10, 12, 10, parent);
    outer->addWidget(card);
    form->addLayout(outer);
    return {outer, card};
}

QString trimmedBlankOrEmpty(const QString &text)
{
    return text::trimmedBlanks(text);
}

} // namespace

ProjectEditor::ProjectEditor(AppModel &model, Target target, std::optional<ProjectDraft> draft, QString summary,
                             QString problem, QWidget *parent)
    : QWidget(parent), m_model(model), m_target(std::move(target))
{
    setFixedWidth(formWidth);
    setMinimumHeight(minimumFormHeight);
    load(draft);
    build(summary, problem);
    showState();
    // Where the keyboard waits when a control it was on goes or is busy with its work (Save).
    Focus::addQuietPlace(this);

    connect(&m_model, &AppModel::openAIKeyChanged, this, &ProjectEditor::refreshConfirm);
    connect(&m_model.chatGPTConnection(), &ChatGPTConnection::accountChanged, this, &ProjectEditor::refreshConfirm);
    connect(&m_model, &AppModel::availableModelsChanged, this, &ProjectEditor::buildModels);
}

ProjectEditor::~ProjectEditor()
{
    // The prompts editor goes after this object's state: nothing it says on the way reaches here.
    if (m_promptsEditor)
        m_promptsEditor->disconnect(this);
}

// The form's values --------------------------------------------------------------------

QStringList ProjectEditor::commaList(const QString &text)
{
    QStringList names;
    for (const QString &entry : text.split(u',', Qt::SkipEmptyParts)) {
        const QString name = text::trimmedBlanks(entry);
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

// A names field's text read as names, each cut name as shown standing for its whole name, and each
// name with a comma in it as it came (sync, an import, research) standing for itself, one name;
// and the guard that keeps each such name whole: an edit that would change one only in part
// (typing or pasting inside it or against either end of it, deleting part of it) is refused, and
// the field keeps its text as it was. Taking one out whole, as with every letter of it selected, is
// an edit like any other. What the user types is split on its commas.
class ProjectEditor::CutNames : public QValidator {
public:
    // `names` are the field's names as its text shows them, one after another with ", " between;
    // `refused` hears of each edit refused (true) and each one taken (false).
    CutNames(QLineEdit *field, const QList<CutName> &names, std::function<void(bool refused)> refused)
        : QValidator(field), m_refused(std::move(refused)), m_text(field->text()), m_cursor(field->cursorPosition())
    {
        // Read from the names themselves, not the text: a name with a comma in it is one, even
        // beside names that its parts are.
        qsizetype at = 0;
        for (const CutName &name : names) {
            qsizetype cut = -1;
            if (name.shown != name.whole || name.whole.contains(u',')) {
                cut = m_cuts.size();
                m_cuts.append(name);
            }
            m_entries.append({at, at + name.shown.size(), cut});
            at += name.shown.size() + 2;
        }
        // Where the caret was before an edit, to put it back there when the edit is refused.
        connect(field, &QLineEdit::cursorPositionChanged, this, [this](int, int now) { m_cursor = now; });
    }

    State validate(QString &input, int &pos) const override
    {
        if (input == m_text)
            return Acceptable;
        if (const std::optional<QList<Entry>> kept = keptWhole(input)) {
            m_text = input;
            m_entries = *kept;
            m_refused(false);
            return Acceptable;
        }
        // The field puts the text it had back in place of the edit.
        input = m_text;
        pos = std::clamp<int>(m_cursor, 0, int(m_text.size()));
        m_refused(true);
        return Acceptable;
    }

    QStringList names(const QString &text) const
    {
        QStringList names;
        for (const Entry &entry : text == m_text ? m_entries : entriesIn(text)) {
            if (entry.cut >= 0) {
                names.append(m_cuts[entry.cut].whole);
                continue;
            }
            const QString name = text::trimmedBlanks(text.mid(entry.start, entry.end - entry.start));
            if (!name.isEmpty())
                names.append(name);
        }
        return names;
    }

private:
    // One name of the text: where it starts and ends, and the name kept as one it is as shown (-1:
    // none).
    struct Entry {
        qsizetype start = 0;
        qsizetype end = 0;
        qsizetype cut = -1;
    };

    // The names of `text` between its commas, but for a cut name as shown, which runs up to the
    // comma after it whatever commas it holds itself. Each cut name shown stands for a cut name
    // not taken yet that shows so, else for the first that does (a copy of it).
    QList<Entry> entriesIn(QStringView text) const
    {
        const auto blankAt = [text](qsizetype i) { return i < text.size() && (text[i] == u' ' || text[i] == u'\t'); };
        QList<bool> taken(m_cuts.size(), false);
        QList<Entry> entries;
        qsizetype at = 0;
        while (at < text.size()) {
            while (blankAt(at))
                ++at;
            qsizetype cut = -1;
            for (qsizetype k = 0; k < m_cuts.size(); ++k) {
                if (!text.mid(at).startsWith(m_cuts[k].shown) || (cut >= 0 && (!taken[cut] || taken[k])))
                    continue;
                qsizetype end = at + m_cuts[k].shown.size();
                while (blankAt(end))
                    ++end;
                if (end == text.size() || text[end] == u',')
                    cut = k;
            }
            if (cut >= 0) {
                taken[cut] = true;
                const qsizetype end = at + m_cuts[cut].shown.size();
                entries.append({at, end, cut});
                at = end;
                while (blankAt(at))
                    ++at;
                ++at;
                continue;
            }
            qsizetype end = text.indexOf(u',', at);
            if (end < 0)
                end = text.size();
            entries.append({at, end, -1});
            at = end + 1;
        }
        return entries;
    }

    // The names of `text`, an edit of the field's text, when every cut name the field holds is
    // either left as it is, in its place, or taken out whole; none when the edit changes one in
    // part or runs it into the text beside it. A name with a comma in it is kept as a cut name is.
    std::optional<QList<Entry>> keptWhole(const QString &text) const
    {
        // The edit replaced [from, to) of the old text.
        const qsizetype shorter = std::min(m_text.size(), text.size());
        qsizetype from = 0;
        while (from < shorter && m_text[from] == text[from])
            ++from;
        qsizetype same = 0;
        while (same < shorter - from && m_text[m_text.size() - 1 - same] == text[text.size() - 1 - same])
            ++same;
        const qsizetype to = m_text.size() - same;
        const qsizetype shift = text.size() - m_text.size();

        // The text between the commas that part the names on either side of the edit, [first,
        // last) of the old text, is read again; the names beyond them stay the names they were.
        qsizetype first = 0;
        qsizetype last = m_text.size();
        for (const Entry &entry : m_entries) {
            const qsizetype comma = m_text.indexOf(u',', entry.end);
            if (comma < 0)
                break;
            if (comma < from) {
                first = comma + 1;
            } else if (comma >= to) {
                last = comma;
                break;
            }
        }
        QList<Entry> entries;
        QList<bool> kept;
        for (const Entry &old : m_entries) {
            if (old.start < first) {
                entries.append(old);
                kept.append(old.cut >= 0);
            }
        }
        const qsizetype reread = entries.size();
        for (Entry entry : entriesIn(QStringView(text).mid(first, last + shift - first))) {
            entry.start += first;
            entry.end += first;
            entries.append(entry);
            kept.append(false);
        }
        const qsizetype beyond = entries.size();
        for (const Entry &old : m_entries) {
            if (old.start > last) {
                entries.append({old.start + shift, old.end + shift, old.cut});
                kept.append(old.cut >= 0);
            }
        }

        for (const Entry &old : m_entries) {
            if (old.cut < 0 || old.start < first || old.start > last
                || (from <= old.start && old.end <= to && from < to))
                continue;
            if (old.end > from && old.start < to)
                return std::nullopt;
            const qsizetype start = old.start >= to ? old.start + shift : old.start;
            const auto found =
                std::find_if(entries.begin() + reread, entries.begin() + beyond, [&](const Entry &entry) {
                    return entry.start == start && entry.cut >= 0 && m_cuts[entry.cut].shown == m_cuts[old.cut].shown;
                });
            if (found == entries.begin() + beyond)
                return std::nullopt;
            // Still the same name, whichever of its namesakes the text alone would take it for.
            found->cut = old.cut;
            kept[found - entries.begin()] = true;
        }
        // A cut name that comes in as shown (pasted, or back with an undo) stands for the first one
        // that shows so and no other name stands for, or else for a copy of the first.
        QList<bool> used(m_cuts.size(), false);
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (kept[i])
                used[entries[i].cut] = true;
        }
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (entries[i].cut < 0 || kept[i])
                continue;
            const QString &shown = m_cuts[entries[i].cut].shown;
            qsizetype pick = -1;
            for (qsizetype k = 0; k < m_cuts.size(); ++k) {
                if (m_cuts[k].shown == shown && (pick < 0 || (used[pick] && !used[k])))
                    pick = k;
            }
            entries[i].cut = pick;
            used[pick] = true;
        }
        return entries;
    }

    // The names kept as one: cut short, or with a comma in them.
    QList<CutName> m_cuts;
    std::function<void(bool)> m_refused;
    // The text last taken and its names.
    mutable QString m_text;
    mutable QList<Entry> m_entries;
    int m_cursor = 0;
};

QStringList ProjectEditor::namesIn(const QLineEdit *field, const CutNames *cuts)
{
    return cuts ? cuts->names(field->text()) : commaList(field->text());
}

int ProjectEditor::requestCount() const
{
    return int(m_prompts.size()) * m_samples * std::max(1, int(m_models.size()));
}

QString ProjectEditor::requestLine() const
{
    return QString::number(requestCount()) + QStringLiteral(" requests to your ChatGPT plan per check (")
        + QString::number(m_prompts.size()) + QStringLiteral(" prompts \u00D7 ") + QString::number(m_samples)
        + QStringLiteral(" answers \u00D7 ") + QString::number(std::max(1, int(m_models.size())))
        + QStringLiteral(" model") + (m_models.size() == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(").");
}

ProjectDraft ProjectEditor::draft() const
{
    // A field cut short holds the text it started with.
    const auto typed = [](const QLineEdit *field, const QString &loaded) {
        return field->isReadOnly() ? loaded : field->text();
    };
    ProjectDraft d;
    d.brand = typed(m_brand, m_loaded.brand);
    // As typed: what may be fetched from it is the research's decision.
    d.website = typed(m_website, m_loaded.website);
    d.country = typed(m_country, m_loaded.country);
    // A names field cut short holds the names it started with, each as it came.
    d.aliases = m_aliases->isReadOnly() ? m_loaded.aliasNames : namesIn(m_aliases, m_cutAliases);
    d.competitors = m_competitors->isReadOnly() ? m_loaded.competitorNames : namesIn(m_competitors, m_cutCompetitors);
    d.promptLines = m_prompts;
    d.schedule = m_schedule;
    d.samples = m_samples;
    d.models = m_models;
    return d;
}

QString ProjectEditor::confirmTitle() const
{
    if (!m_target.isNew())
        return QStringLiteral("Save");
    return m_model.billingPath() ? QStringLiteral("Create and Check") : QStringLiteral("Create");
}

bool ProjectEditor::canConfirm() const
{
    return !trimmedBlankOrEmpty(m_brand->text()).isEmpty() && !m_prompts.isEmpty();
}

// Filling the form ----------------------------------------------------------------------

void ProjectEditor::load(const std::optional<ProjectDraft> &initial)
{
    QString &brand = m_loaded.brand, &website = m_loaded.website, &country = m_loaded.country;
    if (initial) {
        brand = initial->brand;
        website = initial->website;
        country = initial->country;
        m_loaded.aliasNames = initial->aliases;
        m_loaded.competitorNames = initial->competitors;
        m_prompts = initial->promptLines;
        m_schedule = initial->schedule;
        m_samples = initial->samples;
        m_models = initial->models;
    }
    if (m_target.project) {
        if (const std::optional<Project> project = m_model.projectList().project(m_target.project)) {
            brand = project->brand;
            website = project->website.value_or(QString());
            country = project->country.value_or(QString());
            m_loaded.aliasNames = project->aliases;
            m_loaded.competitorNames = project->competitors;
            m_prompts.clear();
            for (const Prompt &prompt : project->activePrompts())
                m_prompts.append(promptLine(prompt));
            m_schedule = project->schedule.value_or(QStringLiteral("off"));
            m_samples = project->samples ? int(std::clamp<qint64>(*project->samples, fewestSamples, mostSamples))
                                         : defaultSamples;
            m_models = project->models.value_or(QStringList{m_model.settings().chatGPTModel()});
        }
    }
    fillDefaultModels();
}

void ProjectEditor::fillDefaultModels()
{
    if (!m_models.isEmpty())
        return;
    m_models = defaultModels(m_model.availableModels());
    if (m_models.isEmpty())
        m_models = QStringList{m_model.settings().chatGPTModel()};
}

// Building the form ----------------------------------------------------------------------

void ProjectEditor::build(const QString &summary, const QString &problem)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new QWidget(scroll);
    m_page = page;
    page->setBackgroundRole(QPalette::Window);
    auto *form = new QVBoxLayout(page);
    form->setContentsMargins(20, 20, 20, 20);
    form->setSpacing(18);
    scroll->setWidget(page);
    outer->addWidget(scroll, 1);

    buildResearch(form, page, summary, problem);
    buildBrand(form, page);
    buildPrompts(form, page);
    buildModelSection(form, page);
    buildAnswers(form, page);
    buildSchedule(form, page);
    form->addStretch(1);
    buildBar(outer);
}

// 1. What the research found, when it found anything.
void ProjectEditor::buildResearch(QVBoxLayout *form, QWidget *page, const QString &summary, const QString &problem)
{
    if (summary.isEmpty() && problem.isEmpty())
        return;
    Section research = addSection(form, page, QString());
    m_researchSection = research.card;
    if (!summary.isEmpty()) {
        auto *text = new TextBlock(summary, Theme::textFont(TextStyle::body), Theme::ink, TextFit::wrapped, page);
        text->setObjectName(QStringLiteral("researchSummary"));
        research.card->stack()->addWidget(text);
    }
    if (!problem.isEmpty()) {
        auto *text = new TextBlock(problem, Theme::textFont(TextStyle::callout), Theme::amber, TextFit::wrapped, page);
        text->setObjectName(QStringLiteral("researchProblem"));
        research.card->stack()->addWidget(text);
    }
    research.outer->addWidget(footer(
        QStringLiteral("Check the names and prompts, then create. Corvane runs the first check right away."), page));
}

// 2. The brand.
void ProjectEditor::buildBrand(QVBoxLayout *form, QWidget *page)
{
    Section brand = addSection(form, page, QString());
    auto *fields = new QWidget(brand.card);
    auto *grid = new QFormLayout(fields);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(8);
    // Why a field holds a text it can't edit, on the field, and for them all under the section.
    QStringList tooLong;
    QStringList withCutNames;
    QStringList withCommaNames;
    const auto note = [](QLineEdit *edit, const QString &sentence) {
        edit->setToolTip(plainToolTip(sentence));
        edit->setAccessibleDescription(sentence);
    };
    const auto field = [&](const QString &label, const QString &placeholder, const QString &loaded) {
        auto *edit = new QLineEdit(fields);
        edit->setPlaceholderText(placeholder);
        // A text from outside (sync, import) can be any length: the field holds only what pages of
        // it show, and a text cut short there can't be edited, so the whole one stays as stored.
        const QString shown = showablePart(loaded, edit->font(), 0, 0);
        edit->setText(shown);
        edit->setReadOnly(shown != loaded);
        if (edit->isReadOnly()) {
            note(edit, label + QStringLiteral(" is too long to edit here and stays as it is."));
            tooLong.append(label);
        }
        // A name longer than the field opens showing how it begins, not the tail the caret left at
        // its end would show.
        edit->setCursorPosition(0);
        edit->setAccessibleName(label);
        grid->addRow(plainLabel(label, Theme::textFont(TextStyle::body), fields), edit);
        return edit;
    };
    // A names field shows each name whole, but for one longer than pages of it, which can't be
    // edited: it shows how it begins, cut short with "…", and left so it is saved whole; an edit
    // inside it is refused. The other names can be edited, added and removed, and so can it be
    // removed. A name with a comma in it, as it came (sync, an import, research), is kept as one
    // the same way: typed names are split on commas, so it could not be written back otherwise.
    const auto namesField = [&](const QString &label, const QString &placeholder, const QStringList &names,
                                CutNames *&guard) {
        QList<CutName> shown;
        bool cut = false;
        bool withComma = false;
        for (const QString &name : names) {
            if (showablePart(name, fields->font(), 0, 0) == name) {
                shown.append({name, name});
                withComma = withComma || name.contains(u',');
                continue;
            }
            shown.append({elided(name, fields->font(), cutNameWidth), name});
            cut = true;
        }
        QStringList texts;
        for (const CutName &name : std::as_const(shown))
            texts.append(name.shown);
        QLineEdit *edit = field(label, placeholder, texts.join(QStringLiteral(", ")));
        if (!edit->isReadOnly() && (cut || withComma)) {
            QStringList sentences;
            if (cut) {
                sentences.append(QStringLiteral("A name cut short with \u2026 is too long to edit here and stays whole "
                                                "unless you delete it."));
                withCutNames.append(label);
            }
            if (withComma) {
                sentences.append(
                    QStringLiteral("A name with a comma in it is one name: it can't be edited here and stays "
                                   "whole unless you delete it."));
                withCommaNames.append(label);
            }
            note(edit, sentences.join(u' '));
            guard = new CutNames(edit, shown, [this](bool refused) { showRefusedEdit(refused); });
            edit->setValidator(guard);
        }
        return edit;
    };
    m_brand = field(QStringLiteral("Brand"), QStringLiteral("HubSpot"), m_loaded.brand);
    m_website = field(QStringLiteral("Website"), QStringLiteral("hubspot.com"), m_loaded.website);
    m_aliases =
        namesField(QStringLiteral("Also written as"), QStringLiteral("HubSpot CRM"), m_loaded.aliasNames, m_cutAliases);
    m_competitors = namesField(QStringLiteral("Competitors"), QStringLiteral("Salesforce, Pipedrive, Zoho"),
                               m_loaded.competitorNames, m_cutCompetitors);
    m_country = field(QStringLiteral("Country"), QStringLiteral("US (optional, for web search)"), m_loaded.country);
    brand.card->stack()->addWidget(fields);
    brand.outer->addWidget(
        footer(QStringLiteral("Separate names with commas. Your website's pages count as your own sources."), page));
    // "Website", "Website and Country", "Brand, Website and Country".
    const auto listed = [](QStringList labels) {
        const QString last = labels.takeLast();
        return labels.isEmpty() ? last : labels.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    };
    QStringList notes;
    if (tooLong.size() == 1)
        notes.append(tooLong.first() + QStringLiteral(" is too long to edit here and stays as it is."));
    else if (!tooLong.isEmpty())
        notes.append(listed(tooLong) + QStringLiteral(" are too long to edit here and stay as they are."));
    if (!withCutNames.isEmpty())
        notes.append(QStringLiteral("In ") + listed(withCutNames)
                     + QStringLiteral(", a name cut short with \u2026 is too long to edit here and stays whole unless "
                                      "you delete it."));
    if (!withCommaNames.isEmpty())
        notes.append(QStringLiteral("In ") + listed(withCommaNames)
                     + QStringLiteral(", a name with a comma in it is one name: it can't be edited here and stays "
                                      "whole unless you delete it."));
    m_cutNote = footer(notes.join(u' '), page);
    m_cutNote->setObjectName(QStringLiteral("cutNote"));
    m_cutNote->setVisible(!notes.isEmpty());
    brand.outer->addWidget(m_cutNote);
    // The same sentences in the warning colour, in their place, when an edit of a names field did
    // nothing for touching a name cut short.
    m_refusedEdit = plainLabel(m_cutNote->text(), Theme::textFont(TextStyle::callout), page);
    m_refusedEdit->setObjectName(QStringLiteral("refusedEdit"));
    m_refusedEdit->setWordWrap(true);
    m_refusedEdit->setContentsMargins(4, 0, 4, 0);
    QPalette orange = m_refusedEdit->palette();
    orange.setColor(QPalette::WindowText, Theme::amber.color());
    m_refusedEdit->setPalette(orange);
    m_refusedEdit->hide();
    brand.outer->addWidget(m_refusedEdit);
    connect(m_brand, &QLineEdit::textChanged, this, &ProjectEditor::refreshConfirm);
    // Focus given to the editor (its host does when it shows it) starts on the brand.
    setFocusProxy(m_brand);
}

// 3. The prompts.
void ProjectEditor::buildPrompts(QVBoxLayout *form, QWidget *page)
{
    Section prompts = addSection(form, page, QStringLiteral("Prompts"));
    // The suggestions are asked for the form as it stands when the button is pressed.
    PromptsEditor::Suggest suggest = [this] { return m_model.researchSuggestions(draft()); };
    m_promptsEditor = new PromptsEditor(m_prompts, {}, std::move(suggest), {}, prompts.card);
    prompts.card->stack()->addWidget(m_promptsEditor);
    prompts.outer->addWidget(footer(QStringLiteral("Questions a buyer would ask ChatGPT, without naming your brand. "
                                                   "Each check asks all of them."),
                                    page));
    connect(m_promptsEditor, &PromptsEditor::linesEdited, this, [this](const QStringList &lines) {
        m_prompts = lines;
        refreshRequestLine();
        refreshConfirm();
    });
}

// 4. The models.
void ProjectEditor::buildModelSection(QVBoxLayout *form, QWidget *page)
{
    Section models = addSection(form, page, QStringLiteral("Models"));
    m_modelsStack = models.card->stack();
    models.outer->addWidget(footer(QStringLiteral("ChatGPT answers Plus and Pro users with GPT-6 Sol and Free users "
                                                  "with GPT-6 Luna. Checking both shows what each group hears."),
                                   page));
    buildModels();
}

// 5. Answers per question.
void ProjectEditor::buildAnswers(QVBoxLayout *form, QWidget *page)
{
    Section answers = addSection(form, page, QString());
    auto *row = new QHBoxLayout;
    row->addWidget(plainLabel(QStringLiteral("Answers per question"), Theme::textFont(TextStyle::body), answers.card));
    row->addStretch(1);
    m_samplesBox = new QSpinBox(answers.card);
    m_samplesBox->setRange(fewestSamples, mostSamples);
    m_samplesBox->setSingleStep(1);
    m_samplesBox->setAccessibleName(QStringLiteral("Answers per question"));
    m_samplesBox->setToolTip(plainToolTip(QStringLiteral("ChatGPT words its answer differently each time. Asking "
                                                         "several times shows how reliably you're named.")));
    connect(m_samplesBox, &QSpinBox::valueChanged, this, [this](int value) {
        m_samples = value;
        refreshRequestLine();
    });
    row->addWidget(m_samplesBox);
    answers.card->stack()->addLayout(row);
    m_requestFooter = footer(QString(), page);
    answers.outer->addWidget(m_requestFooter);
}

// 6. The schedule.
void ProjectEditor::buildSchedule(QVBoxLayout *form, QWidget *page)
{
    Section schedule = addSection(form, page, QString());
    auto *row = new QHBoxLayout;
    row->addWidget(
        plainLabel(QStringLiteral("Check ChatGPT automatically"), Theme::textFont(TextStyle::body), schedule.card));
    row->addStretch(1);
    m_scheduleBox = new QComboBox(schedule.card);
    m_scheduleBox->setAccessibleName(QStringLiteral("Check ChatGPT automatically"));
    m_scheduleBox->addItem(QStringLiteral("Off"), QStringLiteral("off"));
    m_scheduleBox->addItem(QStringLiteral("Daily"), QStringLiteral("daily"));
    m_scheduleBox->addItem(QStringLiteral("Weekly"), QStringLiteral("weekly"));
    connect(m_scheduleBox, &QComboBox::activated, this,
            [this](int index) { m_schedule = m_scheduleBox->itemData(index).toString(); });
    row->addWidget(m_scheduleBox);
    schedule.card->stack()->addLayout(row);
    schedule.outer->addWidget(footer(QStringLiteral("Runs while Corvane is open, and notifies you when visibility "
                                                    "moves by 10 points or more."),
                                     page));
}

// The bar: why a save was refused, Cancel and the confirm button.
void ProjectEditor::buildBar(QVBoxLayout *outer)
{
    outer->addWidget(new Divider(1.0, this));
    m_bar = new QWidget(this);
    auto *bar = new QVBoxLayout(m_bar);
    bar->setContentsMargins(20, 10, 20, 14);
    bar->setSpacing(8);
    m_failure = plainLabel(QString(), Theme::textFont(TextStyle::callout), this);
    m_failure->setWordWrap(true);
    QPalette orange = m_failure->palette();
    orange.setColor(QPalette::WindowText, Theme::amber.color());
    m_failure->setPalette(orange);
    m_failure->hide();
    bar->addWidget(m_failure);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Focus::onPress(m_cancel, Focus::Press::shows, &QPushButton::clicked, this, &ProjectEditor::dismissRequested);
    buttons->addWidget(m_cancel);
    m_confirm = new QPushButton(this);
    SunButtonStyle::apply(m_confirm);
    m_confirm->setDefault(true);
    // What it does is said as its title changes (refreshConfirm()).
    Focus::onPress(m_confirm, Focus::Press::acts, &QPushButton::clicked, this, &ProjectEditor::save);
    buttons->addWidget(m_confirm);
    bar->addLayout(buttons);
    outer->addWidget(m_bar);
}

void ProjectEditor::showState()
{
    m_samplesBox->setValue(std::clamp(m_samples, fewestSamples, mostSamples));
    m_samples = m_samplesBox->value();
    const int schedule = m_scheduleBox->findData(m_schedule);
    m_scheduleBox->setCurrentIndex(schedule < 0 ? 0 : schedule);
    refreshModels();
    refreshRequestLine();
    refreshConfirm();
}

void ProjectEditor::buildModels()
{
    clearLayout(m_modelsStack);
    m_toggles.clear();
    m_modelValue = nullptr;
    QWidget *card = m_modelsStack->parentWidget();

    const QList<ChatGPTModel> offered = m_model.availableModels();
    if (offered.isEmpty()) {
        auto *row = new QWidget(card);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(plainLabel(QStringLiteral("Model"), Theme::textFont(TextStyle::body), row));
        line->addStretch(1);
        m_modelValue = plainLabel(QString(), Theme::textFont(TextStyle::body), row);
        m_modelValue->setForegroundRole(QPalette::PlaceholderText);
        line->addWidget(m_modelValue);
        m_modelsStack->addWidget(row);
    } else {
        for (qsizetype i = 0; i < offered.size(); ++i) {
            const ChatGPTModel &model = offered[i];
            if (i > 0) {
                auto *divider = new Divider(1.0, card);
                m_modelsStack->addWidget(divider);
            }
            auto *row = new QWidget(card);
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(8);
            line->addWidget(plainLabel(model.name, Theme::textFont(TextStyle::body), row));
            if (const std::optional<QString> audience = corvane::audience(model.slug))
                line->addWidget(new AudienceCapsule(*audience, row));
            line->addStretch(1);
            auto *toggle = new Switch(SwitchDress::bare, model.name, row);
            toggle->setObjectName(model.slug);
            const QString slug = model.slug;
            Focus::onPress(toggle, Focus::Press::acts, &QAbstractButton::clicked, this, [this, slug](bool on) { toggleModel(slug, on); });
            line->addWidget(toggle);
            m_modelsStack->addWidget(row);
            m_toggles.append(toggle);
        }
    }
    refreshModels();
}

void ProjectEditor::refreshModels()
{
    if (m_modelValue)
        m_modelValue->setText(modelName(m_models.isEmpty() ? m_model.settings().chatGPTModel() : m_models.first()));
    for (Switch *toggle : std::as_const(m_toggles)) {
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(m_models.contains(toggle->objectName()));
    }
}

void ProjectEditor::refreshConfirm()
{
    m_confirm->setText(confirmTitle());
    m_confirm->setEnabled(canConfirm() && !m_saved && !m_saving);
}

void ProjectEditor::refreshRequestLine()
{
    m_requestFooter->setText(requestLine());
}

void ProjectEditor::showFailure(const QString &sentence)
{
    m_failure->setText(sentence);
    m_failure->setVisible(!sentence.isEmpty());
}

void ProjectEditor::showRefusedEdit(bool refused)
{
    if (m_refusedEdit->isHidden() != refused)
        return;
    m_refusedEdit->setVisible(refused);
    m_cutNote->setVisible(!refused);
}

void ProjectEditor::changeEvent(QEvent *event)
{
    // The sentences of a refused save or edit are drawn in the warning colour of the appearance.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        for (QLabel *sentence : {m_failure, m_refusedEdit}) {
            if (!sentence)
                continue;
            QPalette orange = sentence->palette();
            orange.setColor(QPalette::WindowText, Theme::amber.color());
            sentence->setPalette(orange);
        }
    }
    QWidget::changeEvent(event);
}

int ProjectEditor::fullHeight() const
{
    // The divider above the bar is one point.
    const int page = std::max(m_page->heightForWidth(formWidth), m_page->sizeHint().height());
    const int bar = std::max(m_bar->heightForWidth(formWidth), m_bar->sizeHint().height());
    return page + 1 + bar;
}

// Acting on the form -------------------------------------------------------------------------

QList<Switch *> ProjectEditor::modelToggles() const
{
    return m_toggles;
}

QString ProjectEditor::modelRowValue() const
{
    return m_modelValue ? m_modelValue->text() : QString();
}

QStringList ProjectEditor::researchTexts() const
{
    QStringList out;
    if (!m_researchSection)
        return out;
    for (const TextBlock *block : m_researchSection->findChildren<TextBlock *>())
        out.append(block->text());
    return out;
}

QString ProjectEditor::failureText() const
{
    return m_failure->isVisibleTo(this) ? m_failure->text() : QString();
}

void ProjectEditor::toggleModel(const QString &slug, bool on)
{
    if (on) {
        QStringList next;
        for (const ChatGPTModel &model : m_model.availableModels()) {
            if (m_models.contains(model.slug) || model.slug == slug)
                next.append(model.slug);
        }
        m_models = next;
    } else if (m_models.size() > 1) {
        m_models.removeAll(slug);
    }
    refreshModels();
    refreshRequestLine();
}

void ProjectEditor::save()
{
    if (m_saving || m_saved || !canConfirm())
        return;
    // Read before saving: the save itself changes nothing of it, but the answer belongs to this moment.
    const bool checkAfter = m_target.isNew() && m_model.billingPath().has_value();
    m_saving = true;
    refreshConfirm();
    startForUser(m_model, saveDraft(draft(), checkAfter));
}

QCoro::Task<> ProjectEditor::saveDraft(ProjectDraft draft, bool checkAfter)
{
    QPointer<ProjectEditor> self(this);
    QPointer<AppModel> model(&m_model);
    // This save's own sentence: the notice may hold older ones that aren't about this sheet.
    QString reason;
    const bool stored = co_await m_model.save(std::move(draft), m_target.project, &reason);
    if (!self || !model)
        co_return;
    m_saving = false;
    if (!stored) {
        showFailure(reason.isEmpty() ? QStringLiteral("Couldn't save the project.") : reason);
        refreshConfirm();
        co_return;
    }
    // The failure this sheet showed was seen here, and the retry stored the project.
    if (!m_failure->text().isEmpty())
        m_model.withdrawFailure(m_failure->text());
    m_saved = true;
    showFailure(QString());
    refreshConfirm();
    Q_EMIT dismissRequested();
    if (checkAfter)
        startForUser(m_model, m_model.startCheck(QStringLiteral("chatgpt")));
}

} // namespace corvane
