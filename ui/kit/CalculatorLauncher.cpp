/*
 * Picks a calculator for the calculator button. FindDesktopCalculator walks DesktopCalculators in
 * order and returns the first one found on PATH. LaunchCalculator starts that program detached.
 * When none is found, or starting it fails, ShowBuiltInCalculator opens a non-modal dialog
 * instead, which wraps a CalculatorPopup as a plain child widget.
 */
#include "ui/kit/CalculatorLauncher.h"

#include "ui/kit/CalculatorPopup.h"

#include <QDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace ui {

const QStringList& DesktopCalculators()
{
    static const QStringList names = {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),
                                      QStringLiteral("galculator"),       QStringLiteral("mate-calc"),
                                      QStringLiteral("qalculate-gtk"),    QStringLiteral("xcalc")};
    return names;
}

QString FindDesktopCalculator()
{
    for (const QString& name : DesktopCalculators()) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty()) return path;
    }
    return {};
}

QWidget* ShowBuiltInCalculator(QWidget* parent)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("BuiltInCalculator"));
    dialog->setWindowTitle(QStringLiteral("计算器"));
    // The dialog frees itself when closed, so a caller must not keep the returned pointer past
    // that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(dialog);
    auto* pad = new CalculatorPopup;
    // Inside the dialog the pad is an ordinary child, not a popup.
    pad->setWindowFlags(Qt::Widget);
    layout->addWidget(pad);
    dialog->show();
    return dialog;
}

QString LaunchCalculator(QWidget* parent)
{
    const QString program = FindDesktopCalculator();
    // If startDetached fails, control falls through to the built-in dialog, and the empty return
    // tells the caller that no external program ran.
    if (!program.isEmpty() && QProcess::startDetached(program, {})) return program;
    ShowBuiltInCalculator(parent);
    return {};
}

} // namespace ui
