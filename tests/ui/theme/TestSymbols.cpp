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
};

QTEST_GUILESS_MAIN(TestSymbols)
#include "TestSymbols.moc"
