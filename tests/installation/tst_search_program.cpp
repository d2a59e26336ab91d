// The search through the real executable, unchanged, driven by the Qt plugin that Qt loads into
// it (driver.cpp), offscreen: under Tous les mots one word with blanks around it finds the lines
// the word finds (322 in the sample export, edition 78), and the first Shift+Enter from the end
// of 10 MB of one letter answers with the last step the steps from the start take.

#include "realprogram.h"
#include "testsupport.h"

#include <QDir>
#include <QTest>

using namespace realprogram;

namespace {

// The settings that open `ccam` and the sample old list at start, with the options given.
QByteArray settings(const QString& ccam, const QString& gyneco, const QByteArray& options) {
    return "[FICHIER]\r\nOUVRIR=" + QFile::encodeName(ccam) +
           "\r\n[LISTE]\r\nOUVRIR=" + QFile::encodeName(gyneco) +
           "\r\n[OPTIONS]\r\nAUTOCLIP=0\r\n" + options;
}

// The state the driver reports once the counter knows its total.
QString settledState(Run& run) {
    QString state;
    for (int i = 0; i < 600; ++i) {
        run.send(QStringLiteral("state"));
        state = run.next();
        if (!state.startsWith(QLatin1String("state ")) || !state.contains(u'…'))
            return state;
        QTest::qWait(100);
    }
    return state;
}

} // namespace

class TestSearchProgram : public QObject {
    Q_OBJECT

private slots:
    void allWordsLeavesBlanksOut_data() {
        QTest::addColumn<QString>("search");
        QTest::newRow("the word") << "biopsie";
        QTest::newRow("a blank after") << "biopsie ";
        QTest::newRow("blanks around") << "  biopsie\t";
    }
    void allWordsLeavesBlanksOut() {
        QFETCH(QString, search);
        Layout lay;
        QVERIFY(lay.make(Placement::Writable, QStringLiteral("prog/vantori"), true));
        QVERIFY(testsupport::writeBytes(lay.progFolder + QStringLiteral("/vantori.INI"),
                                        settings(lay.path(QStringLiteral("data/CCAM.TXT")),
                                                 lay.path(QStringLiteral("data/GYNECO.TXT")),
                                                 "TOUSMOTS=1\r\n")));
        Run run(lay.program, lay.arguments, lay.env, lay.path(QStringLiteral("cwd")));
        QVERIFY(run.next().startsWith(QLatin1String("window ")));
        run.send(QStringLiteral("search ") + search);
        QCOMPARE(settledState(run).section(u'|', 0, 0), QStringLiteral("state Ligne 1 sur 322"));
        run.send(QStringLiteral("trigger Quitter"));
        QCOMPARE(run.finish(), 0);
    }

    void firstStepBackThroughALongRun() {
        constexpr qsizetype kSize = 10 * 1024 * 1024;
        Layout lay;
        QVERIFY(lay.make(Placement::Writable, QStringLiteral("prog/vantori"), true));
        const QString text = lay.path(QStringLiteral("data/a.txt"));
        QVERIFY(testsupport::writeBytes(text, QByteArray(kSize, 'a')));
        QVERIFY(testsupport::writeBytes(lay.progFolder + QStringLiteral("/vantori.INI"),
                                        settings(text, lay.path(QStringLiteral("data/GYNECO.TXT")),
                                                 "LIGNE=0\r\nACCENTS=1\r\n")));
        Run run(lay.program, lay.arguments, lay.env, lay.path(QStringLiteral("cwd")));
        QVERIFY(run.next().startsWith(QLatin1String("window ")));
        run.send(QStringLiteral("search aa")); // the pane has the focus once it has found
        run.send(QStringLiteral("key Ctrl+End"));
        run.send(QStringLiteral("trigger OccurrencePrecedente"));
        // The caret stands after the step found: the last of the steps from the start.
        const QString state = settledState(run);
        QCOMPARE(state.section(u'|', 0, 0),
                 QStringLiteral("state Occurrence %1 sur %1").arg(kSize / 2));
        QCOMPARE(
            state.section(u'|', 1, 1),
            QStringLiteral("Ligne 1 : Colonne %1 : Caractère %2").arg(kSize + 1).arg(kSize - 2));
        run.send(QStringLiteral("trigger Quitter"));
        QCOMPARE(run.finish(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSearchProgram)
#include "tst_search_program.moc"
