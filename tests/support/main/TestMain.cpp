// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestRegistry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMetaMethod>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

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

// QtTest's own options that take the next argument as their value.
bool takesValue(const char* option) {
    static const char* const withValue[] = {
        "-o",      "-maxwarnings",  "-eventdelay",   "-keydelay", "-mousedelay", "-iterations",
        "-median", "-minimumvalue", "-minimumtotal", "-repeat",   "-seed",       "-platform"};
    for (const char* name : withValue)
        if (std::strcmp(option, name) == 0)
            return true;
    return false;
}

// The test functions of a class, as QtTest finds them: private slots without
// arguments, less the set-up and clean-up steps and the data functions.
std::vector<std::string> testFunctions(const QObject& test) {
    std::vector<std::string> names;
    const QMetaObject* meta = test.metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Slot || method.access() != QMetaMethod::Private ||
            method.parameterCount() != 0)
            continue;
        const std::string name = method.name().toStdString();
        if (name == "initTestCase" || name == "cleanupTestCase" || name == "init" || name == "cleanup" ||
            name.ends_with("_data"))
            continue;
        names.push_back(name);
    }
    return names;
}

bool holds(const std::vector<std::string>& functions, const char* asked) {
    // "name:tag" asks for one row of name's data.
    const std::string name(asked, std::strcspn(asked, ":"));
    for (const auto& function : functions)
        if (function == name)
            return true;
    return false;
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
    // The functions asked for stand apart from the options, as QtTest reads them.
    std::vector<char*> options{argv[0]};
    std::vector<char*> asked;
    bool listFunctions = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-functions") == 0) {
            listFunctions = true;
        } else if (argv[i][0] == '-') {
            options.push_back(argv[i]);
            if (takesValue(argv[i]) && i + 1 < argc)
                options.push_back(argv[++i]);
        } else {
            asked.push_back(argv[i]);
        }
    }
    // Every class of the executable is one QtTest case: "-functions" lists them all,
    // and a function asked for runs in the class that holds it alone.
    std::vector<char*> unheld = asked;
    int failed = 0;
    for (const auto& make : velmo::test::registeredTests()) {
        auto test = make();
        const auto functions = testFunctions(*test);
        if (listFunctions) {
            for (const auto& function : functions)
                std::printf("%s()\n", function.c_str());
            continue;
        }
        std::vector<char*> arguments = options;
        for (char* function : asked)
            if (holds(functions, function))
                arguments.push_back(function);
        if (!asked.empty() && arguments.size() == options.size())
            continue;
        std::erase_if(unheld, [&](const char* function) { return holds(functions, function); });
        failed += QTest::qExec(test.get(), int(arguments.size()), arguments.data());
    }
    for (const char* function : unheld) {
        std::fprintf(stderr, "Unknown test function: %s\n", function);
        ++failed;
    }
    return failed == 0 ? 0 : 1;
}
