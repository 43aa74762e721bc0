// The evidence screen: its records of checks and answers, the selection it resolves, the chips and
// highlights of an answer, the callbacks it hands back, its building blocks, and renders over the
// sample project.

#include "analysis/Insights.h"
#include "sample/SampleProject.h"
#include "ui/ProjectFixtures.h"
#include "ui/Rendering.h"
#include "ui/ScreenChecks.h"
#include "ui/report/CheckBars.h"
#include "ui/report/CheckList.h"
#include "ui/report/DeltaBadge.h"
#include "ui/report/EvidenceCheck.h"
#include "ui/report/EvidenceView.h"
#include "ui/report/LatestVersusPrevious.h"
#include "ui/report/NamedMark.h"
#include "ui/report/ShareRing.h"
#include "ui/theme/Capsule.h"
#include "ui/theme/FlowChips.h"
#include "ui/theme/LinkButton.h"
#include "ui/theme/MarkdownView.h"
#include "ui/theme/SelectableRow.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <QVBoxLayout>

using namespace corvane;
using namespace corvane::testing;

using Check = EvidenceView::Check;
using Selection = EvidenceView::Selection;

Q_DECLARE_METATYPE(Check)
Q_DECLARE_METATYPE(std::optional<Selection>)
Q_DECLARE_METATYPE(QList<EvidenceView::Chip>)
Q_DECLARE_METATYPE(QList<LatestVersusPrevious::Split>)
Q_DECLARE_METATYPE(QList<LatestVersusPrevious::Change>)

namespace {

// One check of Acme's first prompt whose answers say `texts`.
// With `model`, the run records it.
Check checkOf(const QStringList &texts, const QString &model = QString())
{
    Project p = acme(boards);
    QList<Answer> answers;
    for (const QString &text : texts)
        answers.append(answer(p.prompts[0].id, text));
    p.runs.append(run(day0, answers));
    if (!model.isEmpty())
        p.runs[0].model = model;
    const QList<Check> checks = EvidenceView::checks(p, std::nullopt, p.prompts[0].id);
    return checks.isEmpty() ? Check{} : checks.first();
}

// Acme with two prompts and four runs: two of ChatGPT on the same day, one of Claude a day later,
// and one of ChatGPT two days later that asked only the second prompt.
struct History {
    Project project = acme(boards, {QStringLiteral("Best boards?"), QStringLiteral("Cheap boards?")});
    QUuid first = project.prompts[0].id;
    QUuid second = project.prompts[1].id;

    History()
    {
        project.runs = {run(day0, {answer(first, QStringLiteral("Bolt, then Acme.")), answer(second, QStringLiteral("Crane.")),
                                   answer(first, QStringLiteral("Acme!"))}),
                        run(day0.addDays(1), {answer(first, QStringLiteral("Crane only."))}, QStringLiteral("claude")),
                        run(day0.addDays(2), {answer(second, QStringLiteral("Acme."))}),
                        run(day0, {answer(first, QStringLiteral("Nothing."))})};
    }
    QUuid runID(int index) const { return project.runs[index].id; }
};

// One history for a data table and its test alike, so their run identifiers agree.
const History &history()
{
    static const History h;
    return h;
}

QString shownToolTip(const QWidget *widget)
{
    QTextDocument doc;
    doc.setHtml(widget->toolTip());
    return doc.toPlainText();
}

QStringList chipTexts(const QWidget &view)
{
    QStringList out;
    for (const FlowChips *row : view.findChildren<FlowChips *>()) {
        for (const Capsule *chip : row->findChildren<Capsule *>())
            out << chip->text();
    }
    return out;
}

// The view with callbacks that record what it hands back.
struct Recorded {
    QList<std::optional<QUuid>> prompts;
    QList<std::optional<Selection>> selections;
    QList<QUrl> opened;

    std::unique_ptr<EvidenceView> view(const Project &project, std::optional<QUuid> promptID = std::nullopt,
                                       std::optional<Selection> selected = std::nullopt,
                                       std::optional<QString> host = std::nullopt, bool scrolls = false)
    {
        auto v = std::make_unique<EvidenceView>(
            project, Report(project), std::move(host), std::move(promptID), std::move(selected), scrolls,
            [this](const std::optional<QUuid> &id) { prompts << id; },
            [this](const std::optional<Selection> &s) { selections << s; }, [this](const QUrl &url) { opened << url; });
        v->resize(1236, 696);
        return v;
    }
};

QList<SelectableRow *> rows(const QWidget &view, const QString &name)
{
    QList<SelectableRow *> out;
    for (SelectableRow *row : view.findChildren<SelectableRow *>(name)) {
        if (row->parentWidget() && !row->isHidden())
            out << row;
    }
    return out;
}

CheckList *checkList(const QWidget &view)
{
    return view.findChild<CheckList *>(QStringLiteral("checkList"));
}

QList<int> selectedChecks(const CheckList &list)
{
    QList<int> out;
    for (const QModelIndex &index : list.selectionModel()->selectedRows())
        out << index.row();
    return out;
}

QVariant checkData(const CheckList &list, int row, int role)
{
    return list.model()->data(list.model()->index(row, 0), role);
}

// The middle of a check's row, where a click lands.
QPoint checkRowCentre(const CheckList &list, int row)
{
    return list.visualRect(list.model()->index(row, 0)).center();
}

// The tooltip a check's row shows when the pointer rests on it, as plain text.
QString shownCheckToolTip(CheckList &list, int row)
{
    const QPoint at = checkRowCentre(list, row);
    QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(list.viewport(), &help);
    QTextDocument doc;
    doc.setHtml(QToolTip::text());
    QToolTip::hideText();
    return doc.toPlainText();
}

} // namespace

class TestEvidenceView : public QObject {
    Q_OBJECT

private slots:
    // An answer's button names a brand of any length as far as a tooltip shows it, then says
    // whether the answer named it.
    void anAnswersLabelCutsALongBrand()
    {
        EvidenceItem item;
        item.detection.brand = QString(1'000'000, u'W');
        const QString label = item.toolTip(item.detection.brand);
        QVERIFY2(label.endsWith(QString(longestToolTip, u'W') + QStringLiteral("\u2026\u2069 not named")), qPrintable(label.right(40)));
        QVERIFY2(label.size() < 2 * longestToolTip, qPrintable(label.left(40)));
    }

