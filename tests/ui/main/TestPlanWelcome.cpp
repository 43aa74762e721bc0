// The one-time plan welcome: a sheet as tall as its text at its fixed width, and its render.

#include "ui/ScreenChecks.h"
#include "ui/main/PlanWelcome.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

using namespace corvane;
using namespace corvane::testing;

class TestPlanWelcome : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        Theme::registerFonts();
        Theme::setAppearanceOverride(Appearance::light);
    }

    // Title and text show whole, each line as laid out, and the sheet ends below "Got it".
    void theSheetGrowsToItsText()
    {
        PlanWelcome sheet;
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QCoreApplication::processEvents();
        QCOMPARE(sheet.width(), PlanWelcome::sheetWidth);
        verifyNoTextCut(sheet);
        for (const TextBlock *block : sheet.findChildren<TextBlock *>()) {
            const QString shown = block->shownLines().join(u' ');
            QVERIFY2(!shown.contains(u'\u2026'), qPrintable(shown));
        }
        const auto *gotIt = sheet.findChild<QPushButton *>(QStringLiteral("gotIt"));
        QVERIFY(gotIt);
        QCOMPARE(gotIt->mapTo(&sheet, QPoint(0, gotIt->height())).y() + 28, sheet.height());
        writeLightAndDark(sheet, QStringLiteral("plan-welcome"));
    }

    // The sheet opens with focus on its default button, so Return closes it rather than following
    // the link beside it.
    void returnClosesTheSheet()
    {
        PlanWelcome sheet;
        sheet.show();
        QVERIFY(QTest::qWaitForWindowActive(&sheet));
        const auto *gotIt = sheet.findChild<QPushButton *>(QStringLiteral("gotIt"));
        QCOMPARE(QApplication::focusWidget(), gotIt);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(sheet.result(), int(QDialog::Accepted));
        QVERIFY(sheet.isHidden());
    }
};

QTEST_MAIN(TestPlanWelcome)
#include "TestPlanWelcome.moc"
