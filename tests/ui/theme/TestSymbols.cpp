// Every pictogram of the catalogue stays inside its box with its two layers apart.

#include "ui/theme/Symbols.h"

#include <QTest>

using namespace corvane;

class TestSymbols : public QObject {
    Q_OBJECT
private slots:
    void everySymbolFitsItsBoxWithLayersApart_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString &name : Symbols::names())
            QTest::newRow(qPrintable(name)) << name;
    }
    void everySymbolFitsItsBoxWithLayersApart()
    {
        QFETCH(QString, name);
        const QRectF box(4, 4, 48, 48);
        const Symbols::Layers layers = Symbols::layers(name, box);
        QVERIFY(!layers.primary.isEmpty());
        QVERIFY(box.contains(layers.primary.boundingRect().united(layers.secondary.boundingRect())));
        if (!layers.secondary.isEmpty())
            QVERIFY(!layers.primary.intersects(layers.secondary));
    }

    // The hero card's chips ask for these by name.
    void chipSymbolsExist()
    {
        for (const char *name : {"cloud.fog.fill", "arrow.down.right", "thermometer.low", "link", "dice", "person.2"})
            QVERIFY2(Symbols::contains(QLatin1String(name)), name);
    }

    // The other screens ask for these by name: the editors, the check sheet, the tray panel's quit
    // button and the introduction's pages, which draw nothing for a name the catalogue lacks.
    void screenSymbolsExist()
    {
        for (const char *name : {"trash", "sparkles", "plus.circle.fill", "checkmark", "circle.dotted", "circle",
                                 "checkmark.circle.fill", "exclamationmark.triangle.fill", "power", "text.bubble",
                                 "list.number", "cloud.fog", "bell.badge", "bubble.left.and.text.bubble.right.fill"})
            QVERIFY2(Symbols::contains(QLatin1String(name)), name);
    }
};

QTEST_GUILESS_MAIN(TestSymbols)
#include "TestSymbols.moc"