    void initTestCase()
    {
        Theme::registerFonts();
        Theme::setAppearanceOverride(Appearance::light);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // ---- records ------------------------------------------------------------

    void recordsOfACheck()
    {
        const Check check = checkOf({QStringLiteral("Bolt beats Crane and Acme."), QStringLiteral("Only Bolt."),
                                     QStringLiteral("Acme, then Bolt.")});
        QCOMPARE(check.items.size(), 3);
        QCOMPARE(check.items[0].position(), std::optional<int>(3));
        QCOMPARE(check.items[1].position(), std::nullopt);
        QVERIFY(!check.items[1].namesBrand());
        QCOMPARE(check.items[2].position(), std::optional<int>(1));
        QCOMPARE(check.namedCount(), 2);
        QCOMPARE(check.bestPosition(), std::optional<int>(1));
        QCOMPARE(check.othersNamed(), (QSet<QString>{QStringLiteral("Bolt"), QStringLiteral("Crane")}));
        QCOMPARE(check.representative()->sample, 0);
        QCOMPARE(check.items[2].sample, 2);
        QCOMPARE(check.items[2].of, 3);
        QCOMPARE(check.id(), check.items[0].run.id);

        const Check never = checkOf({QStringLiteral("Bolt."), QStringLiteral("Crane.")});
        QCOMPARE(never.namedCount(), 0);
        QCOMPARE(never.bestPosition(), std::nullopt);
        QCOMPARE(never.representative()->sample, 0);
        QCOMPARE(never.share(), 0.0);
    }

    // A check is built never empty; one that is empty all the same shows nothing rather than crash.
    void anEmptyCheckShowsNothing()
    {
        const Check empty;
        QVERIFY(empty.id().isNull());
        QCOMPARE(empty.namedCount(), 0);
        QCOMPARE(empty.share(), 0.0);
        QVERIFY(!empty.representative());
        QVERIFY(!EvidenceView::pick(empty));
        QVERIFY(!EvidenceView::shownItem(empty, std::nullopt));
        QVERIFY(empty.othersNamed().isEmpty());
        QCOMPARE(CheckBars::accessibleLabel({}), QStringLiteral("Share named per check: "));
        QCOMPARE(CheckBars::columnToolTip(empty), QStringLiteral(": 0 of 0"));

        CheckBars bars(QList<Check>{empty, checkOf({QStringLiteral("Acme")})}, QUuid(), {});
        bars.resize(200, 64);
        renderOn(bars);
        LatestVersusPrevious summary(empty, empty, QStringLiteral("Acme"));
        renderOn(summary);
        QVERIFY(LatestVersusPrevious::changes(empty, empty).isEmpty());
        QCOMPARE(LatestVersusPrevious::change(empty, empty), 0);
    }

    // ---- checks and selection -------------------------------------------------

    void checksOfAPromptNewestFirst()
    {
        const History h;
        const auto ids = [](const QList<Check> &checks) {
            QList<QUuid> out;
            for (const Check &c : checks)
                out << c.id();
            return out;
        };
        // The Claude run is newest; the two ChatGPT runs of one date keep their stored order; the
        // run that did not ask the prompt gives no check.
        const QList<Check> all = EvidenceView::checks(h.project, std::nullopt, h.first);
        QCOMPARE(ids(all), (QList<QUuid>{h.runID(1), h.runID(0), h.runID(3)}));
        QCOMPARE(all[1].items.size(), 2);
        QCOMPARE(all[1].items[1].sample, 1);
        QCOMPARE(all[1].items[1].of, 2);
        QCOMPARE(all[1].items[1].answer.text, QStringLiteral("Acme!"));
        QCOMPARE(ids(EvidenceView::checks(h.project, QStringLiteral("claude"), h.first)), QList<QUuid>{h.runID(1)});
        QCOMPARE(ids(EvidenceView::checks(h.project, QStringLiteral("chatgpt"), h.first)), (QList<QUuid>{h.runID(0), h.runID(3)}));
        QVERIFY(EvidenceView::checks(h.project, std::nullopt, std::nullopt).isEmpty());
        QVERIFY(EvidenceView::checks(h.project, std::nullopt, QUuid::createUuid()).isEmpty());
    }

    void selectionFallsBackToTheNewestCheck_data()
    {
        const History &h = history();
        QTest::addColumn<std::optional<Selection>>("selected");
        QTest::addColumn<int>("check");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << std::optional<Selection>() << 0 << "Crane only.";
        QTest::newRow("a run of another prompt") << std::optional(Selection{h.runID(2), h.second, 0}) << 0 << "Crane only.";
        QTest::newRow("an unknown run") << std::optional(Selection{QUuid::createUuid(), h.first, 0}) << 0 << "Crane only.";
        QTest::newRow("its run, another prompt's id") << std::optional(Selection{h.runID(0), h.second, 1}) << 1 << "Acme!";
        QTest::newRow("its run and sample") << std::optional(Selection{h.runID(0), h.first, 0}) << 1 << "Bolt, then Acme.";
        QTest::newRow("a sample the run lacks") << std::optional(Selection{h.runID(0), h.first, 7}) << 1 << "Bolt, then Acme.";
    }
    void selectionFallsBackToTheNewestCheck()
    {
        QFETCH(std::optional<Selection>, selected);
        QFETCH(int, check);
        QFETCH(QString, shown);
        const History &h = history();
        const QList<Check> checks = EvidenceView::checks(h.project, std::nullopt, h.first);
        QCOMPARE(EvidenceView::selectedCheck(checks, selected), std::optional<qsizetype>(check));
        QCOMPARE(EvidenceView::shownItem(checks[check], selected)->answer.text, shown);
        QVERIFY(!EvidenceView::selectedCheck({}, selected));
    }

    void pickingACheckSelectsItsRepresentative()
    {
        const Check check = checkOf({QStringLiteral("Bolt."), QStringLiteral("Crane."), QStringLiteral("Acme."),
                                     QStringLiteral("Acme again.")});
        const Selection picked = *EvidenceView::pick(check);
        QCOMPARE(picked, (Selection{check.id(), check.items[0].answer.promptID, 2}));
    }

    // ---- what an answer shows ---------------------------------------------------

    void chips_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sentiment");
        QTest::addColumn<QList<EvidenceView::Chip>>("chips");
        using Chip = EvidenceView::Chip;
        QTest::newRow("rival, then the brand") << "Bolt or Acme." << QString()
                                               << QList<Chip>{{QStringLiteral("1. \u2068Bolt\u2069"), false}, {QStringLiteral("2. \u2068Acme\u2069"), true}};
        QTest::newRow("only a rival") << "Bolt." << QString()
                                      << QList<Chip>{{QStringLiteral("\u2068Acme\u2069 not named"), false}, {QStringLiteral("1. \u2068Bolt\u2069"), false}};
        QTest::newRow("with a tone") << "Acme Boards." << "positive"
                                     << QList<Chip>{{QStringLiteral("1. \u2068Acme\u2069"), true}, {QStringLiteral("Tone: positive"), false}};
        QTest::newRow("nothing named") << "No idea." << "neutral"
                                       << QList<Chip>{{QStringLiteral("\u2068Acme\u2069 not named"), false},
                                                      {QStringLiteral("Tone: neutral"), false}};
    }
    void chips()
    {
        QFETCH(QString, text);
        QFETCH(QString, sentiment);
        QFETCH(QList<EvidenceView::Chip>, chips);
        Project p = acme(boards);
        Answer a = answer(p.prompts[0].id, text);
        if (!sentiment.isEmpty())
            a.sentiment = sentiment;
        p.runs = {run(day0, {a})};
        const Check check = EvidenceView::checks(p, std::nullopt, p.prompts[0].id).first();
        QCOMPARE(EvidenceView::chips(check.items[0], p), chips);

        Recorded recorded;
        const auto view = recorded.view(p);
        QStringList expected;
        for (const EvidenceView::Chip &chip : chips)
            expected << chip.text;
        QCOMPARE(chipTexts(*view), expected);
        QCOMPARE(view->findChild<FlowChips *>()->findChildren<Capsule *>().first()->style() == Capsule::Style::highlight,
                 chips.first().highlighted);
    }

    // Mentions are found in the rendered text: the brand in bold or behind a link is highlighted,
    // inside a longer word it is not; an alias counts as the brand, a competitor is underlined.
    void highlightMarksMentionsInTheRenderedText()
    {
        const Project p = acme(boards);
        const Markdown::StyledText styled = EvidenceView::highlight(
            QStringLiteral("**Acme** beats Bolt; Acmes and xAcme and Acme2 do not. [Acme Boards](https://acme.io) too."), p);
        const QString &text = styled.text;
        QCOMPARE(text, QStringLiteral("Acme beats Bolt; Acmes and xAcme and Acme2 do not. Acme Boards too."));
        const auto stylesAt = [&](qsizetype at) {
            for (const Markdown::StyledText::Run &run : styled.runs) {
                if (at >= run.start && at < run.start + run.length)
                    return run.styles;
            }
            return Markdown::StyledText::Styles();
        };
        using S = Markdown::StyledText;
        QCOMPARE(stylesAt(0), S::Styles(S::Strong | S::Highlight));
        QCOMPARE(stylesAt(3), S::Styles(S::Strong | S::Highlight));
        QCOMPARE(stylesAt(4), S::Styles());
        QCOMPARE(stylesAt(text.indexOf(QStringLiteral("Bolt"))), S::Styles(S::Underline));
        QCOMPARE(stylesAt(text.indexOf(QStringLiteral("Acmes"))), S::Styles());
        QCOMPARE(stylesAt(text.indexOf(QStringLiteral("xAcme")) + 1), S::Styles());
        QCOMPARE(stylesAt(text.indexOf(QStringLiteral("Acme2"))), S::Styles());
        const qsizetype alias = text.indexOf(QStringLiteral("Acme Boards"));
        QVERIFY(stylesAt(alias) & S::Highlight);
        QVERIFY(stylesAt(alias + 6) & S::Highlight);
        QCOMPARE(stylesAt(alias + 11), S::Styles());
    }

    // ---- the latest check against the one before --------------------------------

