// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

// Each subsystem's tests are one executable: every test class registers itself
// with VELMO_TEST(Class) and the shared main() runs them all in turn.
namespace velmo::test {

using TestFactory = std::function<std::unique_ptr<QObject>()>;
std::vector<TestFactory>& registeredTests();

struct Registration {
    explicit Registration(TestFactory factory) { registeredTests().push_back(std::move(factory)); }
};

} // namespace velmo::test

#define VELMO_TEST(Class)                                                                                              \
    static const ::velmo::test::Registration velmoRegistration##Class{                                                 \
        [] { return std::unique_ptr<QObject>(new Class); }};
