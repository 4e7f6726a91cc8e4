#pragma once

#include <QString>
#include <QStringView>

#include <memory>

namespace velmo::data {

// The LIKE operator of Access/Jet SQL: "*" any run, "?" one character, "#" one
// digit, "[list]" / "[!list]" / ranges one character of (or not of) a set;
// letters compare without regard to case. Compiled once, matched in linear time.
class LikePattern final {
public:
    explicit LikePattern(QStringView pattern);
    ~LikePattern();
    LikePattern(const LikePattern&);
    LikePattern& operator=(const LikePattern&);
    LikePattern(LikePattern&&) noexcept;
    LikePattern& operator=(LikePattern&&) noexcept;

    bool matches(QStringView text) const;
    const QString& pattern() const;

private:
    struct Compiled;
    std::unique_ptr<Compiled> m_compiled;
};

// Escapes a text so that a pattern matches it as itself ("*" stands for "[*]").
QString likeLiteral(QStringView text);

} // namespace velmo::data
