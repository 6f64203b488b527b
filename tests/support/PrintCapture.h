// Catching what a window sends to the printer: while a PrintCapture lives,
// every print preview is answered by recording the document's title, page
// texts and orientation instead of showing a dialog.
#pragma once
#include "ui/kit/GridPrinter.h"

#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>

namespace testsupport {

struct PrintCapture {
    QString title;
    QList<QStringList> pages;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    int documents = 0;

    PrintCapture()
    {
        ui::PrintDocument::setDialogHook([this](const ui::PrintDocument& doc, ui::PrintDocument::DialogKind) {
            title = doc.documentTitle();
            pages = doc.pageTexts();
            orientation = doc.pageLayout().orientation();
            ++documents;
        });
    }
    ~PrintCapture() { ui::PrintDocument::setDialogHook({}); }
    PrintCapture(const PrintCapture&) = delete;
    PrintCapture& operator=(const PrintCapture&) = delete;
};

} // namespace testsupport
