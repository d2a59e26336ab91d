// The settings store on real files, each test in a folder of its own.

#include "inifiletest.h"

using namespace inifiletest;

// Checks the settings functions against exact bytes: a test lays out a file with testsupport,
// calls the read or write functions on an explicit path, then compares the returned value, the
// bytes on disk and, in several tests, the folder listing. Most cases come from tables, where a
// _data slot supplies the rows and its twin does the work once per row. The position tests add a
// FakeWindow, whose recorded bounds and settings show what was applied before an error. No state
// is kept in the class, so the tests do not depend on their order.
class TestIniFile : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with its table by name: read_data() fills the rows, then read() runs
    // once per row. Renaming one without the other leaves QFETCH with no data to fetch.
    void read_data();
    void read();
    void readCreatesNothing();
    void readLengthCapped_data();
    void readLengthCapped();
    void valueReadBack_data();
    void valueReadBack();
    void write_data();
    void write();
    void successiveWritesToNewFile();
    void permissionsKept();
    void writeRefused_data();
    void writeRefused();
    void boolean_data();
    void boolean();
    void booleanWrite();

    void positionRoundTrip();
    void positionRead_data();
    void positionRead();
    void positionMissing();
};

// Longer than 60 lines on purpose: one table, a row per form of INI text the reader meets.
void TestIniFile::read_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // Must stay the same text as the default that read() passes. A row expecting it means that the
    // entry was not found.
    const QString d = QStringLiteral("défaut");
    // Section and key differ from the file only in case, and the lookup must still match.
    QTest::newRow("casse différente") << QByteArray("[options]\r\nword=1\r\n") << "OPTIONS"
                                      << "WORD"
                                      << "1";
    // Spaces and tabs are trimmed at both ends of the value, while the blank between a and b
    // stays.
    QTest::newRow("blancs autour de la valeur") << QByteArray("[S]\r\nK = \t a b \t\r\n") << "S"
                                                << "K"
                                                << "a b";
    // A key that is present with nothing after the equals sign gives an empty string, not the
    // default. Only a missing entry falls back.
    QTest::newRow("valeur vide présente") << QByteArray("[FICHIER]\r\nOUVRIR=\r\n") << "FICHIER"
                                          << "OUVRIR"
                                          << "";
    QTest::newRow("valeur de blancs") << QByteArray("[S]\r\nK=   \r\n") << "S"
                                      << "K"
                                      << "";
    QTest::newRow("section absente") << QByteArray("[T]\r\nK=1\r\n") << "S"
                                     << "K" << d;
    QTest::newRow("clé absente") << QByteArray("[S]\r\nL=1\r\n") << "S"
                                 << "K" << d;
    // The search for a key ends at the next section header: K exists, but it belongs to [T], so a
    // lookup in [S] gives the default.
    QTest::newRow("clé de la section suivante") << QByteArray("[S]\r\n[T]\r\nK=1\r\n") << "S"
                                                << "K" << d;
    QTest::newRow("fins de ligne LF") << QByteArray("[S]\nA=0\nK=1\n") << "S"
                                      << "K"
                                      << "1";
    // A lone CR ends a line too. If it did not, the whole content would be one line and K would
    // not be found.
    QTest::newRow("fins de ligne CR") << QByteArray("[S]\rA=0\rK=1\r") << "S"
                                      << "K"
                                      << "1";
    QTest::newRow("dernière ligne sans fin") << QByteArray("[S]\r\nK=1") << "S"
                                             << "K"
                                             << "1";
    // The line is split at the first equals sign, so later ones belong to the value: K=a=b gives
    // a=b.
    QTest::newRow("premier signe égal") << QByteArray("[S]\r\nK=a=b\r\n") << "S"
                                        << "K"
                                        << "a=b";
    QTest::newRow("commentaire") << QByteArray("[S]\r\n;K=1\r\n") << "S"
                                 << "K" << d;
    QTest::newRow("ligne sans signe égal") << QByteArray("[S]\r\nK\r\n") << "S"
                                           << "K" << d;
    // An entry above the first header belongs to no section, so it does not count for [S], which
    // follows it.
    QTest::newRow("clé avant toute section") << QByteArray("K=1\r\n[S]\r\n") << "S"
                                             << "K" << d;
    // Names match without case, so K and k are duplicates here, and the first one wins.
    QTest::newRow("première de deux entrées") << QByteArray("[S]\r\nK=1\r\nk=2\r\n") << "S"
                                              << "K"
                                              << "1";
    // The three mark bytes must be skipped before the first line is parsed, or the header would
    // not start with its bracket and [S] would be missed.
    QTest::newRow("marque UTF-8") << QByteArray("\xEF\xBB\xBF[S]\r\nK=1\r\n") << "S"
                                  << "K"
                                  << "1";
    // Blanks around the header, inside the brackets and before the key are ignored, and so is the
    // note after the closing bracket.
    QTest::newRow("section entre blancs et note")
        << QByteArray("  [ S ] ; note\r\n  K=1\r\n") << "S"
        << "K"
        << "1";
    // The content is encoded with toLocal8Bit, so the bytes depend on the platform's local
    // encoding. Matching FENÊTRE to fenêtre needs case folding on decoded characters, since
    // folding ASCII bytes alone would miss the accented letters.
    QTest::newRow("noms accentués sans casse")
        << QString::fromUtf8("[fenêtre]\r\nclé=Données\r\n").toLocal8Bit()
        << QString::fromUtf8("FENÊTRE") << QString::fromUtf8("CLÉ") << QString::fromUtf8("Données");
    // Quotes are ordinary characters of the value and come back with it.
    QTest::newRow("guillemets gardés") << QByteArray("[S]\r\nK=\"a b\"\r\n") << "S"
                                       << "K"
                                       << "\"a b\"";
}

