// The matrix screen: its summary, owners, cell shading and borders, legend, the callbacks of its
// prompts and cells, and renders over the sample project.

#include "analysis/Insights.h"
#include "selftest/SampleProject.h"
#include "ui/Rendering.h"
#include "ui/ScreenChecks.h"
#include "ui/report/MatrixView.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QHelpEvent>
#include <QTest>
#include <QTextDocument>

using namespace corvane;
using namespace corvane::testing;

namespace {

using Row = Insights::Matrix::Row;

Row row(const QString &prompt, QList<int> rates, std::optional<QString> owner)
{
    Row r;
    r.id = QUuid::createUuid();
    r.prompt = prompt;
    r.neverNamed = !rates.isEmpty() && rates.first() == 0;
    r.rates = std::move(rates);
    r.owner = std::move(owner);
    return r;
}

// Acme against Bolt and Crane: Acme owns two of three prompts, Bolt the third.
Insights::Matrix matrix()
{
    Insights::Matrix m;
    m.brands = {QStringLiteral("Acme"), QStringLiteral("Bolt"), QStringLiteral("Crane")};
    m.rows = {row(QStringLiteral("Best boards?"), {80, 60, 0}, QStringLiteral("Acme")),
              row(QStringLiteral("Cheapest boards?"), {40, 59, 20}, QStringLiteral("Bolt")),
              row(QStringLiteral("Boards for schools?"), {100, 10, 0}, QStringLiteral("Acme"))};
    m.totals = {73, 43, 7};
    return m;
}

QStringList texts(const QWidget &view, const QString &name)
{
    QStringList out;
    for (const TextBlock *block : view.findChildren<TextBlock *>(name))
        out << block->text();
    return out;
}

QString shownToolTip(QWidget *widget)
{
    QTextDocument doc;
    doc.setHtml(widget->toolTip());
    return doc.toPlainText();
}

} // namespace

