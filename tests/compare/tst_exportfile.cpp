#include "compare/exportfile.h"
#include "testsupport.h"
#include "text/usererror.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "testsupport.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(absent)");
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QString failure(const QString& path, const QByteArray& bytes) {
    try {
        compare::writeFileAtomically(path, bytes);
    } catch (const UserError& e) {
        return e.message();
    }
    return {};
}

} // namespace

class TestExportFile : public QObject {
    Q_OBJECT

private slots:
    void newFileWithUsualRights();
    void replacesAndKeepsRights();
    void longNameReplaced();
    void failures_data();
    void failures();
    void rootIntoUserFolder_data();
    void rootIntoUserFolder();
};

void TestExportFile::newFileWithUsualRights() {
#ifdef _WIN32
    QSKIP("Windows: Unix modes and umask");
#endif
    QTemporaryDir dir;
    const QString path = dir.filePath(u"rapport.csv"_s);
    const mode_t mask = ::umask(022);
    compare::writeFileAtomically(path, "a;b\r\n");
    ::umask(mask);
    QCOMPARE(contents(path), QByteArray("a;b\r\n"));
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0644));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"rapport.csv"_s});
}

void TestExportFile::replacesAndKeepsRights() {
#ifdef _WIN32
    QSKIP("Windows: Unix modes");
#endif
    QTemporaryDir dir;
    const QString path = dir.filePath(u"rapport.csv"_s);
    writeFile(path, QByteArray(100000, 'x'));
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    compare::writeFileAtomically(path, "court");
    QCOMPARE(contents(path), QByteArray("court"));
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"rapport.csv"_s});
}

void TestExportFile::longNameReplaced() {
    // A name of 250 characters, the most a folder entry allows less a few: still replaced.
    QTemporaryDir dir;
    const QString path = dir.filePath(QString(246, u'r') + u".csv"_s);
    writeFile(path, "ancien");
    compare::writeFileAtomically(path, "nouveau");
    QCOMPARE(contents(path), QByteArray("nouveau"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TestExportFile::failures_data() {
    QTest::addColumn<QString>("name"); // inside the test's folder
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder that does not exist")
        << u"absent/rapport.csv"_s << u"Aucun fichier ou dossier de ce nom"_s;
    QTest::newRow("a folder of that name") << u"dossier"_s << u"C'est un dossier"_s;
    QTest::newRow("a file where a folder should be")
        << u"protege/rapport.csv/x.csv"_s << u"Un élément du chemin n'est pas un dossier"_s;
    QTest::newRow("read-only folder, old file kept")
        << u"protege/rapport.csv"_s << u"Permission refusée"_s;
}

void TestExportFile::failures() {
    QFETCH(QString, name);
    QFETCH(QString, reason);
    if (reason == u"Permission refusée"_s && testsupport::writesThroughReadOnly())
        VANTORI_SKIP_AS_ROOT("root writes in a read-only folder");
#ifdef _WIN32
    if (reason == u"Permission refusée"_s)
        QSKIP("Windows: a folder's read-only attribute refuses no write");
#endif
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(u"dossier"_s));
    QVERIFY(QDir(dir.path()).mkdir(u"protege"_s));
    const QString old = dir.filePath(u"protege/rapport.csv"_s);
    writeFile(old, "ancien");
    QVERIFY(QFile::setPermissions(dir.filePath(u"protege"_s),
                                  QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QString path = dir.filePath(name);
    QCOMPARE(failure(path, "nouveau"), u"Impossible d'enregistrer le fichier \"%1\". %2"_s.arg(
                                           QDir::toNativeSeparators(path), reason));
    QCOMPARE(contents(old), QByteArray("ancien"));
    QCOMPARE(QDir(dir.filePath(u"protege"_s)).entryList(QDir::Files),
             QStringList{u"rapport.csv"_s});
    QVERIFY(QFile::setPermissions(dir.filePath(u"protege"_s), QFileDevice::ReadOwner |
                                                                  QFileDevice::WriteOwner |
                                                                  QFileDevice::ExeOwner));
}

void TestExportFile::rootIntoUserFolder_data() {
    QTest::addColumn<QString>("link");   // the user's link inside his folder, "" for none
    QTest::addColumn<QString>("target"); // where it points, inside root's folder
    QTest::addColumn<QString>("name");   // the export's name inside the user's folder
    QTest::newRow("new file: the user's") << u""_s << u""_s << u"rapport.csv"_s;
    QTest::newRow("the user's name linked to root's file")
        << u"rapport.csv"_s << u"fichier"_s << u"rapport.csv"_s;
    QTest::newRow("the user's folder linked to root's folder")
        << u"sortie"_s << u"."_s << u"sortie/fichier"_s;
    QTest::newRow("the user's name linked to a name missing from root's folder")
        << u"rapport.csv"_s << u"nouveau.sh"_s << u"rapport.csv"_s;
}

void TestExportFile::rootIntoUserFolder() {
    // Root exports into a folder of an ordinary user, who has planted links there beforehand:
    // the export is written as that user would, so that root's files stay as they are.
#ifdef _WIN32
    QSKIP("Windows: no superuser");
#else
    QFETCH(QString, link);
    QFETCH(QString, target);
    QFETCH(QString, name);
    if (::geteuid() != 0)
        QSKIP("root only");
    constexpr uid_t kUser = 65534;
    QTemporaryDir dir;
    // The user reaches his folder, as a home in /home.
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    QVERIFY(QDir(dir.path()).mkdir(u"user"_s) && QDir(dir.path()).mkdir(u"root"_s));
    const QString user = dir.filePath(u"user"_s);
    const QString rootFile = dir.filePath(u"root/fichier"_s);
    writeFile(rootFile, "de root");
    QVERIFY(::chmod(QFile::encodeName(rootFile).constData(), 0644) == 0);
    QVERIFY(::chown(QFile::encodeName(user).constData(), kUser, kUser) == 0);
    if (!link.isEmpty()) {
        const QString planted = user + u'/' + link;
        QVERIFY(QFile::link(dir.filePath(u"root/"_s + target), planted));
        QVERIFY(::lchown(QFile::encodeName(planted).constData(), kUser, kUser) == 0);
    }
    const QString path = user + u'/' + name;
    const QString refused = failure(path, "nouveau");
    QCOMPARE(contents(rootFile), QByteArray("de root"));
    QCOMPARE(QDir(dir.filePath(u"root"_s))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"fichier"_s});
    struct stat st {};
    QVERIFY(::lstat(QFile::encodeName(rootFile).constData(), &st) == 0);
    QCOMPARE(st.st_uid, uid_t(0));
    QCOMPARE(st.st_mode & 07777, mode_t(0644));
    if (link.isEmpty()) {
        QCOMPARE(refused, QString());
        QCOMPARE(contents(path), QByteArray("nouveau"));
        QVERIFY(::lstat(QFile::encodeName(path).constData(), &st) == 0);
        QCOMPARE(st.st_uid, kUser);
    } else {
        QCOMPARE(refused,
                 u"Impossible d'enregistrer le fichier \"%1\". Permission refusée"_s.arg(path));
    }
#endif
}

QTEST_GUILESS_MAIN(TestExportFile)
#include "tst_exportfile.moc"
