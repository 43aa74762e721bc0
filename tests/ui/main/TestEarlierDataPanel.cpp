/*
 * Tests the dialog for picking data from an earlier version. The test points its home at a
 * temporary folder, so the default start folder is one it controls. One test checks the dialog's
 * title, button label, mode and start folder. A table-driven test builds a scratch folder holding
 * Corvane/projects.json and Documents/backup.json, picks an entry, accepts, and checks whether the
 * dialog closed with that path or stayed open.
 */
#include "ui/main/EarlierDataPanel.h"

#include "common/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane;

namespace {

void writeEmptyList(const QString &path)
{
    // QFile::open does not create missing folders, so the parents are made first.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[]");
}

} // namespace

class TestEarlierDataPanel : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        // The panel starts in the user's data folder: one of the test's own.
        QVERIFY(m_home.isValid());
        testing::useHome(m_home.path());
        // Made so that the expected start folder exists.
        QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral("share"))));
    }

    void asksForTheFolderOrItsProjectsFile()
    {
        EarlierDataPanel panel;
        QCOMPARE(panel.windowTitle(), QStringLiteral("Choose the Corvane folder (or projects.json) from an earlier version"));
        QCOMPARE(panel.labelText(QFileDialog::Accept), QStringLiteral("Import"));
        QCOMPARE(panel.fileMode(), QFileDialog::ExistingFile);
        QVERIFY(panel.testOption(QFileDialog::DontUseNativeDialog));
        QCOMPARE(panel.directory().absolutePath(), QDir(m_home.filePath(QStringLiteral("share"))).absolutePath());
        QCOMPARE(panel.chosen(), QString());
    }

    // The earlier data folder is taken, as is a file picked; any other folder opens instead.
    void takesTheDataFolderOrAFileAndOpensOtherFolders_data()
    {
        QTest::addColumn<QString>("picked"); // under the scratch folder
        QTest::addColumn<QString>("chosen"); // under it too; empty: the panel stays open
        QTest::newRow("the data folder") << "Corvane" << "Corvane";
        QTest::newRow("its projects file") << "Corvane/projects.json" << "Corvane/projects.json";
        QTest::newRow("another JSON file") << "Documents/backup.json" << "Documents/backup.json";
        // Documents holds backup.json but no projects.json, so accepting it moves the dialog into
        // Documents rather than closing it.
        QTest::newRow("a folder without a projects file") << "Documents" << "";
    }
    void takesTheDataFolderOrAFileAndOpensOtherFolders()
    {
        QFETCH(QString, picked);
        QFETCH(QString, chosen);
        // Each row gets its own fresh folder, so files from one row never affect another.
        QTemporaryDir home;
        writeEmptyList(home.filePath(QStringLiteral("Corvane/projects.json")));
        writeEmptyList(home.filePath(QStringLiteral("Documents/backup.json")));
        EarlierDataPanel panel(nullptr, home.path());

        panel.selectFile(home.filePath(picked));
        panel.accept();

        if (chosen.isEmpty()) {
            // result() is still Rejected because accept() did not close the dialog.
            QCOMPARE(panel.result(), int(QDialog::Rejected));
            QCOMPARE(panel.chosen(), QString());
            QCOMPARE(panel.directory().absolutePath(), QDir(home.filePath(picked)).absolutePath());
        } else {
            QCOMPARE(panel.result(), int(QDialog::Accepted));
            // Both sides are made absolute, so two spellings of the same path still compare equal.
            QCOMPARE(QFileInfo(panel.chosen()).absoluteFilePath(), QFileInfo(home.filePath(chosen)).absoluteFilePath());
        }
    }
};

QTEST_MAIN(TestEarlierDataPanel)
#include "TestEarlierDataPanel.moc"
