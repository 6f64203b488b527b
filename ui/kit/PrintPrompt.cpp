/*
 * Asks, after a day sheet is saved, whether to print it, using a three-button dialog: 打印 answers
 * Yes, 设计打印 answers Ok and 取消 answers No. ShowPrintPrompt shows that dialog only when no
 * MessageService backend is installed. Otherwise it asks the backend a Yes/No/Cancel question, so
 * tests can script it. OfferDaySheetPrint first loads the sheet's report template and turns the
 * answer into a preview, a designer run or nothing.
 */
#include "ui/kit/PrintPrompt.h"

#include "ui/kit/ReportDesigner.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace ui {

PrintPromptDialog::PrintPromptDialog(QWidget* parent, const QString& message, const QString& caption) : QDialog(parent)
{
    setObjectName(QStringLiteral("PrintPromptDialog"));
    setWindowTitle(caption);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("messagePanel"));
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel->setPalette(pal);

    auto* image = new QLabel(panel);
    image->setObjectName(QStringLiteral("imageLabel"));
    QPixmap picture(QStringLiteral(":/pictures/BMP_PRINT.png"));
    // Falls back to the style's question icon when the resource picture cannot be loaded; either
    // way the picture is 40 pixels.
    if (picture.isNull()) picture = style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(40, 40);
    else picture = picture.scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image->setPixmap(picture);
    image->setAlignment(Qt::AlignCenter);

    auto* text = new QLabel(message, panel);
    text->setObjectName(QStringLiteral("messageLabel"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(18, 16, 18, 16);
    panelLayout->setSpacing(14);
    panelLayout->addWidget(image);
    panelLayout->addWidget(text, 1);

    auto* print = new QPushButton(QStringLiteral("打印"), this);
    print->setObjectName(QStringLiteral("printButton"));
    auto* design = new QPushButton(QStringLiteral("设计打印"), this);
    design->setObjectName(QStringLiteral("designButton"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    print->setDefault(true);

    // The buttons reuse MessageAnswer values, and OfferDaySheetPrint switches on this mapping: Yes
    // means print, Ok means design and No means cancel.
    connect(print, &QPushButton::clicked, this, [this] {
        m_answer = MessageAnswer::Yes;
        accept();
    });
    connect(design, &QPushButton::clicked, this, [this] {
        m_answer = MessageAnswer::Ok;
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        m_answer = MessageAnswer::No;
        reject();
    });

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 8, 12, 10);
    buttons->addStretch(1);
    buttons->addWidget(print);
    buttons->addWidget(design);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel, 1);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    layout->addWidget(rule);
    layout->addLayout(buttons);

    // Fixed size, wide enough for the message on two lines at most.
    const int width = std::max(340, std::min(520, text->fontMetrics().horizontalAdvance(message) + 120));
    // Example: a message 300 pixels wide gives width 420 and a 310-pixel label. A message of 150
    // pixels hits the 340 floor, and one of 600 pixels hits the 520 cap.
    text->setMinimumWidth(width - 110);
    // Height follows the layout's size hint once the label width is set, but never drops below
    // 150.
    setFixedSize(width, std::max(150, sizeHint().height()));

    // Centres the dialog on the primary screen's free area rather than over the parent.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(this->width() / 2, this->height() / 2));
    }
}

MessageAnswer ShowPrintPrompt(QWidget* parent, const QString& message, const QString& caption)
{
    if (MessageService::backend()) {
        const MessageAnswer a =
            MessageService::ask(parent, caption, message, MessageIcon::Question, MessageButtons::YesNoCancel);
        // Cancel is folded into No, so callers see the same three values as from the dialog. An
        // empty ScriptedAnswerer queue therefore yields No.
        return a == MessageAnswer::Cancel ? MessageAnswer::No : a;
    }
    PrintPromptDialog box(parent, message, caption);
    box.exec();
    return box.answer();
}

DaySheetPrintOutcome OfferDaySheetPrint(QWidget* parent, const DaySheetReport& sheet, const QString& dataFolder)
{
    const QString fileName = ReportTemplateFileName(sheet.kind);
    ReportTemplate report;
    const ReportTemplateLoad load = LoadReportTemplate(fileName, report, dataFolder);
    // Without a loaded template there is nothing to print, so only the save confirmation is shown,
    // plus a warning when the load reported a problem.
    if (!load.fileLoaded) {
        MessageService::information(parent, QStringLiteral("记录保存成功！"));
        if (!load.problem.isEmpty())
            MessageService::warning(parent, QStringLiteral("打印模板无法读取，未能打印：\n") + load.problem);
        return DaySheetPrintOutcome::SavedMessage;
    }
    switch (ShowPrintPrompt(parent, QStringLiteral("单据存盘成功，是否需要打印？"), QStringLiteral("信息提示:"))) {
    case MessageAnswer::Yes: {
        ReportRenderer renderer(report, sheet);
        renderer.preview(parent);
        return DaySheetPrintOutcome::Previewed;
    }
    case MessageAnswer::Ok:
        // Design opens the designer on the template file with the saved sheet passed along.
        RunReportDesigner(parent, fileName, dataFolder, &sheet);
        return DaySheetPrintOutcome::Designed;
    default:
        return DaySheetPrintOutcome::Declined;
    }
}

} // namespace ui
