// Stands in for the modal flow until the flow window's own definition is
// linked: says that the flow cannot be shown yet. Weak, so that the real one
// takes its place.
#include "ui/queries/FlowOpeners.h"

#include "ui/kit/MessageService.h"

namespace ui {

__attribute__((weak)) int ShowFlowModal(engine::Session&, FlowMode, const QString&, const QString&, bool,
                                        const QStringList&, const QString&, QWidget* parent)
{
    MessageService::information(parent, QStringLiteral("收支流水查询尚未提供。"));
    return 0;
}

} // namespace ui
