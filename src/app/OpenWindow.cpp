// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/OpenWindow.h"

#include "data/store/BookLock.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// The socket is a plain Unix stream socket, spoken to through the system's own
// calls: the start pays for no network library for one line each way.

namespace velmo::app {

namespace {

const QByteArray kRequest = "forward\n";
const QByteArray kAnswer = "done\n";

// The socket's address, or nothing when the path is too long for one.
std::optional<sockaddr_un> addressOf(const QString& name) {
    const QByteArray path = QFile::encodeName(name);
    sockaddr_un address{};
    if (path.isEmpty() || std::size_t(path.size()) >= sizeof(address.sun_path))
        return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    return address;
}

// One end of a socket, closed when it goes.
class Descriptor final {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Q_DISABLE_COPY_MOVE(Descriptor)
    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd;
};

int newSocket() {
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

// Waits until fd is ready for events (or has hung up), at most until the deadline.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline) {
    for (;;) {
        pollfd ready{fd, events, 0};
        const int rc = ::poll(&ready, 1, int(deadline.remainingTime()));
        if (rc > 0)
            return true;
        if (rc == 0 || errno != EINTR)
            return false;
    }
}

bool connectBefore(int fd, const sockaddr_un& address, const QDeadlineTimer& deadline) {
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return true;
    // A listener whose queue is full takes the call once it has room.
    if (errno != EAGAIN && errno != EINPROGRESS)
        return false;
    if (!waitFor(fd, POLLOUT, deadline))
        return false;
    int error = 0;
    socklen_t size = sizeof error;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

bool writeBefore(int fd, QByteArrayView bytes, const QDeadlineTimer& deadline) {
    while (!bytes.isEmpty()) {
        const ssize_t sent = ::send(fd, bytes.data(), std::size_t(bytes.size()), MSG_NOSIGNAL);
        if (sent > 0) {
            bytes = bytes.sliced(sent);
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && errno == EAGAIN) {
            if (!waitFor(fd, POLLOUT, deadline))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// Reads until size bytes have come, the other end has closed, or the deadline.
QByteArray readBefore(int fd, qsizetype size, const QDeadlineTimer& deadline) {
    QByteArray got;
    char buffer[64];
    while (got.size() < size) {
        const ssize_t read = ::recv(fd, buffer, std::min(sizeof buffer, std::size_t(size - got.size())), 0);
        if (read > 0) {
            got.append(buffer, read);
        } else if (read < 0 && errno == EINTR) {
            continue;
        } else if (read < 0 && errno == EAGAIN) {
            if (!waitFor(fd, POLLIN, deadline))
                break;
        } else {
            break;
        }
    }
    return got;
}

// One later start's call: its line is read as it comes, and the request answered.
class Caller final : public QObject {
public:
    Caller(int fd, QWidget* window)
        : QObject(window), m_fd(fd), m_notifier(fd, QSocketNotifier::Read), m_window(window) {
        connect(&m_notifier, &QSocketNotifier::activated, this, &Caller::readAvailable);
    }
    Q_DISABLE_COPY_MOVE(Caller)

private:
    void readAvailable() {
        char buffer[64];
        for (;;) {
            const ssize_t read = ::recv(m_fd.get(), buffer, sizeof buffer, 0);
            if (read > 0) {
                m_line.append(buffer, read);
                if (m_line.contains('\n'))
                    return answer();
                // No request is this long: a caller that is not a later start of the program.
                if (m_line.size() > kRequest.size())
                    return hangUp();
            } else if (read < 0 && errno == EINTR) {
                continue;
            } else if (read < 0 && errno == EAGAIN) {
                return;
            } else {
                return hangUp(); // it closed, or the socket failed
            }
        }
    }

    void answer() {
        if (m_line.startsWith(kRequest)) {
            // Restored as it was before it went to the task bar: a maximised window stays maximised.
            m_window->setWindowState((m_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
            m_window->show();
            m_window->raise();
            m_window->activateWindow();
            // A few bytes on a new connection: the socket's buffer takes them at once.
            ::send(m_fd.get(), kAnswer.constData(), std::size_t(kAnswer.size()), MSG_NOSIGNAL);
        }
        hangUp();
    }

    void hangUp() {
        m_notifier.setEnabled(false);
        deleteLater();
    }

    Descriptor m_fd;
    QSocketNotifier m_notifier;
    QWidget* m_window;
    QByteArray m_line;
};

// The listening socket of the window open on the book; it takes its name away when it goes.
class Listener final : public QObject {
public:
    Listener(int fd, QString path, QWidget* window)
        : QObject(window), m_fd(fd), m_path(std::move(path)), m_notifier(fd, QSocketNotifier::Read), m_window(window) {
        connect(&m_notifier, &QSocketNotifier::activated, this, &Listener::takeCalls);
    }
    ~Listener() override { QFile::remove(m_path); }
    Q_DISABLE_COPY_MOVE(Listener)

private:
    void takeCalls() {
        for (;;) {
            const int caller = ::accept4(m_fd.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (caller >= 0)
                new Caller(caller, m_window);
            else if (errno != EINTR)
                return; // none left waiting (or a call that failed on the way)
        }
    }

    Descriptor m_fd;
    QString m_path;
    QSocketNotifier m_notifier;
    QWidget* m_window;
};

// Binds a socket at path that only this user can reach: made in a folder of its
// own that no one else may enter, closed to others there, then moved into place,
// so that it is never reachable by others at its name.
int listenAt(const QString& path) {
    const QTemporaryDir folder(QFileInfo(path).absolutePath() + QStringLiteral("/velmo-XXXXXX"));
    if (!folder.isValid())
        return -1;
    const QString made = folder.filePath(QStringLiteral("s"));
    const std::optional<sockaddr_un> address = addressOf(made);
    if (!address)
        return -1;
    const int fd = newSocket();
    if (fd < 0)
        return -1;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
        ::chmod(address->sun_path, S_IRWXU) != 0 || ::listen(fd, SOMAXCONN) != 0 ||
        ::rename(address->sun_path, QFile::encodeName(path).constData()) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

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
    const std::optional<sockaddr_un> address = addressOf(openWindowServerName(bookPath));
    if (!address)
        return false;
    const Descriptor socket(newSocket());
    const QDeadlineTimer deadline(timeoutMs);
    return socket.isOpen() && connectBefore(socket.get(), *address, deadline) &&
           writeBefore(socket.get(), kRequest, deadline) &&
           readBefore(socket.get(), kAnswer.size(), deadline) == kAnswer;
}

void answerLaterStarts(const QString& bookPath, QWidget* window) {
    const QString name = openWindowServerName(bookPath);
    // This program holds the book's lock, so a socket of that name is one a crash left behind.
    QFile::remove(name);
    const int fd = listenAt(name);
    if (fd < 0)
        return; // a later start then says that the book is open here, as it did before
    new Listener(fd, name, window);
}

} // namespace velmo::app
