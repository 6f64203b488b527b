#include "ui/app/EngineAction.h"

#include "engine/Error.h"
#include "ui/kit/FormKit.h"
#include "ui/kit/MessageService.h"

namespace ui {

bool RunEngineAction(QWidget* parent, const std::function<void()>& action, const QString& failureText)
{
    try {
        action();
        return true;
    } catch (const engine::Error& e) {
        const QString reason = QString::fromStdString(e.what());
        // A reason that already starts with the caller's heading is shown as it is.
        const QString text = failureText.isEmpty()            ? SaveFailedText(reason)
                             : reason.startsWith(failureText) ? reason
                                                              : failureText + QLatin1Char('\n') + reason;
        MessageService::information(parent, text);
        return false;
    }
}

} // namespace ui
