// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SessionEnd.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace velmo::app {

#ifdef Q_OS_UNIX
namespace {

// The signal handler may only write a byte; the interface thread reads it.
int g_signalPipe[2] = {-1, -1};

void onSignal(int number) {
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[0], &byte, 1);
}

void letEndSignalsEnd() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

bool catchEndSignals() {
    if (g_signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return false;
    // Neither end may block: the handler must return, and the reader drains what is there.
    for (const int end : g_signalPipe)
        ::fcntl(end, F_SETFL, O_NONBLOCK);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGHUP, &action, nullptr) == 0;
}

} // namespace
#endif

void endOnSessionEnd(QObject* owner, std::function<void()> end) {
    auto shared = std::make_shared<std::function<void()>>(std::move(end));
#ifdef Q_OS_UNIX
    if (catchEndSignals()) {
        auto* notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, owner);
        QObject::connect(notifier, &QSocketNotifier::activated, owner, [shared] {
            char byte = 0;
            while (::read(g_signalPipe[1], &byte, 1) > 0) {
            }
            (*shared)();
        });
        // With no one left to end it gracefully, a signal ends the program at once again.
        QObject::connect(notifier, &QObject::destroyed, [] { letEndSignalsEnd(); });
    }
#endif
    QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, owner, [shared](QSessionManager&) { (*shared)(); });
}

} // namespace velmo::app