void TestIniFile::read() {
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("reglages.INI"));
    QVERIFY(testsupport::writeBytes(path, content));

    QCOMPARE(LireINI(section, key, QStringLiteral("défaut"), path), expected);
    // Reading must leave the file byte for byte as it was, with no clean-up of blanks, line ends
    // or duplicates.
    QCOMPARE(testsupport::readBytes(path), content);
}

void TestIniFile::readCreatesNothing() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString absent = folder.filePath(QStringLiteral("reglages.INI"));
    const QString aFolder = folder.filePath(QStringLiteral("dossier.INI"));
    QVERIFY(QDir().mkdir(aFolder));

    // Two ways to have nothing readable: no file at all, and a folder standing where the file
    // should be. Both must give the defaults without an error.
    for (const QString& path : {absent, aFolder}) {
        QCOMPARE(LireINI(QStringLiteral("FICHIER"), QStringLiteral("OUVRIR"),
                         QStringLiteral("CCAM.TXT"), path),
                 QStringLiteral("CCAM.TXT"));
        QCOMPARE(LireBoolINI(QStringLiteral("OPTIONS"), QStringLiteral("LIGNE"), true, path), true);
        QCOMPARE(LireBoolINI(QStringLiteral("OPTIONS"), QStringLiteral("WORD"), false, path),
                 false);
        // Built inside the loop so that each path starts from known bounds; LirePosition must
        // leave them alone when it finds no position.
        FakeWindow window({303, 109, 783, 533});
        LirePosition(window, path);
        QCOMPARE(window.m_bounds, QList<int>({303, 109, 783, 533}));
    }
    // The full listing would also reveal a lock file or an empty settings file made by a read.
    QCOMPARE(testsupport::folderEntries(folder.path()), QStringList{QStringLiteral("dossier.INI")});
    QVERIFY(testsupport::folderEntries(aFolder).isEmpty());
}

void TestIniFile::readLengthCapped_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    // 2047 characters is the longest value that comes back whole; the next row adds one more, and
    // only that one is lost.
    const QString a2047(2047, u'a');
    QTest::newRow("2047 caractères entiers") << a2047 << a2047;
    QTest::newRow("2048 caractères coupés") << a2047 + u'b' << a2047;
    QTest::newRow("3000 caractères coupés") << QString(3000, u'a') << a2047;
    // The cap counts characters, not bytes: in UTF-8, 2047 of these letters take 4094 bytes and
    // still fit.
    QTest::newRow("lettres accentuées comptées une fois")
        << QString(3000, QChar(0xE9)) << QString(2047, QChar(0xE9));
    // This character takes two QChar units. With 2046 letters before it, it is the 2047th
    // character and is kept, although the result is then 2048 units long. A cut at 2047 units
    // would leave half of a surrogate pair.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("caractère hors du plan de base gardé entier")
        << QString(2046, u'a') + emoji + QStringLiteral("bc") << QString(2046, u'a') + emoji;
}