    void modelSplit_data()
    {
        QTest::addColumn<Check>("latest");
        QTest::addColumn<QList<LatestVersusPrevious::Split>>("split");
        Check two = checkOf({QStringLiteral("Acme."), QStringLiteral("Bolt.")}, QStringLiteral("gpt-5"));
        Check bare = checkOf({QStringLiteral("Acme."), QStringLiteral("Crane.")});
        Check mixed = two;
        mixed.items.append(bare.items);
        QTest::newRow("a run's model and none") << mixed
                                                << QList<LatestVersusPrevious::Split>{{QStringLiteral("GPT-5"), 1, 2},
                                                                                      {QStringLiteral("?"), 1, 2}};
        Check own = two;
        own.items[1].answer.model = QStringLiteral("gpt-5-mini");
        QTest::newRow("an answer's own model") << own
                                               << QList<LatestVersusPrevious::Split>{{QStringLiteral("GPT-5"), 1, 1},
                                                                                     {QStringLiteral("GPT-5 Mini"), 0, 1}};
        QTest::newRow("one model") << two << QList<LatestVersusPrevious::Split>{{QStringLiteral("GPT-5"), 1, 2}};
    }
    void modelSplit()
    {
        QFETCH(Check, latest);
        QFETCH(QList<LatestVersusPrevious::Split>, split);
        QCOMPARE(LatestVersusPrevious::modelSplit(latest), split);
        // The split row shows only with two models or more.
        LatestVersusPrevious view(latest, std::nullopt, QStringLiteral("Acme"));
        QCOMPARE(view.findChild<QWidget *>(QStringLiteral("modelSplit")) != nullptr, split.size() >= 2);
    }

    void changeChips_data()
    {
        QTest::addColumn<Check>("previous");
        QTest::addColumn<Check>("latest");
        QTest::addColumn<QList<LatestVersusPrevious::Change>>("changes");
        using C = LatestVersusPrevious::Change;
        const Check third = checkOf({QStringLiteral("Bolt, Crane, Acme.")});
        const Check first = checkOf({QStringLiteral("Acme, Bolt, Crane.")});
        QTest::newRow("moved up") << third << first
                                  << QList<C>{{QStringLiteral("#3 \u2192 #1"), QStringLiteral("arrow.up.forward"), false}};
        QTest::newRow("moved down") << first << third
                                    << QList<C>{{QStringLiteral("#1 \u2192 #3"), QStringLiteral("arrow.down.forward"), true}};
        QTest::newRow("same best place, other counts")
            << checkOf({QStringLiteral("Acme, Bolt, Crane."), QStringLiteral("Bolt, Crane.")})
            << checkOf({QStringLiteral("Acme, Bolt, Crane."), QStringLiteral("Crane, Bolt, Acme.")}) << QList<C>{};
        QTest::newRow("now named") << checkOf({QStringLiteral("Nothing.")}) << checkOf({QStringLiteral("Acme.")})
                                   << QList<C>{{QStringLiteral("Now named"), QStringLiteral("checkmark.circle"), false}};
        QTest::newRow("dropped out") << checkOf({QStringLiteral("Acme.")}) << checkOf({QStringLiteral("Nothing.")})
                                     << QList<C>{{QStringLiteral("Dropped out"), QStringLiteral("xmark.circle"), true}};

        // Rivals spelled as the project spells them; upper case sorts first; two at most each way.
        Project p = acme(boards);
        p.competitors = {QStringLiteral("beta"), QStringLiteral("Zed"), QStringLiteral("alpha"), QStringLiteral("Gone")};
        const auto checkIn = [&p](const QString &text) {
            Project q = p;
            q.runs.append(run(day0, QList<Answer>() << answer(q.prompts[0].id, text)));
            return EvidenceView::checks(q, std::nullopt, q.prompts[0].id).first();
        };
        QTest::newRow("new and gone rivals")
            << checkIn(QStringLiteral("Acme or Gone.")) << checkIn(QStringLiteral("Acme, beta, Zed or alpha."))
            << QList<C>{{QStringLiteral("Zed"), QStringLiteral("plus.circle"), true},
                        {QStringLiteral("alpha"), QStringLiteral("plus.circle"), true},
                        {QStringLiteral("Gone"), QStringLiteral("minus.circle"), false}};
    }
    void changeChips()
    {
        QFETCH(Check, previous);
        QFETCH(Check, latest);
        QFETCH(QList<LatestVersusPrevious::Change>, changes);
        QCOMPARE(LatestVersusPrevious::changes(latest, previous), changes);
        QVERIFY(LatestVersusPrevious::changes(latest, std::nullopt).isEmpty());
        LatestVersusPrevious view(latest, previous, QStringLiteral("Acme"));
        QCOMPARE(view.findChildren<QWidget *>(QStringLiteral("changeChip")).size(), changes.size());
    }

    // The change in points rounds halves away from zero; equal shares show the "equal" badge.
    void changeInPoints_data()
    {
        QTest::addColumn<int>("latestNamed");
        QTest::addColumn<int>("latestOf");
        QTest::addColumn<int>("previousNamed");
        QTest::addColumn<int>("previousOf");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("3 of 5 after 1 of 4") << 3 << 5 << 1 << 4 << 35 << "arrow.up";
        QTest::newRow("1 of 3 after 1 of 6") << 1 << 3 << 1 << 6 << 17 << "arrow.up";
        QTest::newRow("2 of 5 twice") << 2 << 5 << 2 << 5 << 0 << "equal";
        QTest::newRow("1 of 4 after 3 of 5") << 1 << 4 << 3 << 5 << -35 << "arrow.down";
    }
    void changeInPoints()
    {
        QFETCH(int, latestNamed);
        QFETCH(int, latestOf);
        QFETCH(int, previousNamed);
        QFETCH(int, previousOf);
        QFETCH(int, points);
        QFETCH(QString, symbol);
        const auto check = [](int named, int of) {
            QStringList texts;
            for (int i = 0; i < of; ++i)
                texts << (i < named ? QStringLiteral("Acme.") : QStringLiteral("Bolt."));
            return checkOf(texts);
        };
        QCOMPARE(LatestVersusPrevious::change(check(latestNamed, latestOf), check(previousNamed, previousOf)), points);
        LatestVersusPrevious view(check(latestNamed, latestOf), check(previousNamed, previousOf), QStringLiteral("Acme"));
        auto *badge = view.findChild<Capsule *>(QStringLiteral("change"));
        QVERIFY(badge);
        QCOMPARE(badge->accessibleName(), DeltaBadge::toolTipText(points));
        QCOMPARE(DeltaBadge::symbol(points), symbol);
        // Without a check before, the latest column stands alone.
        LatestVersusPrevious alone(check(latestNamed, latestOf), std::nullopt, QStringLiteral("Acme"));
        QVERIFY(!alone.findChild<Capsule *>());
        QVERIFY(!alone.findChild<QWidget *>(QStringLiteral("previous")));
        QCOMPARE(shownToolTip(alone.findChild<QWidget *>(QStringLiteral("latest"))),
                 QStringLiteral("\u2068Acme\u2069 named in %1 of %2 answers").arg(latestNamed).arg(latestOf));
    }

    void theColumnLabelsShareABaseline_data()
    {
        QTest::addColumn<int>("latestOf");
        QTest::addColumn<int>("previousOf");
        QTest::newRow("as many answers") << 3 << 3;
        QTest::newRow("more answers before") << 2 << 6;
    }
    void theColumnLabelsShareABaseline()
    {
        QFETCH(int, latestOf);
        QFETCH(int, previousOf);
        const auto check = [](int of) { return checkOf(QStringList(of, QStringLiteral("Acme."))); };
        QWidget page;
        auto *layout = new QVBoxLayout(&page);
        auto *view = new LatestVersusPrevious(check(latestOf), check(previousOf), QStringLiteral("Acme"));
        layout->addWidget(view);
        page.resize(300, page.sizeHint().height());
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const auto baseline = [view](const QString &column) {
            auto *label = view->findChild<QWidget *>(column)->findChild<TextBlock *>(QStringLiteral("columnLabel"));
            return label->mapTo(view, QPoint(0, 0)).y() + label->baseline();
        };
        QCOMPARE(baseline(QStringLiteral("previous")), baseline(QStringLiteral("latest")));
    }

    // ---- building blocks --------------------------------------------------------

