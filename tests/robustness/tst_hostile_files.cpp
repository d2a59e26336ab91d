// Files no one should open, chosen in the open dialog of either pane: the publisher's binary
// spreadsheet formats, random bytes, NUL bytes, 100 MB without a line break, a file that goes
// away between the choice and the load, a folder, an empty file, invalid UTF-8, named pipes
// with and without a writer, devices that never end, a file larger than any memory, and more
// lines than the old-list pane takes. Each is shown as text or refused at once with its French
// message, and the window goes on answering: a search after it gives what a plain scan gives.

#include "controls.h"
#include "text/cp1252.h"
#include "text/textload.h"
#include "windowbench.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace windowtest;

namespace {

QByteArray atRandom(qsizetype size, quint32 seed) {
    QByteArray fileBytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    random.fillRange(reinterpret_cast<quint32*>(fileBytes.data()), size / 4);
    for (qsizetype i = size / 4 * 4; i < size; ++i)
        fileBytes[i] = char(random.bounded(256));
    return fileBytes;
}

// A text as the export writes it, repeated up to `size` bytes without any line break.
// A Unix socket bound at `path` (left there once its descriptor is closed).
bool bindSocket(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound =
        fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound;
}

QByteArray withoutLineBreak(qsizetype size) {
    const QByteArray pattern = cp1252::encodeLossy(QStringLiteral("JKHD001\tColposcopie\t30,00\t"));
    QByteArray fileBytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; i += pattern.size())
        std::memcpy(fileBytes.data() + i, pattern.constData(),
                    size_t(qMin(pattern.size(), size - i)));
    return fileBytes;
}

// The error box's text for a message: a full stop after a last character that comes after it.
QString asBoxText(const QString& message) {
    return message.back() > u'.' ? message + u'.' : message;
}

// A search text taken from the pane: four characters from its end that the search box can
// hold, or a code when there are none.
QByteArray needleOf(const QByteArray& text) {
    for (qsizetype i = text.size() - 4; i >= 0 && i >= text.size() - 100000; --i) {
        const QByteArray piece = text.mid(i, 4);
        bool readable = true;
        for (char c : piece)
            readable &= static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
        if (readable)
            return piece;
    }
    return "JKHD001";
}

// Holds a named pipe open for writing, with as much written into it as it takes, and then
// writes nothing more: a reader that waited for the end of that file would wait for ever.
const char* const kDamagedXls =
    "classeur:le classeur Excel est endommagé ou tronqué (fichier composé)";
const char* const kDamagedZip = "classeur:l'archive ZIP est endommagée ou tronquée";

class Writer {
public:
    Writer(const QString& pipe, const QByteArray& fileBytes) {
        m_fd = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_NONBLOCK);
        for (qsizetype done = 0; m_fd >= 0 && done < fileBytes.size();) {
            const ssize_t n = ::write(m_fd, fileBytes.constData() + done,
                                      size_t(qMin<qsizetype>(4096, fileBytes.size() - done)));
            if (n <= 0)
                break;
            done += n;
        }
    }
    ~Writer() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool ready() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace

class TestHostileFiles : public QObject {
    Q_OBJECT

private slots:
    void opening_data();
    void opening();
};