void TestIniFile::readLengthCapped() {
    QFETCH(QString, value);
    QFETCH(QString, expected);

    // The file holds locally encoded text, so a character without a code there cannot survive the
    // trip. Such a row is skipped, as it would say nothing about the length cap.
    if (QString::fromLocal8Bit(value.toLocal8Bit()) != value)
        QSKIP("Windows: the ANSI code page of the settings file has no such character");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("reglages.INI"));
    EcrireINI(QStringLiteral("FICHIER"), QStringLiteral("OUVRIR"), value, path);
    QCOMPARE(LireINI(QStringLiteral("FICHIER"), QStringLiteral("OUVRIR"), QString(), path),
             expected);
}

void TestIniFile::valueReadBack_data() {
    QTest::addColumn<QString>("value");

    QTest::newRow("chemin accentué") << QString::fromUtf8("/home/élodie/Données/CCAM 2024.TXT");
    // Semicolon, brackets and hash have a meaning only at the level of lines; inside a value they
    // are plain text and need no escaping.
    QTest::newRow("signes de l'INI") << QStringLiteral("a=b;[c] #d");
    QTest::newRow("euro et apostrophe typographique") << QString::fromUtf8("€ l’œuvre");
    // A null string is written as an empty value. The read must return empty and not the default;
    // QCOMPARE treats null and empty QString as equal.
    QTest::newRow("vide") << QString();
    // Blanks are tested inside the value only, because those at its ends are trimmed on reading.
    QTest::newRow("blancs intérieurs") << QStringLiteral("a \t b");
}

void TestIniFile::valueReadBack() {
    QFETCH(QString, value);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("reglages.INI"));
    EcrireINI(QStringLiteral("LISTE"), QStringLiteral("OUVRIR"), value, path);
    QCOMPARE(
        LireINI(QStringLiteral("LISTE"), QStringLiteral("OUVRIR"), QStringLiteral("défaut"), path),
        value);
    // The byte check fixes the form on disk as well: no blanks around the equals sign, CR LF line
    // ends and the value in the encoding that QFile::encodeName gives. Without it, matching
    // mistakes in the writer and the reader could cancel out.
    QCOMPARE(testsupport::readBytes(path),
             "[LISTE]\r\nOUVRIR=" + QFile::encodeName(value) + "\r\n");
}

