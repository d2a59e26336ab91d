#pragma once

// The real executable, unchanged, run as a user runs it in each placement, for the tests of the
// installed program: the test's tree (the executable, the two files, a home, a configuration
// folder, the driver plugin), the command that starts the program there, and the program's
// reports read line by line through the driver (driver.cpp).

#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <unistd.h>

namespace realprogram {

const QString kProgram = QStringLiteral(VANTORI_PROGRAM);
const QString kBuildDir = QStringLiteral(VANTORI_BUILD_DIR);
const QString kDriver = QStringLiteral(VANTORI_DRIVER);
const QString kExamples = QStringLiteral(VANTORI_EXAMPLES);
constexpr int kWait = 60000;
constexpr uint kNobody = 65534;

enum class Placement { Writable, ReadOnly, ReadOnlyWritableFile, Installed, OrdinaryUser };

const QByteArray kSeed = "; réglages d'avant\r\n[OPTIONS]\r\nWORD=1\r\n";

inline QString quoted(const QString& path) {
    return u'\'' + QString(path).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

inline int runToEnd(const QString& program, const QStringList& arguments,
                    QString* output = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForFinished(kWait) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return p.exitCode();
}

// Every entry below the folder, relative to it, folders marked with a final '/'.
inline QStringList treeOf(const QString& folder) {
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        names << QDir(folder).relativeFilePath(path) + (it.fileInfo().isDir() ? "/" : "");
    }
    names.sort();
    return names;
}

// The running program seen through the driver: what it shows, line by line.
class Run {
public:
    Run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
        const QString& folder) {
        m_p.setProcessEnvironment(env);
        m_p.setWorkingDirectory(folder);
        m_p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_p.start(program, arguments);
    }
    ~Run() {
        if (m_p.state() != QProcess::NotRunning) {
            m_p.kill();
            m_p.waitForFinished();
        }
    }

    /// The next report, or "(none: ...)" when the program ends or stays silent.
    QString next() {
        while (!m_p.canReadLine()) {
            if (m_p.state() == QProcess::NotRunning || !m_p.waitForReadyRead(kWait))
                return QStringLiteral("(none: %1)")
                    .arg(m_p.state() == QProcess::NotRunning ? "program ended" : "no report");
        }
        return QString::fromUtf8(m_p.readLine()).chopped(1);
    }
    void send(const QString& command) {
        m_p.write((command + u'\n').toUtf8());
        m_p.waitForBytesWritten();
    }
    /// The program's process number (prlimit and setpriv run it in their own).
    qint64 processId() const { return m_p.processId(); }
    /// Kills the program; whether it was still running.
    bool kill() {
        const bool running = m_p.state() == QProcess::Running && !m_p.waitForFinished(0);
        m_p.kill();
        m_p.waitForFinished();
        return running;
    }
    /// The exit code once the program has ended, -1 when it did not end normally.
    int finish() {
        // waitForFinished() is false for a program that has already ended.
        if ((m_p.state() != QProcess::NotRunning && !m_p.waitForFinished(kWait)) ||
            m_p.exitStatus() != QProcess::NormalExit)
            return -1;
        return m_p.exitCode();
    }

private:
    QProcess m_p;
};

