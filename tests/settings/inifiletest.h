#pragma once

// What the tests of the settings store on real files share: the helper program, the expected
// messages, the raised message of a call and a window that records its placement.

#include "settings/FonctionsINI.h"
#include "testsupport.h"
#include "text/usererror.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace FonctionsINI;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace QTest {
template <> inline char* toString(const std::optional<QString>& message) {
    return message ? toString(*message) : qstrdup("(aucune erreur)");
}
} // namespace QTest

namespace inifiletest {

inline const QString kIniHelper = QStringLiteral(VANTORI_INI_HELPER);

// The path as the system writes it (backslashes on Windows).
inline QString writeMessage(const QString& path) {
    return QStringLiteral("Impossible d'écrire dans ") + QDir::toNativeSeparators(path);
}

inline QString integerMessage(const QString& field) {
    return QStringLiteral("'") + field + QStringLiteral("' n'est pas une valeur entière correcte");
}

// The message the call raised, or nothing when it returned.
template <typename F> inline std::optional<QString> raisedMessage(F&& call) {
    try {
        call();
    } catch (const UserError& error) {
        return error.message();
    }
    return std::nullopt;
}

inline bool isRoot() {
    return testsupport::writesThroughReadOnly();
}

// A window that keeps its bounds and the order in which they were set.
class FakeWindow : public PlacedWindow {
public:
    explicit FakeWindow(QList<int> bounds) : m_bounds(std::move(bounds)) {}
    int left() const override { return m_bounds[0]; }
    int top() const override { return m_bounds[1]; }
    int width() const override { return m_bounds[2]; }
    int height() const override { return m_bounds[3]; }
    void setLeft(int value) override { setBound(0, "left", value); }
    void setTop(int value) override { setBound(1, "top", value); }
    void setWidth(int value) override { setBound(2, "width", value); }
    void setHeight(int value) override { setBound(3, "height", value); }

    QList<int> m_bounds;
    QStringList m_settings;

private:
    void setBound(int i, const char* name, int value) {
        m_bounds[i] = value;
        m_settings << QStringLiteral("%1=%2").arg(QLatin1String(name)).arg(value);
    }
};

} // namespace inifiletest