void TestIniFile::write_data() {
    // Tells a missing file from an empty one, since the before column is empty in both cases.
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("after");

    // Every row writes the value "v".
    QTest::newRow("fichier absent créé") << false << QByteArray() << "S"
                                         << "K" << QByteArray("[S]\r\nK=v\r\n");
    QTest::newRow("fichier vide") << true << QByteArray() << "S"
                                  << "K" << QByteArray("[S]\r\nK=v\r\n");
    QTest::newRow("remplacement sur place")
        << true << QByteArray("[S]\r\nA=1\r\nK=old\r\nB=2\r\n") << "S"
        << "K" << QByteArray("[S]\r\nA=1\r\nK=v\r\nB=2\r\n");
    // The line is kept up to and including its equals sign, with its indent and its lower-case
    // key; what follows is replaced. The blank before old therefore goes, and "  k = old" becomes
    // "  k =v".
    QTest::newRow("remplacement sans casse, écriture de la clé gardée")
        << true << QByteArray("[s]\r\n  k = old\r\n") << "S"
        << "K" << QByteArray("[s]\r\n  k =v\r\n");
    // A new key goes right after the last entry of its section, not at the section's end, so the
    // blank line and the note stay next to [T].
    QTest::newRow("ajout après la dernière entrée")
        << true << QByteArray("[S]\r\nA=1\r\n\r\n; note\r\n[T]\r\nB=2\r\n") << "S"
        << "K" << QByteArray("[S]\r\nA=1\r\nK=v\r\n\r\n; note\r\n[T]\r\nB=2\r\n");
    QTest::newRow("ajout dans une section vide") << true << QByteArray("[S]\r\n[T]\r\n") << "S"
                                                 << "K" << QByteArray("[S]\r\nK=v\r\n[T]\r\n");
    // The last line must first get its missing line end; otherwise the two entries would join as
    // A=1K=v.
    QTest::newRow("ajout après une dernière ligne sans fin")
        << true << QByteArray("[S]\r\nA=1") << "S"
        << "K" << QByteArray("[S]\r\nA=1\r\nK=v\r\n");
    QTest::newRow("nouvelle section en fin de fichier")
        << true << QByteArray("[T]\r\nB=2\r\n") << "S"
        << "K" << QByteArray("[T]\r\nB=2\r\n[S]\r\nK=v\r\n");
    QTest::newRow("nouvelle section après une ligne sans fin")
        << true << QByteArray("[T]\r\nB=2") << "S"
        << "K" << QByteArray("[T]\r\nB=2\r\n[S]\r\nK=v\r\n");
    // K in [T] is no match for K in [S], so a section is added and the other entry keeps its
    // value.
    QTest::newRow("même clé dans une autre section")
        << true << QByteArray("[T]\r\nK=1\r\n") << "S"
        << "K" << QByteArray("[T]\r\nK=1\r\n[S]\r\nK=v\r\n");
    // A commented line is neither replaced nor counted as an entry. The section thus has no entry,
    // and the new one goes directly under the header, above the comment.
    QTest::newRow("commentaire qui ressemble à l'entrée")
        << true << QByteArray("[S]\r\n;K=1\r\n") << "S"
        << "K" << QByteArray("[S]\r\nK=v\r\n;K=1\r\n");
    // Only the line being replaced gets CR LF: K=old ended in a lone CR and K=v ends in CR LF. The
    // mixed ends elsewhere, the line without an equals sign and the trailing blanks keep their
    // exact bytes.
    QTest::newRow("lignes étrangères et fins de ligne mêlées gardées")
        << true << QByteArray("; note\n\n[S]\nX\n  autre=clé  \r\nK=old\rfin=1\n\n\r") << "S"
        << "K" << QByteArray("; note\n\n[S]\nX\n  autre=clé  \r\nK=v\r\nfin=1\n\n\r");
    QTest::newRow("clés d'autres programmes gardées")
        << true << QByteArray("[S]\r\nAUTRE=x\r\n[Z]\r\nK=z\r\n") << "S"
        << "K" << QByteArray("[S]\r\nAUTRE=x\r\nK=v\r\n[Z]\r\nK=z\r\n");
    // The mark must remain the first three bytes, and the header behind it must still be
    // recognised, or a second [S] would be appended.
    QTest::newRow("marque UTF-8 gardée") << true << QByteArray("\xEF\xBB\xBF[S]\r\nK=1\r\n") << "S"
                                         << "K" << QByteArray("\xEF\xBB\xBF[S]\r\nK=v\r\n");
}

void TestIniFile::write() {
    QFETCH(bool, exists);
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QByteArray, after);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("reglages.INI"));
    if (exists)
        QVERIFY(testsupport::writeBytes(path, before));

    EcrireINI(section, key, QStringLiteral("v"), path);
    QCOMPARE(testsupport::readBytes(path), after);
    // The default is empty here, so getting v proves that the entry was found.
    QCOMPARE(LireINI(section, key, QString(), path), QStringLiteral("v"));
    // Neither the temporary file nor the lock file stays behind.
    QCOMPARE(testsupport::folderEntries(folder.path()),
             QStringList{QStringLiteral("reglages.INI")});
}

