#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <vector>

class QLabel;
namespace sheets {
class ReadProgress;
}

/// While reads run off the window's thread, the status bar's panel says what is read and how
/// far: « Lecture de CCAM.xlsx… 40 % » for the read begun last, its figure following the read.
/// Once no read is left the panel shows again what it showed, unless something else has set it
/// since the notice was last shown (that text stays).
class ReadNotice : public QObject {
public:
    explicit ReadNotice(QLabel* panel, QObject* parent = nullptr);

    /// `reader` reads `fileName`; `progress` must live until end(reader).
    void begin(const QObject* reader, const QString& fileName,
               const sheets::ReadProgress& progress);
    /// `reader`'s read is over (landed, failed or cancelled).
    void end(const QObject* reader);

    /// The panel's text for `fileName` read to `percent` %.
    static QString text(const QString& fileName, int percent);

private:
    struct Read {
        const QObject* reader;
        QString name;
        const sheets::ReadProgress* progress;
    };
    void show();

    QLabel* m_panel;
    QTimer m_tick;
    std::vector<Read> m_reads;
    QString m_before; // what the panel showed before the notice, or what set it since
    QString m_shown;  // the notice last shown; empty while none is
};
