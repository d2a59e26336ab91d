// Files no one should open, chosen in the open dialog of either pane: the publisher's binary
// spreadsheet formats, random bytes, NUL bytes, 100 MB without a line break, a file that goes
// away between the choice and the load, a folder, an empty file, invalid UTF-8, named pipes
// with and without a writer, devices that never end, a file larger than any memory, and more
// lines than the old-list pane takes. Each is shown as text or refused at once with its French
// message, and the window goes on answering: a search after it gives what a plain scan gives.

#include "controls.h"
#include "cp1252.h"
#include "textload.h"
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

QByteArray atRandom(qsizetype taille, quint32 graine) {
    QByteArray octets(taille, Qt::Uninitialized);
    QRandomGenerator hasard(graine);
    hasard.fillRange(reinterpret_cast<quint32*>(octets.data()), taille / 4);
    for (qsizetype i = taille / 4 * 4; i < taille; ++i)
        octets[i] = char(hasard.bounded(256));
    return octets;
}

// A text as the export writes it, repeated up to `taille` bytes without any line break.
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

QByteArray withoutLineBreak(qsizetype taille) {
    const QByteArray motif = cp1252::encodeLossy(QStringLiteral("JKHD001\tColposcopie\t30,00\t"));
    QByteArray octets(taille, Qt::Uninitialized);
    for (qsizetype i = 0; i < taille; i += motif.size())
        std::memcpy(octets.data() + i, motif.constData(), size_t(qMin(motif.size(), taille - i)));
    return octets;
}

// The error box's text for a message: a full stop after a last character that comes after it.
QString asBoxText(const QString& message) {
    return message.back() > u'.' ? message + u'.' : message;
}

// A search text taken from the pane: four characters from its end that the search box can
// hold, or a code when there are none.
QByteArray needleOf(const QByteArray& texte) {
    for (qsizetype i = texte.size() - 4; i >= 0 && i >= texte.size() - 100000; --i) {
        const QByteArray morceau = texte.mid(i, 4);
        bool lisible = true;
        for (char c : morceau)
            lisible &= static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
        if (lisible)
            return morceau;
    }
    return "JKHD001";
}

// Holds a named pipe open for writing, with as much written into it as it takes, and then
// writes nothing more: a reader that waited for the end of that file would wait for ever.
class Writer {
public:
    Writer(const QString& tube, const QByteArray& octets) {
        m_fd = ::open(QFile::encodeName(tube).constData(), O_RDWR | O_NONBLOCK);
        for (qsizetype fait = 0; m_fd >= 0 && fait < octets.size();) {
            const ssize_t n = ::write(m_fd, octets.constData() + fait,
                                      size_t(qMin<qsizetype>(4096, octets.size() - fait)));
            if (n <= 0)
                break;
            fait += n;
        }
    }
    ~Writer() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool pret() const { return m_fd >= 0; }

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
    QTest::addColumn<QString>("sorte");
    QTest::addColumn<bool>("liste"); // the old-list pane, else the nomenclature pane
    // "texte"; "capacite", "memoire" or "ordinaire" (refused with that message); "ouverture"
    // with its errno.
    QTest::addColumn<QString>("attendu");
    QTest::addColumn<int>("erreur");

