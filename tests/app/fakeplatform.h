#pragma once

#include "platform.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

/// A recording stand-in for the desktop services: every box and dialog is logged in order
/// and answered from a script, so widget tests never block on a real modal window.
class FakePlatform : public Platform {
public:
    struct Appel {
        QString genre;   ///< "notice", "error", "information", "openFile"
        QString texte;   ///< the box's text, or the dialog's title
        QString legende; ///< the information box's caption; the dialog's pre-filled name
    };

    QList<Appel> appels;
    int bips = 0;
    int fins = 0;
    QStringList adresses;
    QStringList pressePapier;
    /// Answers for the next file dialogs, in order: a path to choose, or nothing to cancel.
    std::deque<std::optional<QString>> reponsesDialogue;
    /// Run while a box is "open" (a nested event loop would run handlers there too).
    std::function<void(const Appel&)> pendantBoite;

    void notice(QWidget*, const QString& text) override { noter({QStringLiteral("notice"), text, {}}); }
    void error(QWidget*, const QString& text) override { noter({QStringLiteral("error"), text, {}}); }
    void information(QWidget*, const QString& caption, const QString& text) override
    {
        noter({QStringLiteral("information"), text, caption});
    }
    bool openFile(QWidget*, OpenDialogState& state) override
    {
        noter({QStringLiteral("openFile"), state.title, state.fileName});
        if (reponsesDialogue.empty())
            return false;
        const std::optional<QString> r = reponsesDialogue.front();
        reponsesDialogue.pop_front();
        if (!r)
            return false;
        state.fileName = *r;
        return true;
    }
    void beep() override { ++bips; }
    void setClipboardText(const QString& text) override
    {
        // Recorded, and put on the real clipboard so the clipboard watch can find it.
        pressePapier << text;
        QGuiApplication::clipboard()->setText(text);
    }
    void openUrl(const QString& url) override { adresses << url; }
    void quit() override { ++fins; }

    /// The calls of one kind, in order.
    QStringList textes(const QString& genre) const
    {
        QStringList out;
        for (const Appel& a : appels)
            if (a.genre == genre)
                out << a.texte;
        return out;
    }

private:
    void noter(const Appel& a)
    {
        appels << a;
        if (pendantBoite)
            pendantBoite(a);
    }
};
