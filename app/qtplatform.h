#pragma once

#include "platform.h"

#include <memory>

/// The real desktop services: Qt's message boxes and file dialog, the desktop's alert sound,
/// the system clipboard and the desktop's handler for web addresses.
class QtPlatform : public Platform {
public:
    QtPlatform();
    ~QtPlatform() override;

    void notice(QWidget* owner, const QString& text) override;
    void error(QWidget* owner, const QString& text) override;
    void information(QWidget* owner, const QString& caption, const QString& text) override;
    bool openFile(QWidget* owner, OpenDialogState& state) override;
    bool saveFile(QWidget* owner, const QString& title, const QString& filters,
                  QString& fileName) override;
    void beep() override;
    void setClipboardText(const QString& text) override;
    void openUrl(const QString& url) override;
    void quit() override;

private:
    struct Sound;
    std::unique_ptr<Sound> m_sound;
};