    void namedMarks()
    {
        QCOMPARE(NamedMark(1, 26).accessibleName(), QStringLiteral("Named first"));
        QCOMPARE(NamedMark(4, 26).accessibleName(), QStringLiteral("Named #4"));
        QCOMPARE(NamedMark(std::nullopt, 26).accessibleName(), QStringLiteral("Not named"));
        QCOMPARE(NamedMark::ringWidth(11), 1.2);
        QCOMPARE(NamedMark::outlineWidth(11), 1.0);
        QCOMPARE(NamedMark::ringWidth(28), 28 / 11.0);
        QCOMPARE(NamedMark::outlineWidth(28), 2.0);
        QCOMPARE(MarkStrip({1, std::nullopt, 2}, 14).accessibleName(), QStringLiteral("Named in 2 of 3"));
        QCOMPARE(MarkStrip({}, 14).accessibleName(), QStringLiteral("Named in 0 of 0"));
        QCOMPARE(MarkStrip({}, 14).sizeHint(), QSize(0, 0));

        // A named answer is a sun disc; one that is not has no fill inside its dashed ring.
        NamedMark disc(2, 28);
        NamedMark ring(std::nullopt, 28);
        const QImage named = renderOn(disc, QSize(28, 28), Qt::white);
        const QImage missing = renderOn(ring, QSize(28, 28), Qt::white);
        COMPARE_PIXEL(named, 6, 14, Theme::sun.color());
        COMPARE_PIXEL(missing, 6, 14, QColor(Qt::white));
    }

    void shareRings_data()
    {
        QTest::addColumn<double>("share");
        QTest::addColumn<qint64>("percent");
        QTest::addColumn<double>("filled");
        QTest::newRow("an eighth") << 0.125 << qint64(13) << 0.125;
        QTest::newRow("none") << 0.0 << qint64(0) << 0.001;
        QTest::newRow("below none") << -0.2 << qint64(-20) << 0.001;
        QTest::newRow("more than all") << 1.5 << qint64(150) << 1.0;
    }
    void shareRings()
    {
        QFETCH(double, share);
        QFETCH(qint64, percent);
        QFETCH(double, filled);
        QCOMPARE(ShareRing::percent(share), percent);
        QCOMPARE(ShareRing::filled(share), filled);
        QCOMPARE(ShareRing(share, false, 34).accessibleName(), QStringLiteral("Named in %1 percent of answers").arg(percent));
    }

