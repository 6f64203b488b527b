// The calculator button: a desktop calculator on PATH is started, otherwise the
// built-in one opens.
#include "ui/kit/CalculatorLauncher.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Checks both outcomes of ui::LaunchCalculator by pointing PATH at a temporary directory. With
// executable shell scripts named like desktop calculators, it must return the path of the one it
// started. With an empty directory, it must return an empty string and show a visible top-level
// widget named BuiltInCalculator. Each test restores the old PATH straight after the call, so only
// the launch sees the test directory.
class TestCalculatorLauncher : public QObject {
    Q_OBJECT

private slots:
    void startsTheFirstDesktopCalculatorOnPath()
    {
        QTemporaryDir bin;
        const QString marker = bin.filePath(QStringLiteral("ran"));
        // Two candidates: the earlier one in the list wins.
        for (const QString& name : {QStringLiteral("galculator"), QStringLiteral("xcalc")}) {
            QFile script(bin.filePath(name));
            QVERIFY(script.open(QIODevice::WriteOnly));
            // Each script writes its own name into the shared marker file, so the file's content
            // shows which candidate actually ran, not just that one did.
            script.write(QStringLiteral("#!/bin/sh\necho %1 > '%2'\n").arg(name, marker).toUtf8());
            script.close();
            // Owner execute permission makes the script runnable when started from PATH.
            script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", bin.path().toUtf8());
        const QString started = ui::LaunchCalculator(nullptr);
        qputenv("PATH", oldPath);
        QCOMPARE(started, bin.filePath(QStringLiteral("galculator")));
        // The script runs in its own process, so the marker may appear after the call returns; the
        // test polls for up to five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 5000);
        QFile f(marker);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll().trimmed(), QByteArray("galculator"));
    }

    void fallsBackToTheBuiltInCalculator()
    {
        QTemporaryDir empty;
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", empty.path().toUtf8());
        const QString started = ui::LaunchCalculator(nullptr);
        qputenv("PATH", oldPath);
        QVERIFY(started.isEmpty());
        QWidget* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("BuiltInCalculator") && w->isVisible()) dialog = w;
        QVERIFY(dialog);
        // Closing the dialog keeps it from staying open after the test.
        dialog->close();
    }
};

QTEST_MAIN(TestCalculatorLauncher)
#include "test_calculator_launcher.moc"