void TestIniFile::successiveWritesToNewFile() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("reglages.INI"));

    // The writes below build on one another, and the expected bytes depend on their order: new
    // sections are appended as they first appear, and new keys after the entries of their section.
    FakeWindow window({303, 109, 783, 533});
    SauverPosition(window, path);
    EcrireBoolINI(QStringLiteral("OPTIONS"), QStringLiteral("WORD"), false, path);
    EcrireBoolINI(QStringLiteral("OPTIONS"), QStringLiteral("MATCH"), true, path);
    EcrireINI(QStringLiteral("FICHIER"), QStringLiteral("OUVRIR"), QStringLiteral("/a/CCAM.TXT"),
              path);
    // Other case, and by now [FICHIER] follows [OPTIONS]. The write must find the earlier WORD=0
    // and turn it into WORD=1 in place, keeping the upper-case names, instead of adding a second
    // section.
    EcrireBoolINI(QStringLiteral("options"), QStringLiteral("word"), true, path);

    const QByteArray expected = "[" + QFile::encodeName(NomProgramme()) +
                                "]\r\nPOSITION=303:109:783:533\r\n"
                                "[OPTIONS]\r\nWORD=1\r\nMATCH=1\r\n"
                                "[FICHIER]\r\nOUVRIR=/a/CCAM.TXT\r\n";
    QCOMPARE(testsupport::readBytes(path), expected);
}

void TestIniFile::permissionsKept() {
#ifdef _WIN32
    QSKIP("Windows: Unix modes; a new file takes its folder's access list");
#endif
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("reglages.INI"));
    QVERIFY(testsupport::writeBytes(path, "[S]\r\nK=1\r\n"));
    // Mode 0640. A new file under the common umask of 022 would get 0644, so the missing read
    // right for others shows whether the old mode was really carried over.
    const QFile::Permissions rights = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(path, rights));

    EcrireINI(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("2"), path);
    // The "user" bits repeat the owner's for the running user; compare the others.
    const QFile::Permissions noUser(~0x0F00);
    QCOMPARE(QFile::permissions(path) & noUser, rights);
}

void TestIniFile::writeRefused_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    // Written as it stands, this value would end its own line and start an [OPTIONS] section with
    // WORD=1. An entry must stay on one line, so the write is refused as a whole, not cut or
    // escaped.
    QTest::newRow("valeur avec CR LF") << "FICHIER"
                                       << "OUVRIR"
                                       << "a.txt\r\n[OPTIONS]\r\nWORD=1";
    QTest::newRow("valeur avec LF") << "FICHIER"
                                    << "OUVRIR"
                                    << "a.txt\nWORD=1";
    QTest::newRow("valeur avec CR") << "FICHIER"
                                    << "OUVRIR"
                                    << "a.txt\rWORD=1";
    QTest::newRow("clé avec LF") << "FICHIER"
                                 << "OUVRIR\n[OPTIONS]"
                                 << "1";
    // Between the brackets of a header this name would yield two headers, [FICHIER] and [OPTIONS],
    // and the entry would land in the second.
    QTest::newRow("section avec CR LF") << "FICHIER]\r\n[OPTIONS"
                                        << "WORD"
                                        << "1";
    // The line would be WORD=1=0, which reads back as key WORD with value 1=0, because the first
    // equals sign splits it.
    QTest::newRow("clé avec signe égal") << "OPTIONS"
                                         << "WORD=1"
                                         << "0";
}

void TestIniFile::writeRefused() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("reglages.INI"));
    // Holds the entries that the refused rows aim at, with other values, so that even a partial
    // write would change the bytes.
    const QByteArray before("[FICHIER]\r\nOUVRIR=ancien.txt\r\n[OPTIONS]\r\nWORD=0\r\n");
    QVERIFY(testsupport::writeBytes(path, before));

    // raisedMessage gives the text of the error, or an empty optional when none is raised. A
    // refused name or value reports the same message as a write that fails on disk.
    QCOMPARE(raisedMessage([&] { EcrireINI(section, key, value, path); }),
             std::optional(writeMessage(path)));
    QCOMPARE(testsupport::readBytes(path), before);
    QCOMPARE(testsupport::folderEntries(folder.path()),
             QStringList{QStringLiteral("reglages.INI")});
}

