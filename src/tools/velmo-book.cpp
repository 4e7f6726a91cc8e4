#include <cstdio>

int main() {
    std::fputs("velmo-book: not built yet\n", stderr);
    return 1;
}
