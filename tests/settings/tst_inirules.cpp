// The settings store's rules on texts alone: no file is touched.

#include "initext.h"
#include "settings/FonctionsINI.h"

#include <QTest>

#include <limits>

using namespace FonctionsINI;

namespace QTest {
template <> char* toString(const std::optional<QByteArray>& value) {
    return value ? toString(*value) : qstrdup("(absente)");
}
} // namespace QTest

class TestIniRules : public QObject {
    Q_OBJECT

private slots:
    void integerText_data();
    void integerText();
    void splitFields_data();
    void splitFields();
    void splitIntoItsOwnList();
    void executablePaths_data();
    void executablePaths();
    void namesEqual_data();
    void namesEqual();
    void writeReadBack_data();
    void writeReadBack();
    void writeRefused_data();
    void writeRefused();
};

void TestIniRules::integerText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isInteger");
    QTest::addColumn<int>("value");

    QTest::newRow("deux") << "2" << true << 2;
    QTest::newRow("moins un") << "-1" << true << -1;
    QTest::newRow("zéro") << "0" << true << 0;
    QTest::newRow("0x10") << "0x10" << true << 16;
    QTest::newRow("0x0") << "0x0" << true << 0;
    QTest::newRow("0X majuscule, chiffres minuscules") << "0Xff" << true << 255;
    QTest::newRow("dollar, chiffres majuscules") << "$1F" << true << 31;
    QTest::newRow("x seul") << "x10" << true << 16;
    QTest::newRow("X seul") << "X10" << true << 16;
    QTest::newRow("plus") << "+5" << true << 5;
    QTest::newRow("moins dollar") << "-$10" << true << -16;
    QTest::newRow("blancs en tête") << "   42" << true << 42;
    QTest::newRow("blancs puis signe") << "  -7" << true << -7;
    QTest::newRow("zéros en tête") << "007" << true << 7;
    QTest::newRow("plus grand positif")
        << "2147483647" << true << std::numeric_limits<qint32>::max();
    QTest::newRow("plus petit négatif")
        << "-2147483648" << true << std::numeric_limits<qint32>::min();
    QTest::newRow("motif FFFFFFFF") << "$FFFFFFFF" << true << -1;
    QTest::newRow("motif 80000000") << "0x80000000" << true << std::numeric_limits<qint32>::min();
    QTest::newRow("hexadécimal, zéros en tête au-delà de 8 chiffres") << "$000000010" << true << 16;

    QTest::newRow("yes") << "yes" << false << 0;
    QTest::newRow("1a") << "1a" << false << 0;
    QTest::newRow("vide") << "" << false << 0;
    QTest::newRow("blancs seuls") << "   " << false << 0;
    QTest::newRow("blanc en fin") << "5 " << false << 0;
    QTest::newRow("tabulation en tête") << "\t5" << false << 0;
    QTest::newRow("blanc après le signe") << "- 5" << false << 0;
    QTest::newRow("deux signes") << "+-5" << false << 0;
    QTest::newRow("signe seul") << "-" << false << 0;
    QTest::newRow("préfixe seul") << "0x" << false << 0;
    QTest::newRow("dollar seul") << "$" << false << 0;
    QTest::newRow("décimal trop grand") << "2147483648" << false << 0;
    QTest::newRow("décimal trop petit") << "-2147483649" << false << 0;
    QTest::newRow("hexadécimal sur 33 bits") << "0x100000000" << false << 0;
    QTest::newRow("chiffre hexadécimal en décimal") << "1F" << false << 0;
    QTest::newRow("chiffre arabe-indien") << QString::fromUtf8("\u0661") << false << 0;
    QTest::newRow("chiffres sans fin") << QString(40, u'9') << false << 0;
}

void TestIniRules::integerText() {
    QFETCH(QString, text);
    QFETCH(bool, isInteger);
    QFETCH(int, value);

    const std::optional<qint32> read = FonctionsINI::parseInteger(text);
    QCOMPARE(read.has_value(), isInteger);
    if (isInteger)
        QCOMPARE(*read, value);
}