void TestIniFile::boolean_data() {
    // The line is read with both defaults. Equal results mean that the value was understood; false
    // and true mean that the default was returned.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("ifFalseDefault");
    QTest::addColumn<bool>("ifTrueDefault");

    // Any of the non-zero numbers tried here is true, negative and hexadecimal ones included, not
    // just 1.
    QTest::newRow("2") << QByteArray("WORD=2") << true << true;
    QTest::newRow("-1") << QByteArray("WORD=-1") << true << true;
    QTest::newRow("0x10") << QByteArray("WORD=0x10") << true << true;
    QTest::newRow("1 entre blancs") << QByteArray("WORD=  1  ") << true << true;
    QTest::newRow("0") << QByteArray("WORD=0") << false << false;
    QTest::newRow("0x0") << QByteArray("WORD=0x0") << false << false;
    QTest::newRow("yes") << QByteArray("WORD=yes") << false << true;
    // The whole value must be a number: the leading 1 is not taken on its own, so the default
    // applies.
    QTest::newRow("1a") << QByteArray("WORD=1a") << false << true;
    QTest::newRow("vide") << QByteArray("WORD=") << false << true;
    // This is 4294967296, one past the largest unsigned 32-bit number. Cutting it to 32 bits would
    // give 0 and so false; it must count as no number instead, which the true default makes
    // visible.
    QTest::newRow("hors des 32 bits") << QByteArray("WORD=0x100000000") << false << true;
    QTest::newRow("clé absente") << QByteArray("AUTRE=1") << false << true;
}

void TestIniFile::boolean() {
    QFETCH(QByteArray, line);
    QFETCH(bool, ifFalseDefault);
    QFETCH(bool, ifTrueDefault);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("reglages.INI"));
    QVERIFY(testsupport::writeBytes(path, "[OPTIONS]\r\n" + line + "\r\n"));

    QCOMPARE(LireBoolINI(QStringLiteral("OPTIONS"), QStringLiteral("WORD"), false, path),
             ifFalseDefault);
    QCOMPARE(LireBoolINI(QStringLiteral("OPTIONS"), QStringLiteral("WORD"), true, path),
             ifTrueDefault);
}

void TestIniFile::booleanWrite() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("reglages.INI"));

    EcrireBoolINI(QStringLiteral("OPTIONS"), QStringLiteral("LIGNE"), true, path);
    QCOMPARE(testsupport::readBytes(path), QByteArray("[OPTIONS]\r\nLIGNE=1\r\n"));
    // The default is the opposite of what was written, so a read that missed the entry would fail;
    // the second read below does the same the other way round.
    QCOMPARE(LireBoolINI(QStringLiteral("OPTIONS"), QStringLiteral("LIGNE"), false, path), true);
    EcrireBoolINI(QStringLiteral("OPTIONS"), QStringLiteral("LIGNE"), false, path);
    QCOMPARE(testsupport::readBytes(path), QByteArray("[OPTIONS]\r\nLIGNE=0\r\n"));
    QCOMPARE(LireBoolINI(QStringLiteral("OPTIONS"), QStringLiteral("LIGNE"), true, path), false);
}

void TestIniFile::positionRoundTrip() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("reglages.INI"));

    const FakeWindow saved({303, 109, 783, 533});
    SauverPosition(saved, path);
    QCOMPARE(testsupport::readBytes(path),
             "[" + QFile::encodeName(NomProgramme()) + "]\r\nPOSITION=303:109:783:533\r\n");

    // Starts from zeros, which differ from the four saved numbers, so a field that was not
    // restored would show.
    FakeWindow reread({0, 0, 0, 0});
    LirePosition(reread, path);
    QCOMPARE(reread.m_bounds, saved.m_bounds);
    // The fields are applied as left, top, width, height. The order matters when a later field is
    // bad, as the rows of positionRead show.
    QCOMPARE(reread.m_settings, QStringList({"left=303", "top=109", "width=783", "height=533"}));
}

