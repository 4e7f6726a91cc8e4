#include "support/TestRegistry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

namespace velmo::test {
std::vector<TestFactory>& registeredTests() {
    static std::vector<TestFactory> tests;
    return tests;
}
} // namespace velmo::test

namespace {

// Every folder a test could write in, the home and each XDG folder, points into
// one temporary folder of this run, whoever started the binary: run by hand it
// must never touch the reader's own book or settings.
bool isolateTheHome(const QTemporaryDir& root) {
    if (!root.isValid())
        return false;
    const QDir dir(root.path());
    const std::pair<const char*, const char*> folders[] = {
        {"HOME", "home"},
        {"XDG_CONFIG_HOME", "home/.config"},
        {"XDG_DATA_HOME", "home/.local/share"},
        {"XDG_CACHE_HOME", "home/.cache"},
        {"XDG_STATE_HOME", "home/.local/state"},
        {"XDG_RUNTIME_DIR", "runtime"},
        {"XDG_DATA_DIRS", "share"},
        {"XDG_CONFIG_DIRS", "etc/xdg"},
    };
    for (const auto& [variable, folder] : folders) {
        const QString path = dir.filePath(QString::fromLatin1(folder));
        if (!dir.mkpath(path))
            return false;
        qputenv(variable, QFile::encodeName(path));
    }
    // Qt asks the runtime folder to be the user's alone.
    QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    const QTemporaryDir root;
    if (!isolateTheHome(root)) {
        std::fprintf(stderr, "No temporary folder for the tests' home\n");
        return 1;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    int failed = 0;
    for (const auto& make : velmo::test::registeredTests()) {
        auto test = make();
        failed += QTest::qExec(test.get(), argc, argv);
    }
    return failed == 0 ? 0 : 1;
}
