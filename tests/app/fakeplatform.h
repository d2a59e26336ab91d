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
    struct Call {
        QString kind;    ///< "notice", "error", "information", "openFile"
        QString text;    ///< the box's text, or the dialog's title
        QString caption; ///< the information box's caption; the dialog's pre-filled name
    };

    QList<Call> calls;
    int beeps = 0;
    int quits = 0;
    QStringList urls;
    QStringList clipboard;
    /// Answers for the next file dialogs, in order: a path to choose, or nothing to cancel.
    std::deque<std::optional<QString>> dialogAnswers;
    /// Run while a box is "open" (a nested event loop would run handlers there too).
    std::function<void(const Call&)> whileBoxOpen;

    void notice(QWidget*, const QString& text) override {
        record({QStringLiteral("notice"), text, {}});
    }
    void error(QWidget*, const QString& text) override {
        record({QStringLiteral("error"), text, {}});
    }
    void information(QWidget*, const QString& caption, const QString& text) override {
        record({QStringLiteral("information"), text, caption});
    }
    bool openFile(QWidget*, OpenDialogState& state) override {
        record({QStringLiteral("openFile"), state.title, state.fileName});
        if (dialogAnswers.empty())
            return false;
        const std::optional<QString> r = dialogAnswers.front();
        dialogAnswers.pop_front();
        if (!r)
            return false;
        state.fileName = *r;
        return true;
    }
    bool saveFile(QWidget*, const QString& title, const QString&, QString& fileName) override {
        record({QStringLiteral("saveFile"), title, fileName});
        if (dialogAnswers.empty())
            return false;
        const std::optional<QString> r = dialogAnswers.front();
        dialogAnswers.pop_front();
        if (!r)
            return false;
        fileName = *r;
        return true;
    }
    void beep() override { ++beeps; }
    void setClipboardText(const QString& text) override {
        // Recorded, and put on the real clipboard so the clipboard watch can find it.
        clipboard << text;
        QGuiApplication::clipboard()->setText(text);
    }
    void openUrl(const QString& url) override { urls << url; }
    void quit() override { ++quits; }

    /// The calls of one kind, in order.
    QStringList texts(const QString& kind) const {
        QStringList out;
        for (const Call& a : calls)
            if (a.kind == kind)
                out << a.text;
        return out;
    }

private:
    void record(const Call& a) {
        calls << a;
        if (whileBoxOpen)
            whileBoxOpen(a);
    }
};
