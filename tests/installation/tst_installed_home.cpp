// The installed program, unchanged, run without a usable home or with another user's: as root
// with HOME unset or relative (env -i, a service), as an ordinary user whose account has no
// home, as a user the system has no account for, and as root with a user's home (sudo -E,
// su -m). An installed copy never writes beside itself: its settings go to the home of the
// account, or the write is refused naming the configuration folder; and what root makes in a
// user's home stays that user's.

#include "initext.h"
#include "realprogram.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

using namespace realprogram;

namespace {

// A user number no account has, checked at run time.
constexpr uint kNoAccount = 4242;

QString accountHomeOf(uint user) {
    const struct passwd* account = ::getpwuid(user);
    return account ? QFile::decodeName(account->pw_dir) : QString();
}

// The first start as a user meets it: both files are missing and chosen in the dialogs.
void answerFirstStart(Run& run, const Layout& lay) {
    QCOMPARE(run.next(), QStringLiteral("box CCAM.TXT non trouvé!"));
    run.send(QStringLiteral("ok"));
    QCOMPARE(run.next(), QStringLiteral("dialog Ouvrir un fichier CCAM|"));
    run.send(QStringLiteral("choose ") + lay.path(QStringLiteral("data/CCAM.TXT")));
}

} // namespace

class TestInstalledHome : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void accountHome_data();
    void accountHome();
    void refusedWithoutHome_data();
    void refusedWithoutHome();
    void rootWithUserHome();

private:
    bool m_root = false;
    bool m_user = false;
};

void TestInstalledHome::initTestCase() {
    m_root = ::geteuid() == 0 && !testsupport::mountNamespace().isEmpty();
    m_user = ::geteuid() == 0 &&
             runToEnd(QStringLiteral("setpriv"),
                      {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                       QStringLiteral("--clear-groups"), QStringLiteral("true")}) == 0;
}

void TestInstalledHome::accountHome_data() {
    QTest::addColumn<QString>("home"); // HOME's value; "(absent)": unset
    QTest::newRow("root, HOME absent : dossier du compte") << "(absent)";
    QTest::newRow("root, HOME relatif : dossier du compte") << "home";
    QTest::newRow("root, HOME vide : dossier du compte") << "";
}

void TestInstalledHome::accountHome() {
    // Root's own home is laid over by a folder of the test in the program's mount namespace:
    // the settings written there are root's, and nothing appears beside the executable.
    QFETCH(QString, home);
    if (!m_root)
        QSKIP("root's home is laid over in a mount namespace of its own: needs root and unshare");
    const QString rootHome = accountHomeOf(0);
    QVERIFY(QDir::isAbsolutePath(rootHome) && QFileInfo(rootHome).isDir());
    Layout lay;
    QVERIFY(lay.make(Placement::Installed, QStringLiteral("tree/bin/vantori"), false));
    QVERIFY(QDir(lay.base()).mkdir(QStringLiteral("account")));
    if (home == QLatin1String("(absent)"))
        lay.env.remove(QStringLiteral("HOME"));
    else
        lay.env.insert(QStringLiteral("HOME"), home);
    lay.makeCommand(Placement::Installed,
                    {QStringLiteral("mount --bind %1 %2")
                         .arg(quoted(lay.path(QStringLiteral("account"))), quoted(rootHome))});
    const QStringList binBefore = treeOf(lay.progFolder);
    {
        Run run(lay.program, lay.arguments, lay.env, lay.path(QStringLiteral("cwd")));
        answerFirstStart(run, lay);
        QCOMPARE(run.next(), QStringLiteral("box GYNECO.TXT non trouvé!"));
        run.send(QStringLiteral("ok"));
        QCOMPARE(run.next().section(u'|', 0, 0),
                 QStringLiteral("dialog Ouvrir l'ancien fichier CCAM à comparer"));
        run.send(QStringLiteral("cancel"));
        QCOMPARE(run.next(), optionsLine(false));
        run.send(QStringLiteral("click chk_word"));
        QCOMPARE(run.next(), optionsLine(true));
        run.send(QStringLiteral("close"));
        QCOMPARE(run.next(), QStringLiteral("closing"));
        QCOMPARE(run.finish(), 0);
    }
    const QByteArray bytes =
        testsupport::readBytes(lay.path(QStringLiteral("account/.config/vantori/vantori.INI")));
    QCOMPARE(iniRead(bytes, "OPTIONS", "WORD"), std::optional(QByteArray("1")));
    QCOMPARE(iniRead(bytes, "FICHIER", "OUVRIR"),
             std::optional(QFile::encodeName(lay.path(QStringLiteral("data/CCAM.TXT")))));
    QCOMPARE(treeOf(lay.progFolder), binBefore);
    QCOMPARE(treeOf(lay.path(QStringLiteral("cwd"))), QStringList());
}

void TestInstalledHome::refusedWithoutHome_data() {
    QTest::addColumn<uint>("user");
    QTest::addColumn<QString>("settings"); // the file the refusal names
    const QString nobodyHome = accountHomeOf(kNobody);
    QTest::newRow("utilisateur ordinaire sans HOME, compte sans dossier : refusé")
        << kNobody << nobodyHome + QStringLiteral("/.config/vantori/vantori.INI");
    QTest::newRow("utilisateur sans compte ni HOME : refusé, ~/.config nommé")
        << kNoAccount << "~/.config/vantori/vantori.INI";
}