void TestIniRules::splitFields_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("fields");

    const QString dp = QStringLiteral(":");
    QTest::newRow("placement") << "303:109:783:533" << dp << QStringList()
                               << QStringList{"303", "109", "783", "533"};
    QTest::newRow("champ vide au milieu")
        << "a::b" << dp << QStringList() << QStringList{"a", "", "b"};
    QTest::newRow("champ vide en tête") << ":a" << dp << QStringList() << QStringList{"", "a"};
    QTest::newRow("reste vide non ajouté") << "a:" << dp << QStringList() << QStringList{"a"};
    QTest::newRow("deux séparateurs en fin")
        << "a::" << dp << QStringList() << QStringList{"a", ""};
    QTest::newRow("séparateur seul") << ":" << dp << QStringList() << QStringList{""};
    QTest::newRow("sans séparateur") << "abc" << dp << QStringList() << QStringList{"abc"};
    QTest::newRow("texte vide") << "" << dp << QStringList() << QStringList();
    QTest::newRow("séparateur de deux caractères")
        << "a:::b"
        << "::" << QStringList() << QStringList{"a", ":b"};
    QTest::newRow("séparateur vide jamais trouvé") << "a:b"
                                                   << "" << QStringList() << QStringList{"a:b"};
    QTest::newRow("casse du séparateur respectée")
        << "aXbxc"
        << "x" << QStringList() << QStringList{"aXb", "c"};
    QTest::newRow("ajout à une liste qui tient x")
        << "1:2" << dp << QStringList{"x"} << QStringList{"1", "2"};
}

void TestIniRules::splitFields() {
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QStringList, before);
    QFETCH(QStringList, fields);

    const QString textBefore = text;
    const QString separatorBefore = separator;
    TarrayOfString list = before;
    Decouper(text, separator, list);
    QCOMPARE(list, before + fields);
    QCOMPARE(text, textBefore);
    QCOMPARE(separator, separatorBefore);
}

void TestIniRules::splitIntoItsOwnList() {
    // The text may live inside the list that grows while it is split.
    TarrayOfString list{QStringLiteral("1:2:3:4:5:6:7:8:9")};
    list.squeeze();
    Decouper(list.at(0), QStringLiteral(":"), list);
    QCOMPARE(list.size(), 10);
    QCOMPARE(list.mid(1).join(u':'), list.at(0));
}

void TestIniRules::executablePaths_data() {
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");

    QTest::newRow("extension remplacée") << "/opt/outils/VANTORI.EXE"
                                         << "VANTORI"
                                         << "/opt/outils/VANTORI.INI";
    QTest::newRow("sans point") << "/usr/bin/vantori"
                                << "vantori"
                                << "/usr/bin/vantori.INI";
    QTest::newRow("dernier point seulement") << "/x/vantori.tar.gz"
                                             << "vantori.tar"
                                             << "/x/vantori.tar.INI";
    QTest::newRow("point dans un dossier") << "/a.b/vantori"
                                           << "vantori"
                                           << "/a.b/vantori.INI";
    QTest::newRow("nom en minuscules gardé") << "/x/Vantori.bin"
                                             << "Vantori"
                                             << "/x/Vantori.INI";
    QTest::newRow("nom accentué") << QString::fromUtf8("/x/Éditeur.exe")
                                  << QString::fromUtf8("Éditeur")
                                  << QString::fromUtf8("/x/Éditeur.INI");
    QTest::newRow("chemin vide") << ""
                                 << ""
                                 << "";
    QTest::newRow("dossier sans nom") << "/usr/bin/"
                                      << ""
                                      << "";
}

void TestIniRules::executablePaths() {
    QFETCH(QString, executable);
    QFETCH(QString, name);
    QFETCH(QString, file);

    QCOMPARE(programNameOf(executable), name);
    QCOMPARE(iniFileOf(executable), file);
}

void TestIniRules::namesEqual_data() {
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<bool>("equal");

    QTest::newRow("casse ASCII") << QByteArray("OPTIONS") << QByteArray("options") << true;
    QTest::newRow("blancs autour") << QByteArray(" WORD\t") << QByteArray("word") << true;
    // In the system's encoding, as the store writes names: UTF-8, or Windows' ANSI code page.
    QTest::newRow("lettres accentuées") << QStringLiteral("FENÊTRE").toLocal8Bit()
                                        << QStringLiteral("fenêtre").toLocal8Bit() << true;
    QTest::newRow("noms différents") << QByteArray("WORD") << QByteArray("WORDS") << false;
    QTest::newRow("octets invalides différents")
        << QByteArray("a\xFF") << QByteArray("a\xFE") << false;
    QTest::newRow("octets invalides identiques")
        << QByteArray("A\xFF") << QByteArray("a\xFF") << true;
}

