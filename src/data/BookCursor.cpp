#include "data/BookCursor.h"

namespace velmo::data {

struct BookCursor::State {};

BookCursor::BookCursor(QObject* parent) : QObject(parent), m_state(std::make_unique<State>()) {}
BookCursor::~BookCursor() = default;

} // namespace velmo::data