    void deltaBadges_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("foreground");
        QTest::newRow("no change") << 0 << "No change" << Theme::fog.color(0.6) << Theme::ink.color();
        QTest::newRow("up") << 12 << "Up 12 points" << Theme::sun.color() << Theme::fixedInk.color();
        QTest::newRow("down") << -7 << "Down 7 points" << Theme::amber.color() << QColor(Qt::white);
    }
    void deltaBadges()
    {
        QFETCH(int, points);
        QFETCH(QString, tip);
        QFETCH(QColor, fill);
        QFETCH(QColor, foreground);
        const std::unique_ptr<Capsule> owned(DeltaBadge::create(points));
        Capsule &badge = *owned;
        QCOMPARE(shownToolTip(&badge), tip);
        QCOMPARE(badge.fill(), fill);
        QCOMPARE(badge.textColor(), foreground);
        // The number only shows for a change, so the badge is wider with one.
        QCOMPARE(badge.sizeHint().width() > std::unique_ptr<Capsule>(DeltaBadge::create(0))->sizeHint().width(), points != 0);
        const QImage image = renderOn(badge, badge.sizeHint(), Qt::white);
        COMPARE_PIXEL(image, badge.sizeHint().width() / 2, 2, over(fill, Qt::white));
        // On a dark card the "equal" sign turns light with the ink, or it would vanish into the fog.
        Theme::setAppearanceOverride(Appearance::dark);
        const QColor dark = badge.textColor();
        Theme::setAppearanceOverride(Appearance::light);
        QCOMPARE(dark, points == 0 ? Theme::ink.dark() : foreground);
    }

    // The chips flow onto as many rows as they need, each whole; only a chip wider than the whole
    // row is cut, with "…" and its whole text in its tooltip, and the chips never ask for more
    // than the width they get.
    void flowChipsWrapAndCutOnlyAChipWiderThanTheRow_data()
    {
        QTest::addColumn<bool>("longFits");
        QTest::newRow("narrow") << false;
        QTest::newRow("room for the long one") << true;
    }
    void flowChipsWrapAndCutOnlyAChipWiderThanTheRow()
    {
        QFETCH(bool, longFits);
        const QString longName = QStringLiteral("2. ") + QString(41, u'W');
        FlowChips chips({{QStringLiteral("Acme not named"), false},
                         {QStringLiteral("1. Bolt"), false},
                         {longName, false},
                         {QStringLiteral("3. Zoho"), false},
                         {QStringLiteral("Tone: negative"), false}});
        const QList<Capsule *> list = chips.findChildren<Capsule *>();
        const int width = longFits ? list[2]->sizeHint().width() + 10 : 320;
        QVERIFY(list[2]->sizeHint().width() > 320);
        QVERIFY(chips.minimumSizeHint().width() <= 320);
        chips.resize(width, std::max(chips.heightForWidth(width), chips.sizeHint().height()));
        chips.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chips));
        for (qsizetype i = 0; i < list.size(); ++i) {
            const Capsule *chip = list[i];
            QVERIFY(chip->geometry().right() < chips.width());
            QVERIFY(chip->geometry().bottom() < chips.height());
            if (i == 2 && !longFits)
                continue;
            QCOMPARE(chip->width(), chip->sizeHint().width());
            QVERIFY(chip->toolTip().isEmpty());
        }
        // The long chip stands on a row of its own; the chips after it go on below.
        QVERIFY(list[2]->y() > 0);
        QVERIFY(list[3]->y() > list[2]->y());
        if (!longFits) {
            QCOMPARE(list[2]->width(), chips.width());
            QCOMPARE(list[2]->toolTip(), plainToolTip(longName));
        }
        QCOMPARE(list.first()->fill(), Theme::inset.color());
        Capsule emphasised(Capsule::Style::highlight, QStringLiteral("2. Acme"));
        QCOMPARE(emphasised.fill(), Theme::sun.color());
        QCOMPARE(emphasised.textColor(), Theme::fixedInk.color());
    }

    // Bars stand as tall as each check's share, a stub when none; a click anywhere in a column,
    // above its bar too, picks its check; the marker stands under the selected check alone.
    void checkBars()
    {
        const QList<Check> checks{checkOf(QStringList(5, QStringLiteral("Bolt."))),
                                  checkOf({QStringLiteral("Acme."), QStringLiteral("Acme."), QStringLiteral("Bolt."),
                                           QStringLiteral("Bolt.")}),
                                  checkOf(QStringList(5, QStringLiteral("Acme.")))};
        QCOMPARE(checks[0].items.size(), 5);
        QCOMPARE(CheckBars::accessibleLabel(checks), QStringLiteral("Share named per check: 0%, 50%, 100%"));
        QList<QUuid> picked;
        CheckBars bars(checks, checks[1].id(), [&](const Check &c) { picked << c.id(); });
        bars.resize(300, 64);
        // Assistive tools read the same label, worked out when they ask.
        QCOMPARE(QAccessible::queryAccessibleInterface(&bars)->text(QAccessible::Name),
                 QStringLiteral("Share named per check: 0%, 50%, 100%"));
        QCOMPARE(bars.columnRect(0).width(), 28.0);
        const qreal area = 64 - 3 - 2;
        QCOMPARE(bars.barHeight(0), 3.0);
        QCOMPARE(bars.barHeight(1), area / 2);
        QCOMPARE(bars.barHeight(2), area);
        QTest::mouseClick(&bars, Qt::LeftButton, {}, bars.columnRect(1).center().toPoint() - QPoint(0, 20));
        QTest::mouseClick(&bars, Qt::LeftButton, {}, QPoint(250, 30));
        QCOMPARE(picked, QList<QUuid>{checks[1].id()});
        QCOMPARE(CheckBars::columnToolTip(checks[1]), QStringLiteral("May 14: 2 of 4"));

        const auto markerAt = [&](qsizetype column) {
            const QImage image = renderOn(bars, bars.size(), Qt::white);
            return image.pixelColor(int(bars.columnRect(column).center().x()), 63);
        };
        QVERIFY(near(markerAt(1), SelectableRow::markColour.color()));
        QVERIFY(near(markerAt(0), Qt::white));
        bars.setSelected(std::nullopt);
        QVERIFY(near(markerAt(1), Qt::white));
    }

    // However narrow the pane, every bar that is drawn shows and the latest check keeps its bar,
    // one a click picks: the gaps give way first, then the oldest checks.
    void checkBarsFitANarrowPane_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("count");
        QTest::newRow("narrower gaps") << 172 << 52;
        QTest::newRow("hairline gaps") << 60 << 52;
        QTest::newRow("no gaps") << 52 << 52;
        QTest::newRow("oldest left out") << 40 << 52;
        QTest::newRow("years of checks") << 272 << 1000;
    }
    void checkBarsFitANarrowPane()
    {
        QFETCH(int, width);
        QFETCH(int, count);
        const Check named = checkOf({QStringLiteral("Acme.")});
        const Check unnamed = checkOf({QStringLiteral("Bolt.")});
        QList<Check> checks;
        for (int i = 0; i < count; ++i)
            checks.append(i % 3 == 2 ? unnamed : named);
        // The latest, on the right, is the only full-height bar among its neighbours.
        checks[count - 2] = unnamed;
        checks[count - 1] = named;
        int picks = 0;
        CheckBars bars(checks, std::nullopt, [&](const Check &) { ++picks; });
        const QImage image = renderOn(bars, QSize(width, 64), Qt::white);

        const QRectF latest = bars.columnRect(count - 1);
        QVERIFY2(latest.width() >= 1 && latest.right() <= width + 0.001,
                 qPrintable(QStringLiteral("latest column at %1, %2 wide").arg(latest.left()).arg(latest.width())));
        QTest::mouseClick(&bars, Qt::LeftButton, {}, latest.center().toPoint());
        QCOMPARE(picks, 1);
        QVERIFY(!near(image.pixelColor(int(latest.center().x()), 30), Qt::white, 20));
        // Every bar's stub shows, as far as there are pixels for them.
        int painted = 0;
        for (int x = 0; x < width; ++x)
            painted += near(image.pixelColor(x, 57), Qt::white) ? 0 : 1;
        QVERIFY2(painted >= std::min(count, width), qPrintable(QString::number(painted)));
    }

    // Pressing an unselected row selects it before the button comes up; pressing the selected one
    // does nothing; from the keyboard either row acts. Hovered rows sit on the inset colour.
    void selectableRows()
    {
        int actions = 0;
        SelectableRow row(new TextBlock(QStringLiteral("Row"), Theme::textFont(TextStyle::body), Theme::ink), false,
                          [&] { ++actions; });
        row.resize(200, row.sizeHint().height());
        QTest::mousePress(&row, Qt::LeftButton);
        QCOMPARE(actions, 1);
        QTest::mouseRelease(&row, Qt::LeftButton);
        QCOMPARE(actions, 1);
        row.setSelected(true);
        QTest::mousePress(&row, Qt::LeftButton);
        QCOMPARE(actions, 1);
        QTest::keyClick(&row, Qt::Key_Space);
        QCOMPARE(actions, 2);

        QImage image = renderOn(row, row.size(), Qt::white);
        COMPARE_PIXEL(image, 1, 2, SelectableRow::markColour.color());
        COMPARE_PIXEL(image, 100, 2, Theme::selection.color());
        COMPARE_PIXEL(image, 100, row.height() - 1, Theme::line.color());
        row.setSelected(false);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(&row, &enter);
        QVERIFY(row.isHovering());
        image = renderOn(row, row.size(), Qt::white);
        COMPARE_PIXEL(image, 1, 2, Theme::inset.color());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&row, &leave);
        QVERIFY(!row.isHovering());

        // Assistive tools learn that the row can be selected and whether it is.
        QAccessibleInterface *item = QAccessible::queryAccessibleInterface(&row);
        QVERIFY(item);
        QVERIFY(item->state().selectable);
        QVERIFY(!item->state().selected);
        row.setSelected(true);
        QVERIFY(item->state().selected);
    }

    // ---- the screen ---------------------------------------------------------------

    // Shown with no prompt selected, the least visible prompt becomes selected; a prompt of the
    // project already given stays, even one that no row shows.
    void firstPromptSelectedOnlyWhenNone()
    {
        const History h;
        const Report report(h.project);
        Recorded recorded;
        auto view = recorded.view(h.project);
        QCOMPARE(recorded.prompts, QList<std::optional<QUuid>>{report.prompts.first().id});
        QCOMPARE(view->promptID(), std::optional(report.prompts.first().id));
        QVERIFY(rows(*view, QStringLiteral("promptRow")).first()->isSelected());

        // The second prompt archived: the report has no row of it.
        Project archived = h.project;
        archived.prompts[1].archived = true;
        Recorded hidden;
        auto other = hidden.view(archived, h.second);
        other->show();
        QVERIFY(hidden.prompts.isEmpty());
        QCOMPARE(other->promptID(), std::optional(h.second));
        for (const SelectableRow *row : rows(*other, QStringLiteral("promptRow")))
            QVERIFY(!row->isSelected());
        QCOMPARE(checkList(*other)->model()->rowCount(), 2);
    }

    // A prompt that is none of the shown project's, as the brand shown before leaves it, counts as
    // absent: the first row is selected and handed back, and its checks show. One of the project
    // that no row shows (a filter hides it) stays.
    void aPromptOfAnotherProjectCountsAsAbsent_data()
    {
        QTest::addColumn<bool>("byNewData");
        QTest::newRow("given when made") << false;
        QTest::newRow("given by the brand before") << true;
    }

    void aPromptOfAnotherProjectCountsAsAbsent()
    {
        QFETCH(bool, byNewData);
        const History h;
        const Project before = acme(anvils);
        const QUuid foreign = before.prompts.first().id;
        const Report report(h.project);
        Recorded recorded;
        std::unique_ptr<EvidenceView> view;
        if (byNewData) {
            view = recorded.view(before, foreign);
            view->show();
            view->setData(h.project, report, std::nullopt);
        } else {
            view = recorded.view(h.project, foreign);
            view->show();
        }
        QCOMPARE(recorded.prompts, QList<std::optional<QUuid>>{report.prompts.first().id});
        QCOMPARE(view->promptID(), std::optional(report.prompts.first().id));
        QVERIFY(rows(*view, QStringLiteral("promptRow")).first()->isSelected());
        QVERIFY(checkList(*view)->model()->rowCount() >= 1);
        QCOMPARE(view->findChild<TextBlock *>(QStringLiteral("answerTitle"))->text(), report.prompts.first().prompt);

        // Claude's checks asked only the first prompt: filtered to them, the report leaves the
        // second out, and the second stays selected.
        view->setPromptID(h.second);
        Report::Filter claude;
        claude.host = QStringLiteral("claude");
        const Report filtered(h.project, claude);
        QVERIFY(std::none_of(filtered.prompts.cbegin(), filtered.prompts.cend(),
                             [&](const Report::PromptRow &row) { return row.id == h.second; }));
        view->setData(h.project, filtered, claude.host);
        QCOMPARE(view->promptID(), std::optional(h.second));
        QCOMPARE(recorded.prompts.size(), 1);

        // The host may name the next brand's prompt before it hands that brand over: it is kept.
        view->setPromptID(foreign);
        QCOMPARE(view->promptID(), std::optional(foreign));
        view->setData(before, Report(before), std::nullopt);
        QCOMPARE(view->promptID(), std::optional(foreign));
        QCOMPARE(recorded.prompts.size(), 1);
    }

    void noPromptsShowsTwoPlaceholders()
    {
        Project p = acme(boards, {});
        Recorded recorded;
        auto view = recorded.view(p);
        view->show();
        QVERIFY(recorded.prompts.isEmpty());
        QVERIFY(!view->promptID());
        QStringList titles;
        for (const TextBlock *t : view->findChildren<TextBlock *>(QStringLiteral("placeholderTitle")))
            titles << t->text();
        QCOMPARE(titles, (QStringList{QStringLiteral("No checks yet"), QStringLiteral("No answers for this prompt yet")}));
        QVERIFY(rows(*view, QStringLiteral("promptRow")).isEmpty());
    }

    // A selection naming a run of another assistant falls back to the newest check and its
    // representative answer.
    void aForeignRunFallsBackToTheNewestCheck()
    {
        const History h;
        Recorded recorded;
        auto view = recorded.view(h.project, h.first, Selection{h.runID(1), h.first, 0}, QStringLiteral("chatgpt"));
        const CheckList *checks = checkList(*view);
        QCOMPARE(checks->model()->rowCount(), 2);
        QCOMPARE(selectedChecks(*checks), QList<int>{0});
        // The newest ChatGPT check's first answer that names the brand.
        QCOMPARE(view->findChild<MarkdownView *>()->text(), QStringLiteral("Bolt, then Acme."));
        QVERIFY(recorded.selections.isEmpty());
    }

    // Every click hands back the identifiers it stands for.
    void clicksHandBackTheirIdentifiers()
    {
        const History h;
        Recorded recorded;
        auto view = recorded.view(h.project, h.first);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));

        // The second check (ChatGPT, two answers): its representative is its second answer.
        CheckList *checks = checkList(*view);
        QCOMPARE(checks->model()->rowCount(), 3);
        QTest::mousePress(checks->viewport(), Qt::LeftButton, {}, checkRowCentre(*checks, 1));
        QCOMPARE(recorded.selections.last(), std::optional(Selection{h.runID(0), h.first, 0}));
        QCOMPARE(selectedChecks(*checks), QList<int>{1});
        QTest::mouseRelease(checks->viewport(), Qt::LeftButton, {}, checkRowCentre(*checks, 1));
        QCOMPARE(view->findChild<MarkdownView *>()->text(), QStringLiteral("Bolt, then Acme."));

        // Its sample buttons move between its answers.
        const QList<QAbstractButton *> samples = view->findChildren<QAbstractButton *>(QStringLiteral("sample"));
        QCOMPARE(samples.size(), 2);
        QCOMPARE(shownToolTip(samples[1]), QStringLiteral("Answer 2: \u2068Acme\u2069 named first"));
        QCOMPARE(shownToolTip(samples[0]), QStringLiteral("Answer 1: \u2068Acme\u2069 named second"));
        QTest::mouseClick(samples[1], Qt::LeftButton);
        QCOMPARE(recorded.selections.last(), std::optional(Selection{h.runID(0), h.first, 1}));
        QCOMPARE(view->findChild<MarkdownView *>()->text(), QStringLiteral("Acme!"));

        // A bar picks its check: the oldest stands on the left.
        auto *bars = view->findChild<CheckBars *>();
        QVERIFY(bars);
        QTest::mouseClick(bars, Qt::LeftButton, {}, bars->columnRect(0).center().toPoint());
        QCOMPARE(recorded.selections.last(), std::optional(Selection{h.runID(3), h.first, 0}));
        QCOMPARE(selectedChecks(*checks), QList<int>{2});

        // Another prompt: its identifier, and the selected answer cleared.
        const QList<SelectableRow *> prompts = rows(*view, QStringLiteral("promptRow"));
        SelectableRow *second = nullptr;
        for (SelectableRow *row : prompts) {
            if (row->accessibleName() == QStringLiteral("Cheap boards?"))
                second = row;
        }
        QVERIFY(second);
        QTest::mousePress(second, Qt::LeftButton);
        QCOMPARE(recorded.prompts.last(), std::optional(h.second));
        QCOMPARE(recorded.selections.last(), std::optional<Selection>());
        QVERIFY(second->isSelected());
        QCOMPARE(checkList(*view)->model()->rowCount(), 2);
        QCOMPARE(view->findChild<TextBlock *>(QStringLiteral("answerTitle"))->text(), QStringLiteral("Cheap boards?"));
    }

    // Moving between answers from the keyboard keeps the focus on the answer chosen, though the
    // answer pane is built anew.
    void keyboardFocusStaysOnTheChosenAnswer()
    {
        Project p = acme(boards);
        p.runs = {run(day0, shareAnswers(p.prompts[0].id, 2, 4))};
        Recorded recorded;
        auto view = recorded.view(p, p.prompts[0].id);
        view->show();
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        QAbstractButton *third = view->findChildren<QAbstractButton *>(QStringLiteral("sample"))[2];
        third->setFocus(Qt::TabFocusReason);
        QTest::keyClick(third, Qt::Key_Space);
        QCOMPARE(recorded.selections.last(), std::optional(Selection{p.runs[0].id, p.prompts[0].id, 2}));
        QAbstractButton *focused = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        QVERIFY(focused);
        QVERIFY(focused != third);
        QCOMPARE(focused->objectName(), QStringLiteral("sample"));
        QCOMPARE(view->findChildren<QAbstractButton *>(QStringLiteral("sample")).indexOf(focused), 2);
    }

    // The host's side of the bindings shows at once and is not handed back.
    void theHostSetsTheSelection()
    {
        const History h;
        Recorded recorded;
        auto view = recorded.view(h.project, h.first);
        view->setSelected(Selection{h.runID(0), h.first, 1});
        QCOMPARE(view->findChild<MarkdownView *>()->text(), QStringLiteral("Acme!"));
        view->setPromptID(h.second);
        QCOMPARE(view->findChild<TextBlock *>(QStringLiteral("answerTitle"))->text(), QStringLiteral("Cheap boards?"));
        QVERIFY(recorded.selections.isEmpty());
        QVERIFY(recorded.prompts.isEmpty());
    }

    void checkRowsCountNamedAnswers()
    {
        const History h;
        Recorded recorded;
        auto view = recorded.view(h.project, h.first);
        const CheckList *counts = checkList(*view);
        QCOMPARE(counts->model()->rowCount(), 3);
        QCOMPARE(checkData(*counts, 0, CheckList::CountRole).toString(), QStringLiteral("0/1"));
        QCOMPARE(checkData(*counts, 0, CheckList::CountColourRole).value<QColor>(), Theme::amber.color());
        QCOMPARE(checkData(*counts, 1, CheckList::CountRole).toString(), QStringLiteral("2/2"));
        QCOMPARE(checkData(*counts, 1, CheckList::CountColourRole).value<QColor>(), Theme::ink.color());
        // The row's tooltip has the stored model identifier, the answer pane its display name.
        Project p = h.project;
        p.runs[1].model = QStringLiteral("claude-sonnet-4-5");
        auto modelled = recorded.view(p, h.first);
        modelled->show();
        QVERIFY(QTest::qWaitForWindowExposed(modelled.get()));
        QCOMPARE(shownCheckToolTip(*checkList(*modelled), 0),
                 QStringLiteral("May 15, 2026, 9:05 AM \u00B7 claude-sonnet-4-5"));
        QCOMPARE(shownCheckToolTip(*checkList(*modelled), 1), QStringLiteral("May 14, 2026, 9:05 AM \u00B7 ChatGPT"));
        QCOMPARE(modelled->findChild<TextBlock *>(QStringLiteral("answerDate"))->text(),
                 QStringLiteral("May 15, 9:05 AM \u00B7 Claude Sonnet 4 5"));
    }

    // A check row too short for its answers' marks at their full size narrows them: every answer
    // keeps its mark, none is cut off by the count.
    void aShortCheckRowKeepsAMarkForEveryAnswer_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("full size") << 320;
        QTest::newRow("narrowed") << 200;
    }
    void aShortCheckRowKeepsAMarkForEveryAnswer()
    {
        QFETCH(int, width);
        CheckList list(QList<Check>{checkOf(QStringList(5, QStringLiteral("Acme.")))}, std::nullopt, {});
        list.resize(width, 80);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const QRect row = list.visualRect(list.model()->index(0, 0));
        QImage image(list.viewport()->size(), QImage::Format_ARGB32);
        image.fill(Theme::card.color());
        list.viewport()->render(&image);
        // Each answer's sun disc is one run of columns holding sun-coloured pixels.
        int discs = 0;
        bool inDisc = false;
        for (int x = row.left(); x <= row.right(); ++x) {
            bool sun = false;
            for (int y = row.top(); y <= row.bottom() && !sun; ++y)
                sun = near(image.pixelColor(x, y), Theme::sun.color(), 12);
            if (sun && !inDisc)
                ++discs;
            inDisc = sun;
        }
        QCOMPARE(discs, 5);
    }

    // One check: no bars; one answer: a mark and no buttons; five answers: five buttons, one ringed.
    void samplesAndBarsFollowTheChecks()
    {
        Project p = acme(boards);
        p.runs = {run(day0, {answer(p.prompts[0].id, QStringLiteral("Acme."))})};
        Recorded recorded;
        auto single = recorded.view(p, p.prompts[0].id);
        QVERIFY(!single->findChild<CheckBars *>());
        QVERIFY(single->findChildren<QAbstractButton *>(QStringLiteral("sample")).isEmpty());
        QVERIFY(single->findChild<NamedMark *>());

        p.runs = {run(day0, shareAnswers(p.prompts[0].id, 3, 5))};
        auto five = recorded.view(p, p.prompts[0].id);
        QCOMPARE(five->findChildren<QAbstractButton *>(QStringLiteral("sample")).size(), 5);
    }

    // Sources: a title or else the domain, or else the address; only http and https addresses
    // with a host are links, and a click opens exactly that address.
    void sourcesLinkOnlyWebAddresses()
    {
        Project p = acme(boards);
        Answer a = answer(p.prompts[0].id, QStringLiteral("Acme."));
        a.sources = QList<Source>{{QStringLiteral("https://www.g2.com/boards"), QStringLiteral("Boards & more")},
                                  {QStringLiteral("https://acme.io/x"), std::nullopt},
                                  {QStringLiteral("javascript:alert(1)"), std::nullopt},
                                  {QStringLiteral("file:///etc/passwd"), std::nullopt},
                                  {QStringLiteral("not a url at all"), std::nullopt}};
        p.runs = {run(day0, {a})};
        Recorded recorded;
        auto view = recorded.view(p, p.prompts[0].id);
        const QList<LinkButton *> links = view->findChildren<LinkButton *>(QStringLiteral("sourceLink"));
        QCOMPARE(links.size(), 2);
        QCOMPARE(links[0]->label(), QStringLiteral("Boards & more"));
        QCOMPARE(shownToolTip(links[0]), QStringLiteral("https://www.g2.com/boards"));
        QCOMPARE(links[1]->label(), QStringLiteral("acme.io"));
        QStringList plain;
        for (const TextBlock *t : view->findChildren<TextBlock *>(QStringLiteral("sourceText"))) {
            plain << t->text();
            QVERIFY(t->toolTip().isEmpty());
        }
        QCOMPARE(plain, (QStringList{QStringLiteral("javascript:alert(1)"), QStringLiteral("file:///etc/passwd"),
                                     QStringLiteral("not a url at all")}));
        QTest::mouseClick(links[0], Qt::LeftButton);
        QCOMPARE(recorded.opened, QList<QUrl>{QUrl(QStringLiteral("https://www.g2.com/boards"))});

        a.sources = QList<Source>{};
        p.runs = {run(day0, {a})};
        QVERIFY(!recorded.view(p, p.prompts[0].id)->findChild<QWidget *>(QStringLiteral("sources")));
    }

    // Links inside the answer open through the same action, and only web ones are links.
    void answerLinksOpenThroughTheHost()
    {
        Project p = acme(boards);
        p.runs = {run(day0, {answer(p.prompts[0].id, QStringLiteral("See [Acme](https://acme.io) or [this](javascript:x)."))})};
        Recorded recorded;
        auto view = recorded.view(p, p.prompts[0].id);
        auto *text = view->findChild<MarkdownView *>();
        auto *label = text->findChild<StyledTextLabel *>();
        QCOMPARE(label->links(), QList<QUrl>{QUrl(QStringLiteral("https://acme.io"))});
        QVERIFY(label->isSelectable());
        QCOMPARE(label->lineSpacing(), 4.0);
        view->show();
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        label->setFocus(Qt::TabFocusReason);
        QTest::keyClick(label, Qt::Key_Return);
        QCOMPARE(recorded.opened, QList<QUrl>{QUrl(QStringLiteral("https://acme.io"))});
    }

    // An answer whose prompt has left the project keeps an empty title.
    void anAnswerToARemovedPromptHasNoTitle()
    {
        History h;
        const Report report(h.project);
        h.project.prompts.removeFirst();
        auto view = std::make_unique<EvidenceView>(h.project, report, std::nullopt, h.first, std::nullopt, false);
        QCOMPARE(view->findChild<TextBlock *>(QStringLiteral("answerTitle"))->text(), QString());
        QCOMPARE(rows(*view, QStringLiteral("promptRow")).first()->accessibleName(), QStringLiteral("Best boards?"));
    }

    // Picking another check or answer keeps the prompt list where it was scrolled to.
    void scrollingPanesKeepTheirPlace()
    {
        Project p = acme(boards);
        QStringList prompts;
        for (int i = 0; i < 30; ++i)
            prompts << QStringLiteral("Prompt number %1 about boards?").arg(i);
        p = acme(boards, prompts);
        QList<Answer> answers;
        for (const Prompt &prompt : std::as_const(p.prompts))
            answers << answer(prompt.id, QStringLiteral("Acme."));
        p.runs = {run(day0, answers), run(day0.addDays(1), answers)};
        Recorded recorded;
        auto view = recorded.view(p, std::nullopt, std::nullopt, std::nullopt, true);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QScrollArea *list = nullptr;
        for (QScrollArea *area : view->findChildren<QScrollArea *>()) {
            if (area->widget() && area->widget()->objectName() == QStringLiteral("promptList"))
                list = area;
        }
        QVERIFY(list);
        QTRY_VERIFY(list->verticalScrollBar()->maximum() > 100);
        list->verticalScrollBar()->setValue(100);
        QTest::mousePress(checkList(*view)->viewport(), Qt::LeftButton, {}, checkRowCentre(*checkList(*view), 1));
        QCoreApplication::processEvents();
        QCOMPARE(list->verticalScrollBar()->value(), 100);
    }

    // The scrolling prompt and answer panes are no Tab stops, and the check list is one for all its
    // checks: Tab goes first to a prompt row, and from the last prompt row to the check list.
    void scrollAreasTakeNoFocus()
    {
        const History h;
        Recorded recorded;
        auto view = recorded.view(h.project, std::nullopt, std::nullopt, std::nullopt, true);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        const QList<QScrollArea *> areas = view->findChildren<QScrollArea *>();
        QCOMPARE(areas.size(), 2);
        for (QScrollArea *area : areas)
            QVERIFY(!(area->focusPolicy() & Qt::TabFocus));
        QStringList stops;
        for (QWidget *at = view->nextInFocusChain(); at != view.get(); at = at->nextInFocusChain()) {
            if ((at->focusPolicy() & Qt::TabFocus) && at->isVisibleTo(view.get()))
                stops << at->objectName();
        }
        QCOMPARE(stops.mid(0, 3),
                 (QStringList{QStringLiteral("promptRow"), QStringLiteral("promptRow"), QStringLiteral("checkList")}));
        QCOMPARE(stops.count(QStringLiteral("checkList")), 1);
    }

    // ---- the check list -------------------------------------------------------------

    // Years of daily checks make the same widgets as a few, when the screen opens and when another
    // prompt is picked: the rows of the check list are drawn, not built.
    void thousandsOfChecksMakeNoWidgetPerCheck()
    {
        const auto daily = [](int days) {
            Project p = acme(boards, {QStringLiteral("Best boards?"), QStringLiteral("Cheap boards?")});
            for (int day = 0; day < days; ++day)
                p.runs.append(run(day0.addDays(-day),
                                  {answer(p.prompts[0].id, QStringLiteral("Acme.")),
                                   answer(p.prompts[1].id, QStringLiteral("Bolt."))}));
            return p;
        };
        const auto widgets = [](const Project &p) {
            Recorded recorded;
            auto view = recorded.view(p, p.prompts[0].id, std::nullopt, std::nullopt, true);
            view->show();
            QList<qsizetype> counts;
            if (!QTest::qWaitForWindowExposed(view.get()))
                return counts;
            counts << view->findChildren<QWidget *>().size();
            const QList<SelectableRow *> prompts = rows(*view, QStringLiteral("promptRow"));
            QTest::mousePress(prompts[prompts.first()->isSelected() ? 1 : 0], Qt::LeftButton);
            counts << view->findChildren<QWidget *>().size();
            return counts;
        };
        const QList<qsizetype> few = widgets(daily(3));
        QCOMPARE(few.size(), 2);
        QCOMPARE(widgets(daily(5 * 365)), few);
    }

    // From the keyboard the check list is one stop: Tab from the last prompt reaches the selected
    // check, the arrow keys move between checks without picking one, and Return or Space picks the
    // check that has the focus.
    void keyboardMovesBetweenChecksAndPicksOne()
    {
        const History h;
        Recorded recorded;
        auto view = recorded.view(h.project, h.first, std::nullopt, std::nullopt, true);
        view->show();
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        rows(*view, QStringLiteral("promptRow")).last()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QVERIFY(recorded.selections.isEmpty());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(recorded.selections, (QList<std::optional<Selection>>{Selection{h.runID(0), h.first, 0}}));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(recorded.selections.last(), std::optional(Selection{h.runID(3), h.first, 0}));
        QCOMPARE(recorded.selections.size(), 2);
    }

    // The arrow keys, Home and End move focus through the prompt list as through the checks,
    // without picking a prompt; Return picks the one that has the focus.
    void arrowKeysMoveThroughThePrompts()
    {
        const History h;
        Recorded recorded;
        auto view = recorded.view(h.project, h.first, std::nullopt, std::nullopt, true);
        view->show();
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        const QList<SelectableRow *> prompts = rows(*view, QStringLiteral("promptRow"));
        QVERIFY(prompts.size() >= 2);
        prompts.first()->setFocus(Qt::TabFocusReason);
        const QList<QPair<int, QWidget *>> moves{{Qt::Key_Down, prompts[1]},
                                                 {Qt::Key_Up, prompts.first()},
                                                 {Qt::Key_End, prompts.last()},
                                                 {Qt::Key_Home, prompts.first()}};
        for (const auto &[key, next] : moves) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
            QCOMPARE(QApplication::focusWidget(), next);
        }
        QVERIFY(recorded.selections.isEmpty());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(recorded.selections.size(), 1);
    }

    // Assistive tools read each check as a selectable item named by its date and its marks, and
    // selecting one picks its check.
    void assistiveToolsReadAndPickChecks()
    {
        const History h;
        Recorded recorded;
        auto view = recorded.view(h.project, h.first);
        QAccessibleInterface *list =
            QAccessible::queryAccessibleInterface(view->findChild<QWidget *>(QStringLiteral("checkList")));
        QVERIFY(list);
        QStringList names;
        QList<bool> selected;
        for (int i = 0; i < list->childCount(); ++i) {
            names << list->child(i)->text(QAccessible::Name);
            QVERIFY(list->child(i)->state().selectable);
            selected << bool(list->child(i)->state().selected);
        }
        QCOMPARE(names,
                 (QStringList{QStringLiteral("May 15: Named in 0 of 1"), QStringLiteral("May 14: Named in 2 of 2"),
                              QStringLiteral("May 14: Named in 0 of 1")}));
        QCOMPARE(selected, (QList<bool>{true, false, false}));

        QAccessibleActionInterface *second = list->child(1)->actionInterface();
        QVERIFY(second);
        second->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(recorded.selections, (QList<std::optional<Selection>>{Selection{h.runID(0), h.first, 0}}));
        QVERIFY(list->child(1)->state().selected);
        QVERIFY(!list->child(0)->state().selected);
    }

    // A selected row's bar stands at its leading edge, in the prompt list and the check list alike:
    // on the left from left to right, on the right from right to left.
    void selectionBarStandsAtTheLeadingEdge_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    void selectionBarStandsAtTheLeadingEdge()
    {
        QFETCH(Qt::LayoutDirection, direction);
        const History h;
        Recorded recorded;
        auto view = recorded.view(h.project, h.first);
        view->setLayoutDirection(direction);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        const QImage image = view->grab().toImage();
        QWidget *promptRow = nullptr;
        for (SelectableRow *row : rows(*view, QStringLiteral("promptRow"))) {
            if (row->isSelected())
                promptRow = row;
        }
        QVERIFY(promptRow);
        // The newest check, selected, is the check list's first row.
        for (const QWidget *row : {promptRow, view->findChild<QWidget *>(QStringLiteral("checkList"))}) {
            const QRect at(row->mapTo(view.get(), QPoint()), row->size());
            const int y = at.top() + 5;
            const int leading = direction == Qt::LeftToRight ? at.left() + 1 : at.right() - 1;
            const int trailing = direction == Qt::LeftToRight ? at.right() - 1 : at.left() + 1;
            COMPARE_PIXEL(image, leading, y, SelectableRow::markColour.color());
            COMPARE_PIXEL(image, trailing, y, Theme::selection.color());
        }
    }

    // ---- renders --------------------------------------------------------------------

    void rendersTheSampleAnswers()
    {
        render(SelfTest::sampleProject(true), QStringLiteral("evidence-view"));
    }

    // Several answers per check, with Markdown, links and sources, and a split by model.
    void rendersAnswersWithSamples()
    {
        Project p = acme(boards, {QStringLiteral("Which project board do agencies with many freelancers recommend for client work?"),
                          QStringLiteral("Cheapest boards?")});
        const QUuid id = p.prompts[0].id;
        const QString rich = QStringLiteral(
            "## Top picks for agencies\n"
            "Most agencies settle on **Bolt** for its client portals, though **Acme** comes up for teams that "
            "want simple boards ([g2.com](https://www.g2.com/boards)).\n"
            "| Tool | Free plan | Guests |\n"
            "|---|---|---|\n"
            "| **Acme** | Yes | Unlimited |\n"
            "| Bolt | No | 10 |\n"
            "- **Acme Boards**: simple, and the cheapest per seat\n"
            "- Crane: heavy, but strong reporting\n"
            "1. Try [Acme](https://acme.io) first.\n");
        QList<Answer> latest{answer(id, QStringLiteral("Bolt is the usual pick."), QStringLiteral("gpt-5")),
                             answer(id, rich, QStringLiteral("gpt-5")),
                             answer(id, QStringLiteral("Crane, Bolt, then Acme."), QStringLiteral("gpt-5-mini")),
                             answer(id, QStringLiteral("Nothing fits."), QStringLiteral("gpt-5-mini")),
                             answer(id, QStringLiteral("Acme."), QStringLiteral("gpt-5"))};
        latest[1].sentiment = QStringLiteral("positive");
        latest[1].sources = QList<Source>{{QStringLiteral("https://www.g2.com/boards"), QStringLiteral("Best project boards 2026 | G2")},
                                          {QStringLiteral("https://old.reddit.com/r/agency/comments/1"), std::nullopt},
                                          {QStringLiteral("https://acme.io/pricing"), std::nullopt}};
        p.runs = {run(day0.addDays(-7), shareAnswers(id, 1, 5)), run(day0.addDays(-3), shareAnswers(id, 3, 5)),
                  run(day0, latest)};
        render(p, QStringLiteral("evidence-view-samples"), Selection{p.runs[2].id, id, 1});
    }

    void rendersNoAnswers()
    {
        Project project = SelfTest::sampleProject(false);
        project.runs.clear();
        render(project, QStringLiteral("evidence-view-empty"));
    }

