// Letting the program's queued work run without sleeping. A check deferred to
// the event loop (a field's leave check, a refusal that puts the focus back)
// arrives as a posted event or a zero-time timer; draining runs those until a
// round brings nothing new, so a test that asserts that something did NOT
// happen asserts it after the work had every chance to happen, with no clock.
#pragma once
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>

namespace testsupport {

// Delivers posted events and runs ready timers, round after round, until a
// round finds nothing to do; at most maxRounds rounds, so work that keeps
// posting more cannot hang the test.
inline void drainEvents(int maxRounds = 50)
{
    auto* dispatcher = QAbstractEventDispatcher::instance();
    for (int round = 0; round < maxRounds; ++round) {
        QCoreApplication::sendPostedEvents();
        const bool didWork = dispatcher && dispatcher->processEvents(QEventLoop::AllEvents);
        if (!didWork) return;
    }
}

} // namespace testsupport
