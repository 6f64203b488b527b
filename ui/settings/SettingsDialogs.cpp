/*
 * Runs each settings dialog modally and reports whether it was accepted. It also holds the two
 * replaceable system calls used by ChooseFont and InstalledInputMethods, each kept in a
 * function-local static. When that static holds an empty function, the real font dialog or input
 * method list is used.
 */
#include "ui/settings/SettingsDialogs.h"

#include "ui/kit/InputMethod.h"
#include "ui/settings/DateDialog.h"
#include "ui/settings/InputMethodSettingsDialog.h"
#include "ui/settings/NavigationSettingsDialog.h"
#include "ui/settings/NoticeSettingsDialog.h"
#include "ui/settings/SettingsSeams.h"

#include <QFontDialog>

namespace ui {

namespace {

FontChooser& fontChooser()
{
    // The static is created on first use, so a test that sets it before any dialog opens does not
    // depend on the order of static initialisation.
    static FontChooser chooser;
    return chooser;
}

InputMethodLister& inputMethodLister()
{
    static InputMethodLister lister;
    return lister;
}

} // namespace

void SetFontChooser(FontChooser chooser) { fontChooser() = std::move(chooser); }
void SetInputMethodLister(InputMethodLister lister) { inputMethodLister() = std::move(lister); }

std::optional<QFont> ChooseFont(const QFont& current, QWidget* parent)
{
    // A chooser that has been set answers in place of QFontDialog, and its result, including
    // nullopt, is returned unchanged.
    if (fontChooser()) return fontChooser()(current, parent);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, current, parent, QStringLiteral("字体"));
    if (!ok) return std::nullopt;
    return chosen;
}

QStringList InstalledInputMethods()
{
    return inputMethodLister() ? inputMethodLister()() : ListInputMethods();
}

bool ShowNavigationSettings(engine::Session& session, QWidget* parent)
{
    NavigationSettingsDialog dialog(session, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool ShowNoticeSettings(engine::Session& session, QWidget* parent)
{
    NoticeSettingsDialog dialog(session, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool ShowInputMethodSettings(engine::Session& session, QWidget* parent)
{
    InputMethodSettingsDialog dialog(session, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool SelectDate(QDate& date, QWidget* parent)
{
    DateDialog dialog(date, parent);
    // On cancel, date keeps the value it came in with.
    if (dialog.exec() != QDialog::Accepted) return false;
    date = dialog.date();
    return true;
}

} // namespace ui