private:
    // Lays the screen out as the render tool does (full height, 1236 by 696 points), checks that
    // the three panes hold their content without cutting any of it, and writes it in light and
    // dark at device pixel ratio 2 to build/ui-renders/<name>[-dark].png.
    void render(const Project &project, const QString &name, std::optional<Selection> selected = std::nullopt)
    {
        QWidget page;
        auto *layout = new QVBoxLayout(&page);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *view = new EvidenceView(project, Report(project), std::nullopt, std::nullopt, selected, false);
        layout->addWidget(view);
        page.setAutoFillBackground(true);
        Theme::applyPalette(&page);
        const QSize size(1236, 696);
        page.resize(size);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The screen keeps the size: its content asks for no more.
        QCOMPARE(view->size(), size);

        // Every pane holds what it shows: nothing reaches below the screen or past its pane.
        const QRect screen = view->rect();
        const QList<QAbstractScrollArea *> scrolled = view->findChildren<QAbstractScrollArea *>();
        for (QWidget *child : view->findChildren<QWidget *>()) {
            if (!child->isVisible() || child->width() == 0)
                continue;
            // What scrolls sideways inside a table may lie beyond it.
            if (std::any_of(scrolled.begin(), scrolled.end(), [child](QAbstractScrollArea *a) { return a->viewport()->isAncestorOf(child); }))
                continue;
            const QRect at(child->mapTo(view, QPoint(0, 0)), child->size());
            QVERIFY2(screen.contains(at), qPrintable(QStringLiteral("%1 %2 at %3,%4 %5x%6")
                                                          .arg(child->metaObject()->className(), child->accessibleName())
                                                          .arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height())));
        }
        verifyNoTextCut(*view);
        verifyTabReachesButtons(*view);
        for (SelectableRow *row : view->findChildren<SelectableRow *>())
            QVERIFY2(row->focusPolicy() & Qt::TabFocus, qPrintable(row->accessibleName()));
        writeLightAndDark(page, name, [&](const QImage &image) {
            // One card with rounded corners on the page.
            COMPARE_PIXEL(image, 1, 1, Theme::background.color());
            COMPARE_PIXEL(image, 2 * size.width() - 40, 2 * size.height() - 60, Theme::card.color());
        });
    }
};

QTEST_MAIN(TestEvidenceView)
#include "TestEvidenceView.moc"