void TestInstalledHome::refusedWithoutHome() {
    // No folder can hold the settings: the first write, the open command's, is refused with
    // the message that names where the settings belong, and so is the close; Quitter ends
    // the program; nothing appears beside the executable or in the current folder.
    QFETCH(uint, user);
    QFETCH(QString, settings);
    if (!m_user)
        QSKIP("no ordinary user here (needs root and setpriv)");
    if (user == kNobody && QFileInfo::exists(accountHomeOf(kNobody)))
        QSKIP("the account nobody has a home folder here: the row would write in it");
    if (user == kNoAccount)
        QVERIFY2(!::getpwuid(kNoAccount), "user 4242 has an account here");
    Layout lay;
    QVERIFY(lay.make(Placement::OrdinaryUser, QStringLiteral("tree/bin/vantori"), false, user));
    lay.env.remove(QStringLiteral("HOME"));
    const QStringList binBefore = treeOf(lay.progFolder);
    const QString refusal = QStringLiteral("box Impossible d'écrire dans ") + settings + u'.';

    Run run(lay.program, lay.arguments, lay.env, lay.path(QStringLiteral("cwd")));
    answerFirstStart(run, lay);
    QCOMPARE(run.next(), refusal);
    run.send(QStringLiteral("ok"));
    QCOMPARE(run.next(), optionsLine(false));
    run.send(QStringLiteral("close"));
    QCOMPARE(run.next(), QStringLiteral("closing"));
    QCOMPARE(run.next(), refusal);
    run.send(QStringLiteral("ok"));
    QCOMPARE(run.next(), optionsLine(false));
    run.send(QStringLiteral("trigger Quitter"));
    QCOMPARE(run.finish(), 0);
    QCOMPARE(treeOf(lay.progFolder), binBefore);
    QCOMPARE(treeOf(lay.path(QStringLiteral("cwd"))), QStringList());
}

void TestInstalledHome::rootWithUserHome() {
    // Root runs the installed program with a user's home and no settings yet (sudo -E): the
    // folders it makes and the settings file are the user's, who then closes his own run.
    if (!m_user)
        QSKIP("no ordinary user here (needs root and setpriv)");
    Layout lay;
    QVERIFY(lay.make(Placement::OrdinaryUser, QStringLiteral("tree/bin/vantori"), false));
    lay.makeCommand(Placement::Installed);
    {
        Run run(lay.program, lay.arguments, lay.env, lay.path(QStringLiteral("cwd")));
        answerFirstStart(run, lay);
        QCOMPARE(run.next(), QStringLiteral("box GYNECO.TXT non trouvé!"));
        run.send(QStringLiteral("ok"));
        QCOMPARE(run.next().section(u'|', 0, 0),
                 QStringLiteral("dialog Ouvrir l'ancien fichier CCAM à comparer"));
        run.send(QStringLiteral("cancel"));
        QCOMPARE(run.next(), optionsLine(false));
        run.send(QStringLiteral("close"));
        QCOMPARE(run.next(), QStringLiteral("closing"));
        QCOMPARE(run.finish(), 0);
    }
    for (const char* made :
         {"home/.config", "home/.config/vantori", "home/.config/vantori/vantori.INI"}) {
        const QFileInfo info(lay.path(QString::fromLatin1(made)));
        QVERIFY2(info.exists(), made);
        QCOMPARE(info.ownerId(), kNobody);
        QCOMPARE(info.groupId(), kNobody);
    }
    QCOMPARE(testsupport::folderEntries(lay.path(QStringLiteral("home/.config/vantori"))),
             QStringList{QStringLiteral("vantori.INI")});

    // The user's own run then changes an option and closes: the close is stored.
    lay.makeCommand(Placement::OrdinaryUser);
    {
        Run run(lay.program, lay.arguments, lay.env, lay.path(QStringLiteral("cwd")));
        QCOMPARE(run.next(), QStringLiteral("box GYNECO.TXT non trouvé!"));
        run.send(QStringLiteral("ok"));
        QCOMPARE(run.next().section(u'|', 0, 0),
                 QStringLiteral("dialog Ouvrir l'ancien fichier CCAM à comparer"));
        run.send(QStringLiteral("cancel"));
        QCOMPARE(run.next(), optionsLine(false));
        run.send(QStringLiteral("click chk_word"));
        QCOMPARE(run.next(), optionsLine(true));
        run.send(QStringLiteral("close"));
        QCOMPARE(run.next(), QStringLiteral("closing"));
        QCOMPARE(run.finish(), 0);
    }
    const QByteArray bytes =
        testsupport::readBytes(lay.path(QStringLiteral("home/.config/vantori/vantori.INI")));
    QCOMPARE(iniRead(bytes, "OPTIONS", "WORD"), std::optional(QByteArray("1")));
    QCOMPARE(QFileInfo(lay.path(QStringLiteral("home/.config/vantori/vantori.INI"))).ownerId(),
             kNobody);
}

QTEST_GUILESS_MAIN(TestInstalledHome)
#include "tst_installed_home.moc"
