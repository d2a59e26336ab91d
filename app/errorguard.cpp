#include "errorguard.h"

#include "platform.h"
#include "text/usererror.h"

#include <exception>
#include <new>

bool runGuarded(Platform& platform, QWidget* owner, const std::function<void()>& body) {
    QString message;
    try {
        body();
        return true;
    } catch (const UserError& e) {
        message = e.message();
    } catch (const std::bad_alloc&) {
        message = QStringLiteral("Mémoire insuffisante");
    } catch (const std::exception& e) {
        message = QString::fromLocal8Bit(e.what());
    }
    platform.error(owner, errorBoxText(message));
    return false;
}

QString errorBoxText(const QString& message) {
    QString text = message;
    if (!text.isEmpty() && text.back() > QLatin1Char('.'))
        text += QLatin1Char('.');
    return text;
}