void TestIniRules::namesEqual() {
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(bool, equal);
    QCOMPARE(iniNamesEqual(a, b), equal);
    QCOMPARE(iniNamesEqual(b, a), equal);
}

// Each row is a text; each write into it must be read back and leave every other entry as
// it read before.
void TestIniRules::writeReadBack_data() {
    QTest::addColumn<QByteArray>("content");

    QTest::newRow("vide") << QByteArray();
    QTest::newRow("marque UTF-8 seule") << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("CR LF") << QByteArray("[S]\r\nK=1\r\nL=2\r\n[T]\r\nK=3\r\n");
    QTest::newRow("LF seuls") << QByteArray("[S]\nK=1\nL=2\n[T]\nK=3\n");
    QTest::newRow("CR seuls") << QByteArray("[S]\rK=1\rL=2\r[T]\rK=3\r");
    QTest::newRow("LF CR") << QByteArray("[S]\n\rK=1\n\r[T]\n\r");
    QTest::newRow("sans fin de ligne") << QByteArray("[S]\r\nK=1\r\n[T]");
    QTest::newRow("section vide en fin sans fin de ligne") << QByteArray("[S]");
    QTest::newRow("lignes étrangères") << QByteArray("; x\r\n\r\nrien\r\n[S]\r\n; K=9\r\n"
                                                     "  k = 1 \r\n=sans clé\r\n[T]\r\n");
    QTest::newRow("sections en double") << QByteArray("[S]\r\nK=1\r\n[s]\r\nL=2\r\n");
    QTest::newRow("crochets dans les noms") << QByteArray("[a]b]\r\nK=1\r\n[[T]\r\nK=2\r\n");
    QTest::newRow("clés avant toute section") << QByteArray("K=0\r\nL=0\r\n[S]\r\n");
}

void TestIniRules::writeReadBack() {
    QFETCH(QByteArray, content);

    const QList<QByteArray> sections{"S", "s", "T", "a]b", "[T", "U", ""};
    const QList<QByteArray> keys{"K", "L", "M"};
    const QList<QByteArray> values{"v", "  entre blancs\t", "", "a=b;[c]"};
    for (const QByteArray& section : sections) {
        for (const QByteArray& key : keys) {
            for (const QByteArray& value : values) {
                const std::optional<QByteArray> written = iniWrite(content, section, key, value);
                QVERIFY(written);
                QCOMPARE(iniRead(*written, section, key), std::optional(value.trimmed()));
                for (const QByteArray& otherSection : sections) {
                    for (const QByteArray& otherKey : keys) {
                        if (iniNamesEqual(otherSection, section) && iniNamesEqual(otherKey, key))
                            continue;
                        QCOMPARE(iniRead(*written, otherSection, otherKey),
                                 iniRead(content, otherSection, otherKey));
                    }
                }
            }
        }
    }
}

void TestIniRules::writeRefused_data() {
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");

    QTest::newRow("valeur avec CR LF")
        << QByteArray("S") << QByteArray("K") << QByteArray("x\r\n[AUTRE]\r\nY=1");
    QTest::newRow("valeur avec LF") << QByteArray("S") << QByteArray("K") << QByteArray("x\nY=1");
    QTest::newRow("valeur avec CR") << QByteArray("S") << QByteArray("K") << QByteArray("x\rY=1");
    QTest::newRow("clé avec LF") << QByteArray("S") << QByteArray("K\n[T]") << QByteArray("1");
    QTest::newRow("section avec CR LF")
        << QByteArray("S]\r\n[T") << QByteArray("K") << QByteArray("1");
    QTest::newRow("clé vide") << QByteArray("S") << QByteArray(" ") << QByteArray("1");
    QTest::newRow("clé avec signe égal") << QByteArray("S") << QByteArray("a=b") << QByteArray("1");
    QTest::newRow("clé lue comme commentaire")
        << QByteArray("S") << QByteArray(";K") << QByteArray("1");
    QTest::newRow("clé lue comme section")
        << QByteArray("S") << QByteArray("[K") << QByteArray("1]");
}

void TestIniRules::writeRefused() {
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);

    QVERIFY(!iniEntryValid(section, key, value));
    QVERIFY(!iniWrite(QByteArray("[S]\r\nK=0\r\n"), section, key, value));
}

QTEST_GUILESS_MAIN(TestIniRules)
#include "tst_inirules.moc"
