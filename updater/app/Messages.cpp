/*
 * Routes each information message either to the installed recorder, as caption then text, or, when
 * none is set, to a modal Qt information box.
 */
#include "updater/app/Messages.h"

#include <QMessageBox>

namespace ravelup {

namespace {
MessageRecorder& recorder()
{
    static MessageRecorder r;
    return r;
}
} // namespace

void ShowInformation(QWidget* parent, const QString& text, const QString& caption)
{
    if (recorder()) {
        recorder()(caption, text);
        return;
    }
    QMessageBox::information(parent, caption, text);
}

void SetMessageRecorder(MessageRecorder r) { recorder() = std::move(r); }

} // namespace ravelup