    struct Row {
        const char* nom;
        const char* sorte;
        const char* nomenclature;
        const char* liste;
        int erreur;
    };
    const Row lignes[] = {
        {"tableur binaire OLE2 (.xls)", "ole2", "texte", "texte", 0},
        {"classeur ZIP (.xlsx)", "zip", "texte", "texte", 0},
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
    for (const Row& l : lignes) {
        if (*l.nomenclature)
            QTest::addRow("%s, nomenclature", l.nom)
                << l.sorte << false << l.nomenclature
                << (QLatin1String(l.nomenclature) == "ouverture" ? l.erreur : 0);
        QTest::addRow("%s, ancienne liste", l.nom)
            << l.sorte << true << l.liste << (QLatin1String(l.liste) == "ouverture" ? l.erreur : 0);
    }
}

// Kept whole on purpose (about 130 lines): a row makes its kind of hostile file (the chain of
// cases below), opens it through the real window, and every kind shares the checks that follow.
void TestHostileFiles::opening() {
    QFETCH(QString, sorte);
    QFETCH(bool, liste);
    QFETCH(QString, attendu);
    QFETCH(int, erreur);

    WindowBench bench;
    QVERIFY(bench.folder.isValid());
    QVERIFY(bench.writeShortFiles());
    TForm1& f = bench.build();
    QCOMPARE(bench.platform.calls.size(), 0);
    const QByteArray nomenclatureAvant = f.RichEdit1->text().bytes();
    const QString listeAvant = f.Memo1->rawText();
    const QStringList instantaneAvant = f.Memo2;

    // The file, and what a load of it holds when it can be read.
    QString chemin = bench.path(QStringLiteral("choisi.TXT"));
    if (sorte == QLatin1String("zero") || sorte == QLatin1String("urandom"))
        chemin = QStringLiteral("/dev/") + sorte;
    QByteArray contenu;
    std::unique_ptr<Writer> ecrivain;
    if (sorte == QLatin1String("ole2"))
        contenu = QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + atRandom(64 * 1024, 1);
    else if (sorte == QLatin1String("zip"))
        contenu = QByteArray("PK\x03\x04", 4) + atRandom(64 * 1024, 2);
    else if (sorte == QLatin1String("hasard"))
        contenu = atRandom(1024 * 1024, 3);
    else if (sorte == QLatin1String("nul"))
        contenu = QByteArray(64 * 1024, '\0');
    else if (sorte == QLatin1String("long"))
        contenu = withoutLineBreak(100 * 1000 * 1000);
    else if (sorte == QLatin1String("utf8"))
        contenu = QByteArray("Colposcopie \xC3\xA9t\xC3\xA9 \xC3\x28 \xED\xA0\x80 \xF0\x9F\x98\r\n"
                             "\xC0\xAF\xE9t\xE9\n\xFF\xFE");
    else if (sorte == QLatin1String("lignes-max"))
        contenu = testsupport::withCrLf(QByteArray(99999, '\n'));
    else if (sorte == QLatin1String("lignes-trop"))
        contenu = testsupport::withCrLf(QByteArray(100001, '\n'));
    else if (sorte.startsWith(QLatin1String("lignes-crlf")))
        contenu = QByteArray("JKHD001 Colposcopie\r\n").repeated(100000) +
                  (sorte.endsWith(u"plus") ? "JKHD002" : "");
    else if (sorte == QLatin1String("pagemap"))
        chemin = QStringLiteral("/proc/self/pagemap");
    else if (sorte == QLatin1String("prise"))
        QVERIFY(bindSocket(chemin));
    else if (sorte == QLatin1String("tube") || sorte == QLatin1String("tube-vide"))
        QCOMPARE(::mkfifo(QFile::encodeName(chemin).constData(), 0600), 0);
    if (sorte == QLatin1String("dossier")) {
        QVERIFY(QDir().mkdir(chemin));
    } else if (sorte == QLatin1String("creux")) {
        // Larger than the memory of any machine, yet no disk space: its size is all it has.
        QFile creux(chemin);
        QVERIFY(creux.open(QIODevice::WriteOnly));
        QVERIFY(creux.resize(qint64(4) << 40));
    } else if (!sorte.startsWith(QLatin1String("tube")) && !chemin.startsWith(u"/dev/") &&
               !chemin.startsWith(u"/proc/") && sorte != QLatin1String("prise")) {
        QVERIFY(bench.write(chemin, contenu));
    }
    if (sorte == QLatin1String("tube")) {
        ecrivain = std::make_unique<Writer>(chemin, atRandom(1024 * 1024, 4));
        QVERIFY(ecrivain->pret());
    }
    if (sorte == QLatin1String("efface")) {
        // Chosen while it exists; gone when the load opens it.
        bench.platform.whileBoxOpen = [&](const FakePlatform::Call& appel) {
            if (appel.kind == QLatin1String("openFile"))
                QFile::remove(chemin);
        };
    }

    bench.platform.dialogAnswers.push_back(chemin);
    // Through the actions, as the menu runs them: an error ends in the error box.
    (liste ? f.FileOPEN_old : f.FileOpen)->trigger();
    ecrivain.reset();
    QCOMPARE(bench.platform.texts(QStringLiteral("openFile")).size(), 1);
    if (sorte == QLatin1String("efface"))
        QVERIFY(!QFileInfo::exists(chemin));

    const QString section = liste ? QStringLiteral("LISTE") : QStringLiteral("FICHIER");
    if (attendu == QLatin1String("texte")) {
        QCOMPARE(bench.platform.texts(QStringLiteral("error")), QStringList());
        const QByteArray texte = textload::normalizeText(contenu);
        if (liste) {
            QString lignes = cp1252::decode(texte);
            lignes.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            QVERIFY(f.Memo1->rawText() == lignes);
        } else {
            QVERIFY(f.RichEdit1->text().bytes() == texte);
        }
        QCOMPARE(bench.read(section, QStringLiteral("OUVRIR")), chemin);
    } else {
        const QString message =
            attendu == QLatin1String("capacite")
                ? QStringLiteral("Le texte dépasse la capacité du mémo")
            : attendu == QLatin1String("memoire") ? QStringLiteral("Mémoire insuffisante")
            : attendu == QLatin1String("ordinaire")
                ? QStringLiteral("Impossible d'ouvrir le fichier \"%1\". Ce n'est pas un fichier "
                                 "ordinaire")
                      .arg(chemin)
                : textload::openErrorMessage(chemin, erreur);
        QCOMPARE(bench.platform.texts(QStringLiteral("error")), QStringList{asBoxText(message)});
        // The pane keeps what it showed, and the stored name does not change.
        QVERIFY(f.RichEdit1->text().bytes() == nomenclatureAvant);
        QCOMPARE(f.Memo1->rawText(), listeAvant);
        QCOMPARE(bench.read(section, QStringLiteral("OUVRIR")), QString());
    }
    // The old-list command never touches the undo snapshot.
    QCOMPARE(f.Memo2, instantaneAvant);

    // The window answers: a search gives what a plain scan of the pane gives.
    const QByteArray volet = f.RichEdit1->text().bytes();
    const QByteArray aiguille = needleOf(volet);
    f.chk_ligne->setChecked(false);
    f.chk_match->setChecked(true);
    f.chk_word->setChecked(false);
    f.Edit1->setText(cp1252::decode(aiguille));
    const int bipsAvant = bench.platform.beeps;
    f.Chercher->trigger();
    const qsizetype p = volet.indexOf(aiguille);
    if (p < 0) {
        QCOMPARE(bench.platform.beeps, bipsAvant + 1);
    } else {
        QCOMPARE(bench.platform.beeps, bipsAvant);
        QCOMPARE(f.RichEdit1->selectionStart(), p);
        QCOMPARE(f.RichEdit1->selectionLength(), aiguille.size());
    }
}

VANTORI_WINDOW_TEST_MAIN(TestHostileFiles)
#include "tst_hostile_files.moc"
