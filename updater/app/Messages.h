// The updater's message boxes. Tests install an answerer that records each
// message instead of showing a box (the updater is a program of its own and
// does not use the main program's window kit).
#pragma once
#include <QString>
#include <functional>

class QWidget;

namespace ravelup {

using MessageRecorder = std::function<void(const QString& caption, const QString& text)>;

// Information box, caption "信息提示:" unless given.
void ShowInformation(QWidget* parent, const QString& text, const QString& caption = QStringLiteral("信息提示:"));
// Replaces the boxes by recorder; an empty function shows boxes again.
void SetMessageRecorder(MessageRecorder recorder);

} // namespace ravelup
