#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

/// An error as the user reads it: raised by any module, shown in the error box by the window.
class UserError : public std::exception {
public:
    explicit UserError(QString message)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    /// The French text shown to the user, without the full stop the error box may add.
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