void TestHostileFiles::opening_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("list"); // the old-list pane, else the nomenclature pane
    // "texte"; "capacite", "memoire" or "ordinaire" (refused with that message); "ouverture"
    // with its errno; "classeur:reason" (a workbook that cannot be read, and why).
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("error");

    struct Row {
        const char* name;
        const char* kind;
        const char* nomenclature;
        const char* list;
        int error;
    };
    const Row lines[] = {
        // A workbook or an archive is recognised by its first bytes, and refused when the rest
        // is no such thing.
        {"tableur binaire OLE2 (.xls)", "ole2", kDamagedXls, kDamagedXls, 0},
        {"classeur ZIP (.xlsx)", "zip", kDamagedZip, kDamagedZip, 0},
        {"classeur Excel tronqué", "bad/truncated.xls", kDamagedXls, kDamagedXls, 0},
        {"classeur Excel protégé par un mot de passe", "bad/encrypted.xls",
         "classeur:il est protégé par un mot de passe",
         "classeur:il est protégé par un mot de passe", 0},
        {"chaîne de secteurs en boucle", "bad/loop.xls", kDamagedXls, kDamagedXls, 0},
        {"chaîne de secteurs hors du fichier", "bad/outside.xls", kDamagedXls, kDamagedXls, 0},
        {"archive tronquée", "bad/truncated.zip", kDamagedZip, kDamagedZip, 0},
        {"archive sans classeur", "bad/noworkbook.zip",
         "classeur:l'archive ne contient aucun classeur (.xls, .xlsx, .ods)",
         "classeur:l'archive ne contient aucun classeur (.xls, .xlsx, .ods)", 0},
        {"bombe ZIP", "bad/bomb.zip", "memoire", "memoire", 0},
        {"XML à entités", "bad/entities.xlsx",
         "classeur:le classeur déclare des entités XML, refusées",
         "classeur:le classeur déclare des entités XML, refusées", 0},
        {"classeur sans feuille", "bad/nosheet.xlsx",
         "classeur:le classeur ne contient aucune feuille",
         "classeur:le classeur ne contient aucune feuille", 0},
        {"une cellule en XFD1048576", "bad/corner.xlsx", "memoire", "capacite", 0},
        {"octets au hasard", "hasard", "texte", "texte", 0},
        {"octets NUL", "nul", "texte", "texte", 0},
        {"100 Mo sans saut de ligne", "long", "texte", "capacite", 0},
        {"effacé entre le choix et la lecture", "efface", "ouverture", "ouverture", ENOENT},
        {"un dossier", "dossier", "ouverture", "ouverture", EISDIR},
        {"fichier vide", "vide", "texte", "texte", 0},
        {"UTF-8 invalide", "utf8", "texte", "texte", 0},
        {"tube nommé tenu par un écrivain inactif", "tube", "ordinaire", "ordinaire", 0},
        {"tube nommé sans écrivain", "tube-vide", "ordinaire", "ordinaire", 0},
        {"/dev/zero", "zero", "ordinaire", "ordinaire", 0},
        {"/dev/urandom", "urandom", "ordinaire", "ordinaire", 0},
        {"fichier creux de 4 Tio", "creux", "memoire", "capacite", 0},
        {"99 999 sauts de ligne (100 000 lignes)", "lignes-max", "texte", "texte", 0},
        // A final line break opens no further line.
        {"100 000 lignes finies par CR LF", "lignes-crlf", "texte", "texte", 0},
        {"100 000 lignes finies par CR LF, et une de plus sans saut", "lignes-crlf-plus", "texte",
         "capacite", 0},
        {"100 001 sauts de ligne", "lignes-trop", "texte", "capacite", 0},
        {"une prise Unix", "prise", "ordinaire", "ordinaire", 0},
        // Its size says 0, its read gives gigabytes: the old list stops at its capacity. (The
        // nomenclature stops at the memory the system can give: tst_memory_limit.)
        {"/proc/self/pagemap", "pagemap", "", "capacite", 0},
    };
    for (const Row& l : lines) {
        if (*l.nomenclature)
            QTest::addRow("%s, nomenclature", l.name)
                << l.kind << false << l.nomenclature
                << (QLatin1String(l.nomenclature) == "ouverture" ? l.error : 0);
        QTest::addRow("%s, ancienne liste", l.name)
            << l.kind << true << l.list << (QLatin1String(l.list) == "ouverture" ? l.error : 0);
    }
}

