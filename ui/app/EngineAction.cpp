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
        MessageService::information(parent, failureText.isEmpty() ? SaveFailedText(reason) : failureText + QLatin1Char('\n') + reason);
        return false;
    }
}

} // namespace ui
