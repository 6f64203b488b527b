// The print question the day sheets ask after a successful save, and the whole
// offer that follows it: print (preview with printing), design the template,
// or nothing.
#pragma once
#include "ui/kit/MessageService.h"
#include "ui/kit/ReportTemplate.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace ui {

// The small print prompt: a fixed-size dialog centred on the desktop, a white
// panel with an image and the message, and three buttons. The answer is
// MessageAnswer::Yes for "打印", Ok for "设计打印" and No for "取消" (also when
// the dialog is closed).
class PrintPromptDialog : public QDialog {
    Q_OBJECT
public:
    PrintPromptDialog(QWidget* parent, const QString& message, const QString& caption);
    MessageAnswer answer() const { return m_answer; }

private:
    MessageAnswer m_answer = MessageAnswer::No;
};

// Asks the print question modally and returns the button pressed (see
// PrintPromptDialog). While a message backend is installed (tests), the question goes
// to it instead, with the buttons YesNoCancel: Yes means "打印", Ok "设计打印",
// No or Cancel "取消".
MessageAnswer ShowPrintPrompt(QWidget* parent, const QString& message,
                              const QString& caption = QStringLiteral("信息提示:"));

enum class DaySheetPrintOutcome {
    SavedMessage,   // no usable template: "记录保存成功！" was shown
    Previewed,      // "打印": the report preview (printing from there)
    Designed,       // "设计打印": the template designer was opened
    Declined,       // "取消"
};

// What a day sheet does after it was saved: loads its template ("Payout.fr3" or
// "Income.fr3") from the data folder; when the file is there, asks
// "单据存盘成功，是否需要打印？" and acts on the answer; when it is missing or
// unreadable, shows "记录保存成功！" (and, for an unreadable file, why).
DaySheetPrintOutcome OfferDaySheetPrint(QWidget* parent, const DaySheetReport& sheet, const QString& dataFolder);

} // namespace ui
