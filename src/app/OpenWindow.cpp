// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/OpenWindow.h"

#include "data/store/BookLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QWidget>

namespace velmo::app {

namespace {
const QByteArray kRequest = "forward\n";
const QByteArray kAnswer = "done\n";
} // namespace

QString openWindowServerName(const QString& bookPath) {
    // The lock's path is the book's by its canonical path: every path to the same file gives one name.
    const QByteArray hash =
        QCryptographicHash::hash(data::BookLock::lockPath(bookPath).toUtf8(), QCryptographicHash::Sha256).toHex();
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("velmo-") + QString::fromLatin1(hash.left(32)));
}

bool bringOpenWindowForward(const QString& bookPath, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(openWindowServerName(bookPath));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kRequest);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    while (socket.bytesAvailable() < kAnswer.size()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    return socket.read(kAnswer.size()) == kAnswer;
}

void answerLaterStarts(const QString& bookPath, QWidget* window) {
    auto* server = new QLocalServer(window);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = openWindowServerName(bookPath);
    // This program holds the book's lock, so a socket of that name is one a crash left behind.
    QLocalServer::removeServer(name);
    if (!server->listen(name))
        return; // a later start then says that the book is open here, as it did before
    QObject::connect(server, &QLocalServer::newConnection, window, [server, window] {
        while (QLocalSocket* caller = server->nextPendingConnection()) {
            QObject::connect(caller, &QLocalSocket::disconnected, caller, &QObject::deleteLater);
            QObject::connect(caller, &QLocalSocket::readyRead, window, [caller, window] {
                if (!caller->canReadLine() || caller->readLine() != kRequest)
                    return;
                // Restored as it was before it went to the task bar: a maximised window stays maximised.
                window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
                window->show();
                window->raise();
                window->activateWindow();
                caller->write(kAnswer);
                caller->disconnectFromServer();
            });
        }
    });
}

} // namespace velmo::app