// Kept whole on purpose (about 130 lines): a row makes its kind of hostile file (the chain of
// cases below), opens it through the real window, and every kind shares the checks that follow.
void TestHostileFiles::opening() {
    QFETCH(QString, kind);
    QFETCH(bool, list);
    QFETCH(QString, expected);
    QFETCH(int, error);

    WindowBench bench;
    QVERIFY(bench.folder.isValid());
    QVERIFY(bench.writeShortFiles());
    TForm1& f = bench.build();
    QCOMPARE(bench.platform.calls.size(), 0);
    const QByteArray nomenclatureBefore = f.RichEdit1->text().bytes();
    const QString listBefore = f.Memo1->rawText();
    const QStringList snapshotBefore = f.Memo2;

    // The file, and what a load of it holds when it can be read.
    QString path = bench.path(QStringLiteral("choisi.TXT"));
    if (kind == QLatin1String("zero") || kind == QLatin1String("urandom"))
        path = QStringLiteral("/dev/") + kind;
    QByteArray content;
    std::unique_ptr<Writer> writer;
    if (kind == QLatin1String("ole2"))
        content = QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + atRandom(64 * 1024, 1);
    else if (kind == QLatin1String("zip"))
        content = QByteArray("PK\x03\x04", 4) + atRandom(64 * 1024, 2);
    else if (kind.startsWith(QLatin1String("bad/")))
        content = testsupport::readBytes(QStringLiteral(VANTORI_EXAMPLES "/workbooks/") + kind);
    else if (kind == QLatin1String("hasard"))
        content = atRandom(1024 * 1024, 3);
    else if (kind == QLatin1String("nul"))
        content = QByteArray(64 * 1024, '\0');
    else if (kind == QLatin1String("long"))
        content = withoutLineBreak(100 * 1000 * 1000);
    else if (kind == QLatin1String("utf8"))
        content = QByteArray("Colposcopie \xC3\xA9t\xC3\xA9 \xC3\x28 \xED\xA0\x80 \xF0\x9F\x98\r\n"
                             "\xC0\xAF\xE9t\xE9\n\xFF\xFE");
    else if (kind == QLatin1String("lignes-max"))
        content = testsupport::withCrLf(QByteArray(99999, '\n'));
    else if (kind == QLatin1String("lignes-trop"))
        content = testsupport::withCrLf(QByteArray(100001, '\n'));
    else if (kind.startsWith(QLatin1String("lignes-crlf")))
        content = QByteArray("JKHD001 Colposcopie\r\n").repeated(100000) +
                  (kind.endsWith(u"plus") ? "JKHD002" : "");
    else if (kind == QLatin1String("pagemap"))
        path = QStringLiteral("/proc/self/pagemap");
    else if (kind == QLatin1String("prise"))
        QVERIFY(bindSocket(path));
    else if (kind == QLatin1String("tube") || kind == QLatin1String("tube-vide"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    if (kind == QLatin1String("dossier")) {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == QLatin1String("creux")) {
        // Larger than the memory of any machine, yet no disk space: its size is all it has.
        QFile gap(path);
        QVERIFY(gap.open(QIODevice::WriteOnly));
        QVERIFY(gap.resize(qint64(4) << 40));
    } else if (!kind.startsWith(QLatin1String("tube")) && !path.startsWith(u"/dev/") &&
               !path.startsWith(u"/proc/") && kind != QLatin1String("prise")) {
        QVERIFY(bench.write(path, content));
    }
    if (kind == QLatin1String("tube")) {
        writer = std::make_unique<Writer>(path, atRandom(1024 * 1024, 4));
        QVERIFY(writer->ready());
    }
    if (kind == QLatin1String("efface")) {
        // Chosen while it exists; gone when the load opens it.
        bench.platform.whileBoxOpen = [&](const FakePlatform::Call& call) {
            if (call.kind == QLatin1String("openFile"))
                QFile::remove(path);
        };
    }

    bench.platform.dialogAnswers.push_back(path);
    // Through the actions, as the menu runs them: an error ends in the error box.
    (list ? f.FileOPEN_old : f.FileOpen)->trigger();
    writer.reset();
    QCOMPARE(bench.platform.texts(QStringLiteral("openFile")).size(), 1);
    if (kind == QLatin1String("efface"))
        QVERIFY(!QFileInfo::exists(path));

    const QString section = list ? QStringLiteral("LISTE") : QStringLiteral("FICHIER");
    if (expected == QLatin1String("texte")) {
        QCOMPARE(bench.platform.texts(QStringLiteral("error")), QStringList());
        const QByteArray text = textload::normalizeText(content);
        if (list) {
            QString lines = cp1252::decode(text);
            lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            QVERIFY(f.Memo1->rawText() == lines);
        } else {
            QVERIFY(f.RichEdit1->text().bytes() == text);
        }
        QCOMPARE(bench.read(section, QStringLiteral("OUVRIR")), path);
    } else {
        const QString message =
            expected.startsWith(QLatin1String("classeur:"))
                ? QStringLiteral("Impossible de lire le classeur \"%1\" : %2")
                      .arg(path, expected.mid(9))
            : expected == QLatin1String("capacite")
                ? QStringLiteral("Le texte dépasse la capacité du mémo")
            : expected == QLatin1String("memoire") ? QStringLiteral("Mémoire insuffisante")
            : expected == QLatin1String("ordinaire")
                ? QStringLiteral("Impossible d'ouvrir le fichier \"%1\". Ce n'est pas un fichier "
                                 "ordinaire")
                      .arg(path)
                : textload::openErrorMessage(path, error);
        QCOMPARE(bench.platform.texts(QStringLiteral("error")), QStringList{asBoxText(message)});
        // The pane keeps what it showed, and the stored name does not change.
        QVERIFY(f.RichEdit1->text().bytes() == nomenclatureBefore);
        QCOMPARE(f.Memo1->rawText(), listBefore);
        QCOMPARE(bench.read(section, QStringLiteral("OUVRIR")), QString());
    }
    // The old-list command never touches the undo snapshot.
    QCOMPARE(f.Memo2, snapshotBefore);

    // The window answers: a search gives what a plain scan of the pane gives.
    const QByteArray pane = f.RichEdit1->text().bytes();
    const QByteArray needle = needleOf(pane);
    f.chk_ligne->setChecked(false);
    f.chk_match->setChecked(true);
    f.chk_word->setChecked(false);
    f.Edit1->setText(cp1252::decode(needle));
    const int beepsBefore = bench.platform.beeps;
    f.Chercher->trigger();
    const qsizetype p = pane.indexOf(needle);
    if (p < 0) {
        QCOMPARE(bench.platform.beeps, beepsBefore + 1);
    } else {
        QCOMPARE(bench.platform.beeps, beepsBefore);
        QCOMPARE(f.RichEdit1->selectionStart(), p);
        QCOMPARE(f.RichEdit1->selectionLength(), needle.size());
    }
}

VANTORI_WINDOW_TEST_MAIN(TestHostileFiles)
#include "tst_hostile_files.moc"