void TestIniFile::positionRead_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QList<int>>("bounds");
    QTest::addColumn<QStringList>("settings");
    // An empty optional means that no error is expected. An optional holding a message is
    // different, even when that message quotes an empty field.
    QTest::addColumn<std::optional<QString>>("error");

    // The window starts at 7, 8, 9, 10.
    QTest::newRow("cinq champs") << QByteArray("1:2:3:4:5") << QList<int>{1, 2, 3, 4}
                                 << QStringList{"left=1", "top=2", "width=3", "height=4"}
                                 << std::optional<QString>();
    QTest::newRow("négatifs") << QByteArray("-4:-4:1288:1002") << QList<int>{-4, -4, 1288, 1002}
                              << QStringList{"left=-4", "top=-4", "width=1288", "height=1002"}
                              << std::optional<QString>();
    // Accepted forms: a leading blank, $ or 0x for hexadecimal, and a plus sign. A leading zero
    // does not mean octal: 040 gives 40, not 32.
    QTest::newRow("formes d'entier")
        << QByteArray(" $10:0x20:+30:040") << QList<int>{16, 32, 30, 40}
        << QStringList{"left=16", "top=32", "width=30", "height=40"} << std::optional<QString>();
    // Fields are converted and applied one at a time, with nothing undone on error: 10 and 20 are
    // already set when abc fails, while width and height keep their starting 9 and 10.
    QTest::newRow("champ non entier")
        << QByteArray("10:20:abc:400") << QList<int>{10, 20, 9, 10}
        << QStringList{"left=10", "top=20"} << std::optional(integerMessage(QStringLiteral("abc")));
    // An empty field is an error, not a gap to skip. The valid 300 and 400 after it are not
    // reached.
    QTest::newRow("champ vide") << QByteArray("10::300:400") << QList<int>{10, 8, 9, 10}
                                << QStringList{"left=10"}
                                << std::optional(integerMessage(QString()));
    // A blank before a number is accepted but one after it is not. The first field fails, so
    // nothing is applied, and the message quotes the field with its blank.
    QTest::newRow("blanc en fin de champ")
        << QByteArray("10 :20:30:40") << QList<int>{7, 8, 9, 10} << QStringList()
        << std::optional(integerMessage(QStringLiteral("10 ")));
    // A missing field is treated as an empty one. The first three are already applied by then, and
    // the height of 10 is the window's starting value.
    QTest::newRow("trois champs") << QByteArray("10:20:30") << QList<int>{10, 20, 30, 10}
                                  << QStringList{"left=10", "top=20", "width=30"}
                                  << std::optional(integerMessage(QString()));
    // An entry that is present but empty raises an error, whereas a missing entry is silently
    // accepted (see positionMissing).
    QTest::newRow("valeur vide") << QByteArray("") << QList<int>{7, 8, 9, 10} << QStringList()
                                 << std::optional(integerMessage(QString()));
}

void TestIniFile::positionRead() {
    QFETCH(QByteArray, value);
    QFETCH(QList<int>, bounds);
    QFETCH(QStringList, settings);
    QFETCH(std::optional<QString>, error);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("reglages.INI"));
    QVERIFY(testsupport::writeBytes(path, "[" + QFile::encodeName(NomProgramme()) +
                                              "]\r\nPOSITION=" + value + "\r\n"));

    // Four different starting values, so that the expected bounds tell an untouched field from an
    // applied one.
    FakeWindow window({7, 8, 9, 10});
    // The error is caught inside raisedMessage, which lets the checks below look at the state the
    // window was left in.
    QCOMPARE(raisedMessage([&] { LirePosition(window, path); }), error);
    QCOMPARE(window.m_bounds, bounds);
    QCOMPARE(window.m_settings, settings);
}

void TestIniFile::positionMissing() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("reglages.INI"));
    // A valid position under another section's name: it must not be picked up just because the key
    // matches.
    const QByteArray before("[AUTRE]\r\nPOSITION=1:2:3:4\r\n");
    QVERIFY(testsupport::writeBytes(path, before));

    FakeWindow window({-4, 5, 1288, 1002});
    // Called without raisedMessage because no error is expected: a window with no saved position
    // simply keeps its place.
    LirePosition(window, path);
    QCOMPARE(window.m_bounds, QList<int>({-4, 5, 1288, 1002}));
    QCOMPARE(testsupport::readBytes(path), before);
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
