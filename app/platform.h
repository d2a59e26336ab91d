#pragma once

#include <QString>

class QWidget;

/// What the file-open dialog of each open command starts from, kept for the whole run.
struct OpenDialogState {
    QString title;    ///< set by each open command before showing it
    QString fileName; ///< empty at start; the last accepted full path afterwards
};

/// The desktop services the window uses: boxes, the file dialog, the beep, the clipboard,
/// opening an address and ending the event loop. Production uses the real Qt classes
/// (QtPlatform); tests substitute a recording double.
class Platform {
public:
    virtual ~Platform() = default;

    /// Modal message, one OK button, no icon, the application title as caption, centred.
    virtual void notice(QWidget* owner, const QString& text) = 0;
    /// Modal message with the error icon; `text` already carries its final full stop.
    virtual void error(QWidget* owner, const QString& text) = 0;
    /// Modal message with the information icon and the given caption (the help box).
    virtual void information(QWidget* owner, const QString& caption, const QString& text) = 0;
    /// Shows the file-open dialog with `state`; on a choice stores the full path in
    /// state.fileName and returns true; on a cancel returns false and changes nothing.
    virtual bool openFile(QWidget* owner, OpenDialogState& state) = 0;
    /// Shows a save dialog titled `title` with the given name filters (";;" between them),
    /// starting at `fileName`; on a choice stores the full path there and returns true.
    virtual bool saveFile(QWidget* owner, const QString& title, const QString& filters,
                          QString& fileName) = 0;
    /// The desktop's alert sound.
    virtual void beep() = 0;
    /// Replaces the clipboard's contents with `text`.
    virtual void setClipboardText(const QString& text) = 0;
    /// Hands an address to the desktop without waiting; the outcome is ignored.
    virtual void openUrl(const QString& url) = 0;
    /// Asks the event loop to end, without closing any window.
    virtual void quit() = 0;
};