// The test's tree, base/: data (the two files), cwd (where the program starts: the default
// names are not there), home, xdg, run, plugins, rw, and the executable's folder; and the
// command that starts the program there, with its environment.
class Layout {
public:
    /// Lays out the tree; `user`: the ordinary user of Placement::OrdinaryUser, who then owns
    /// home/ and run/.
    bool make(Placement placement, const QString& executable, bool xdg, uint user = kNobody) {
        m_user = user;
        if (!m_folder.isValid())
            return false;
        const QDir base(m_folder.path());
        bool ok = QFile::setPermissions(base.path(), QFile::Permissions(0x7755));
        for (const char* name : {"data", "cwd", "home", "xdg", "run", "plugins/generic", "rw"})
            ok = ok && base.mkpath(QString::fromLatin1(name));
        for (const char* name : {"CCAM.TXT", "GYNECO.TXT"})
            ok = ok &&
                 QFile::copy(kExamples + u'/' + QString::fromLatin1(name),
                             base.filePath(QStringLiteral("data/") + QString::fromLatin1(name)));
        ok = ok && QFile::copy(kDriver, base.filePath(QStringLiteral("plugins/generic/") +
                                                      QFileInfo(kDriver).fileName()));
        exe = base.filePath(executable);
        if (placement == Placement::Installed || placement == Placement::OrdinaryUser) {
            QString output;
            ok = ok && runToEnd(QStringLiteral("cmake"),
                                {QStringLiteral("--install"), kBuildDir, QStringLiteral("--prefix"),
                                 base.filePath(QStringLiteral("tree"))},
                                &output) == 0;
        } else {
            ok = ok && base.mkdir(QStringLiteral("prog")) && QFile::copy(kProgram, exe);
        }
        progFolder = QFileInfo(exe).absolutePath();
        if (placement == Placement::ReadOnlyWritableFile)
            ok = ok &&
                 testsupport::writeBytes(progFolder + QStringLiteral("/vantori.INI"), kSeed) &&
                 testsupport::writeBytes(base.filePath(QStringLiteral("rw/vantori.INI")), kSeed);
        ok = ok && QFile::setPermissions(base.filePath(QStringLiteral("run")),
                                         QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (placement == Placement::OrdinaryUser)
            for (const char* name : {"home", "run"})
                ok =
                    ok &&
                    ::chown(QFile::encodeName(base.filePath(QString::fromLatin1(name))).constData(),
                            user, user) == 0;
        makeEnvironment(xdg);
        makeCommand(placement);
        return ok;
    }

    /// The command that starts the program; `mounts`: further mount commands, run in the program's
    /// own mount namespace; `afterwards`: a command run there once the program has ended.
    void makeCommand(Placement placement, const QStringList& mounts = {},
                     const QString& afterwards = {}) {
        program = exe;
        arguments.clear();
        QStringList steps = mounts;
        if (placement == Placement::ReadOnly || placement == Placement::ReadOnlyWritableFile)
            steps.prepend(QStringLiteral("mount --bind -o ro %1 %1").arg(quoted(progFolder)));
        if (placement == Placement::ReadOnlyWritableFile)
            steps << QStringLiteral("mount --bind %1 %2")
                         .arg(quoted(path(QStringLiteral("rw/vantori.INI"))),
                              quoted(progFolder + QStringLiteral("/vantori.INI")));
        if (!steps.isEmpty()) {
            steps << (afterwards.isEmpty()
                          ? QStringLiteral("exec \"$@\"")
                          : QStringLiteral("{ \"$@\"; code=$?; %1; exit $code; }").arg(afterwards));
            const QStringList prefix = testsupport::mountNamespace();
            program = prefix.value(0, QStringLiteral("unshare"));
            arguments = prefix.mid(1);
            // The shell stays to run `afterwards`: in a process namespace of its own, killing
            // unshare ends the shell and the program with it.
            if (!afterwards.isEmpty())
                arguments << QStringLiteral("-p") << QStringLiteral("-f")
                          << QStringLiteral("--kill-child");
            arguments << QStringLiteral("sh") << QStringLiteral("-c")
                      << steps.join(QStringLiteral(" && ")) << QStringLiteral("sh") << exe;
        } else if (placement == Placement::OrdinaryUser) {
            program = QStringLiteral("setpriv");
            arguments = {QStringLiteral("--reuid=%1").arg(m_user),
                         QStringLiteral("--regid=%1").arg(m_user), QStringLiteral("--clear-groups"),
                         exe};
        }
    }

    QString base() const { return m_folder.path(); }
    QString path(const QString& relative) const { return QDir(base()).filePath(relative); }

    QString exe;
    QString progFolder;
    QProcessEnvironment env;
    QString program;
    QStringList arguments;

private:
    void makeEnvironment(bool xdg) {
        env = QProcessEnvironment::systemEnvironment();
        for (const char* name :
             {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
              "QT_QPA_GENERIC_PLUGINS", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("run")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_PLUGIN_PATH"), path(QStringLiteral("plugins")));
        env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("vantoridriver"));
        if (xdg)
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("xdg")));
    }

    QTemporaryDir m_folder;
    uint m_user = kNobody;
};

inline QString optionsLine(bool word) {
    return QStringLiteral("window chk_word=%1 chk_match=0 chk_ligne=1 chk_clip=1").arg(int(word));
}

} // namespace realprogram

Q_DECLARE_METATYPE(realprogram::Placement)
