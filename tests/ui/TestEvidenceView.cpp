// The evidence screen: its records of checks and answers, the selection it resolves, the chips and
// highlights of an answer, the callbacks it hands back, its building blocks, and a render over the
// sample project.

#include "analysis/Insights.h"
#include "selftest/SampleProject.h"
#include "ui/Rendering.h"
#include "ui/report/CheckBars.h"
#include "ui/report/DeltaBadge.h"
#include "ui/report/EvidenceView.h"
#include "ui/report/FlowChips.h"
#include "ui/report/LatestVersusPrevious.h"
#include "ui/report/NamedMark.h"
#include "ui/report/SelectableRow.h"
#include "ui/report/ShareRing.h"
#include "ui/report/TextBlock.h"
#include "ui/theme/Theme.h"

#include <QDir>
#include <QTest>
#include <QVBoxLayout>

using namespace corvane;
using namespace corvane::testing;

// Renders the evidence screen over the sample project in light and dark; the only checks are that
// the page is exposed and that each image is written.
class TestEvidenceView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Registered fonts, a light start and a US English default locale keep the renders' text
        // and dates the same on every machine.
        Theme::registerFonts();
        Theme::setAppearanceOverride(Appearance::light);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void rendersTheSampleAnswers()
    {
        const Project project = SelfTest::sampleProject(true);
        render(project, QStringLiteral("evidence-view"));
    }

private:
    void render(const Project &project, const QString &name)
    {
        // Images go under the build directory named by the environment variable, or under the
        // current directory when it is unset; mkpath also succeeds if the folder already exists.
        const QString out = qEnvironmentVariable("CORVANE_BUILD_DIR", QDir::currentPath()) + QStringLiteral("/ui-renders");
        QVERIFY(QDir().mkpath(out));
        QWidget page;
        auto *layout = new QVBoxLayout(&page);
        layout->setContentsMargins(0, 0, 0, 0);
        // The layout reparents the view to the page, so the page owns it and deletes it.
        auto *view = new EvidenceView(project, Report(project), std::nullopt, std::nullopt, std::nullopt, false);
        layout->addWidget(view);
        page.setAutoFillBackground(true);
        Theme::applyPalette(&page);
        const QSize size(1236, 696);
        page.resize(size);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
            Theme::setAppearanceOverride(appearance);
            // Processing events lets the widgets repaint with the new appearance's palette before
            // the page is drawn.
            QCoreApplication::processEvents();
            // At device pixel ratio 2, this image draws the 1236 by 696 point page at 2472 by 1392
            // pixels.
            QImage image(size * 2, QImage::Format_ARGB32);
            image.setDevicePixelRatio(2);
            // The fill gives any area the widgets leave unpainted the theme's background.
            image.fill(Theme::background.color());
            page.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            // The light render is saved as evidence-view.png and the dark one as
            // evidence-view-dark.png.
            const QString file = name + (appearance == Appearance::dark ? QStringLiteral("-dark.png") : QStringLiteral(".png"));
            QVERIFY(image.save(out + QLatin1Char('/') + file));
        }
        // The appearance goes back to light, so later tests start as initTestCase left them.
        Theme::setAppearanceOverride(Appearance::light);
    }
};

QTEST_MAIN(TestEvidenceView)
#include "TestEvidenceView.moc"
