#pragma once

#include <QString>

#include <functional>

class Platform;
class QWidget;

/// The one error guard of every window: runs a command's body; an error ends it and is shown
/// in the error box over `owner`. False when the body failed.
bool runGuarded(Platform& platform, QWidget* owner, const std::function<void()>& body);

/// The error box's text: a full stop added after a text whose last character comes after the
/// full stop in character order (letters and digits do).
QString errorBoxText(const QString& message);
