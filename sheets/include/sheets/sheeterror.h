#pragma once

#include <QString>

#include <stdexcept>

/// The French texts of the workbook and archive readers, in one place.
namespace sheets {

/// Why a workbook or an archive cannot be read, as the user reads it (without the file's name,
/// which the load adds).
class FormatError : public std::runtime_error {
public:
    explicit FormatError(QString reason)
        : std::runtime_error("unreadable workbook"), m_reason(std::move(reason)) {}
    const QString& reason() const noexcept { return m_reason; }

private:
    QString m_reason;
};

/// Raised when the text to make would outgrow the memory the load may take.
struct OutOfBudget : std::runtime_error {
    OutOfBudget() : std::runtime_error("out of budget") {}
};

inline QString damaged() {
    return QStringLiteral("le fichier est endommagé ou tronqué");
}

} // namespace sheets