class TestMatrixView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Theme::registerFonts();
        Theme::setAppearanceOverride(Appearance::light);
    }

    void summaryCountsTheBrandsRows()
    {
        const Insights::Matrix m = matrix();
        QCOMPARE(MatrixView::summary(m), QStringLiteral("Acme owns 2 of 3"));
        MatrixView view(m);
        QCOMPARE(texts(view, QStringLiteral("summary")), QStringList{QStringLiteral("Acme owns 2 of 3")});
        QVERIFY(view.findChild<QWidget *>(QStringLiteral("legend")));
    }

    // Without rows there is only the title and the card asking for a check: no summary, no legend.
    void emptyMatrixAsksForACheck()
    {
        Insights::Matrix m;
        m.brands = {QStringLiteral("Acme")};
        MatrixView view(m);
        QVERIFY(texts(view, QStringLiteral("summary")).isEmpty());
        QVERIFY(!view.findChild<QWidget *>(QStringLiteral("legend")));
        QVERIFY(!view.findChild<QWidget *>(QStringLiteral("grid")));
        QStringList all;
        for (const TextBlock *block : view.findChildren<TextBlock *>())
            all << block->text();
        QCOMPARE(all, (QStringList{QStringLiteral("Who owns which question"), QStringLiteral("Run a check to fill the matrix.")}));
    }

    // The owner in ink when it is the tracked brand; a competitor and "Nobody" in amber.
    void ownersOtherThanTheBrandAreAmber()
    {
        Insights::Matrix m = matrix();
        m.rows.append(row(QStringLiteral("Nobody's?"), {0, 0, 0}, std::nullopt));
        MatrixView view(m);
        const QList<TextBlock *> owners = view.findChildren<TextBlock *>(QStringLiteral("owner"));
        QCOMPARE(owners.size(), 4);
        QCOMPARE(owners[0]->text(), QStringLiteral("Acme"));
        QVERIFY(owners[0]->color() == Theme::ink);
        QCOMPARE(owners[1]->text(), QStringLiteral("Bolt"));
        QVERIFY(owners[1]->color() == Theme::amber);
        QCOMPARE(owners[3]->text(), QStringLiteral("Nobody"));
        QVERIFY(owners[3]->color() == Theme::amber);
    }

    // Shading grows with the rate; a competitor's number turns card-coloured from 60 on, the
    // brand's stays dark on its sun fill.
    void cellShadingAndTextColour_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<bool>("brand");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("text");
        QTest::newRow("brand 0") << 0 << true << Theme::sun.color(0.12) << Theme::fixedInk.color();
        QTest::newRow("brand 100") << 100 << true << Theme::sun.color(1.0) << Theme::fixedInk.color();
        QTest::newRow("rival 0") << 0 << false << Theme::ink.color(0.04) << Theme::ink.color();
        QTest::newRow("rival 59") << 59 << false << Theme::ink.color(0.04 + 0.62 * 0.59) << Theme::ink.color();
        QTest::newRow("rival 60") << 60 << false << Theme::ink.color(0.04 + 0.62 * 0.6) << Theme::card.color();
        QTest::newRow("rival 100") << 100 << false << Theme::ink.color(0.66) << Theme::card.color();
    }
    void cellShadingAndTextColour()
    {
        QFETCH(int, rate);
        QFETCH(bool, brand);
        QFETCH(QColor, fill);
        QFETCH(QColor, text);
        QCOMPARE(MatrixCell::fill(rate, brand), fill);
        QCOMPARE(MatrixCell::textColor(rate, brand), text);
        // Drawn: the fill shows in the cell, away from its number.
        MatrixCell cell(rate, brand, false);
        const QImage image = renderOn(cell, cell.size(), Qt::white);
        COMPARE_PIXEL(image, 10, cell.height() / 2, over(fill, Qt::white));
    }

    // On a dark card the brand's number leaves the faint fills to the appearance's ink.
    void faintBrandCellsStayLegibleInTheDark()
    {
        Theme::setAppearanceOverride(Appearance::dark);
        QCOMPARE(MatrixCell::textColor(0, true), Theme::ink.dark());
        QCOMPARE(MatrixCell::textColor(49, true), Theme::ink.dark());
        QCOMPARE(MatrixCell::textColor(50, true), Theme::fixedInk.color());
        Theme::setAppearanceOverride(Appearance::light);
        QCOMPARE(MatrixCell::textColor(0, true), Theme::fixedInk.color());
    }

    // Only the brand's cell of a prompt that never names it has the dashed amber border: broken
    // into dashes along its top edge.
    void dashedBorderOnlyWhereTheBrandIsNeverNamed_data()
    {
        QTest::addColumn<bool>("brand");
        QTest::addColumn<bool>("neverNamed");
        QTest::addColumn<bool>("dashed");
        QTest::newRow("brand never named") << true << true << true;
        QTest::newRow("brand named") << true << false << false;
        QTest::newRow("rival in a never-named row") << false << true << false;
    }
    void dashedBorderOnlyWhereTheBrandIsNeverNamed()
    {
        QFETCH(bool, brand);
        QFETCH(bool, neverNamed);
        QFETCH(bool, dashed);
        MatrixCell cell(0, brand, neverNamed);
        QCOMPARE(cell.hasDashedBorder(), dashed);
        QImage image(cell.size() * 2, QImage::Format_ARGB32);
        image.setDevicePixelRatio(2);
        image.fill(Qt::white);
        cell.render(&image);
        const QColor amber = Theme::amber.color();
        int onDash = 0;
        int offDash = 0;
        for (int x = 2 * 12; x < 2 * (MatrixCell::cellWidth - 12); ++x) {
            if (near(image.pixelColor(x, 1), amber, 40))
                ++onDash;
            else
                ++offDash;
        }
        QCOMPARE(onDash > 0, dashed);
        QVERIFY(offDash > 0);
    }

    // A prompt and every cell of its row open that row's prompt; a cell's tooltip names the brand,
    // the rate and the prompt.
    void promptsAndCellsOpenTheirRow()
    {
        const Insights::Matrix m = matrix();
        QList<QUuid> opened;
        MatrixView view(m, [&](const QUuid &id) { opened << id; });
        const QList<TextButton *> prompts = view.findChildren<TextButton *>(QStringLiteral("prompt"));
        QCOMPARE(prompts.size(), 3);
        const QList<MatrixCell *> cells = view.findChildren<MatrixCell *>(QStringLiteral("cell"));
        QCOMPARE(cells.size(), 9);
        QTest::mouseClick(prompts[1], Qt::LeftButton);
        QTest::mouseClick(cells[3], Qt::LeftButton);
        QTest::mouseClick(cells[5], Qt::LeftButton);
        cells[8]->setFocus();
        QTest::keyClick(cells[8], Qt::Key_Space);
        QCOMPARE(opened, (QList<QUuid>{m.rows[1].id, m.rows[1].id, m.rows[1].id, m.rows[2].id}));
        QCOMPARE(shownToolTip(cells[4]), QStringLiteral("Bolt named in 59% of answers to \u201CCheapest boards?\u201D"));
        QCOMPARE(cells[4]->rate(), 59);
    }

    // Totals carry a percent sign and cells do not.
    void totalsCarryAPercentSign()
    {
        MatrixView view(matrix());
        QStringList cells;
        for (const MatrixCell *cell : view.findChildren<MatrixCell *>())
            cells << cell->accessibleName();
        QCOMPARE(cells.mid(0, 3), (QStringList{QStringLiteral("80"), QStringLiteral("60"), QStringLiteral("0")}));
        QStringList totals;
        QList<int> sizes;
        for (const QWidget *total : view.findChildren<QWidget *>(QStringLiteral("total"))) {
            totals << total->accessibleName();
            sizes << total->font().pixelSize();
        }
        QCOMPARE(totals, (QStringList{QStringLiteral("73%"), QStringLiteral("43%"), QStringLiteral("7%")}));
        QCOMPARE(sizes, (QList<int>{18, 13, 13}));
    }

    // A matrix whose rows or totals hold fewer figures than it has brands shows what it has.
    void shortRowsShowLess()
    {
        Insights::Matrix m = matrix();
        m.rows[0].rates = {80};
        m.rows[1].rates = {};
        m.totals = {73};
        MatrixView view(m);
        QCOMPARE(view.findChildren<MatrixCell *>().size(), 1 + 0 + 3);
        QCOMPARE(view.findChildren<QWidget *>(QStringLiteral("total")).size(), 1);

        Insights::Matrix nameless;
        nameless.rows = {row(QStringLiteral("Orphan?"), {10, 20}, QStringLiteral("Bolt"))};
        MatrixView orphan(nameless);
        QVERIFY(MatrixView::summary(nameless).isEmpty());
        QVERIFY(orphan.findChildren<MatrixCell *>().isEmpty());
        QCOMPARE(texts(orphan, QStringLiteral("owner")), QStringList{QStringLiteral("Bolt")});
    }

    void rendersTheSampleMatrix()
    {
        render(Insights::matrix(SelfTest::sampleProject(true)), QStringLiteral("matrix-view"));
    }

    // A prompt the brand never gets, long prompt texts and a long competitor name.
    void rendersAFoggyMatrix()
    {
        Insights::Matrix m = matrix();
        m.brands[2] = QStringLiteral("Crane Enterprise Cloud");
        m.rows.append(row(QStringLiteral("Which project tracker do agencies with more than fifty freelancers and several "
                                         "time zones recommend for client work?"),
                          {0, 80, 40}, QStringLiteral("Bolt")));
        m.rows.append(row(QStringLiteral("Boards nobody talks about?"), {0, 0, 0}, std::nullopt));
        render(m, QStringLiteral("matrix-view-foggy"));
    }

    void rendersTheEmptyMatrix()
    {
        Project project = SelfTest::sampleProject(false);
        project.runs.clear();
        render(Insights::matrix(project), QStringLiteral("matrix-view-empty"));
    }

private:
    // Lays the screen out 1000 points wide, checks that no text is cut and every button takes Tab,
    // and writes it in light and dark at device pixel ratio 2 to build/ui-renders/<name>[-dark].png.
    void render(const Insights::Matrix &matrix, const QString &name)
    {
        QWidget page;
        auto *view = new MatrixView(matrix, [](const QUuid &) {});
        showOnPage(page, view, 1000, 24);
        verifyNoTextCut(*view);
        verifyTabReachesButtons(*view);
        writeLightAndDark(page, name);
    }
};

QTEST_MAIN(TestMatrixView)
#include "TestMatrixView.moc"
