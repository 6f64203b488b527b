// The engine-action wrapper: every window runs a write through it, so that an
// engine refusal reaches the user the same way everywhere ("保存失败..." and
// the engine's reason on the next line) and the window keeps its state.
#pragma once
#include <QString>
#include <functional>

class QWidget;

namespace ui {

// Runs action. An engine::Error is shown over parent as failureText (default
// "保存失败...") with the error's text on the next line, and false returned;
// a reason that already begins with failureText is shown alone.
bool RunEngineAction(QWidget* parent, const std::function<void()>& action, const QString& failureText = {});

} // namespace ui
