#include <cstdio>

int main()
{
    std::fputs("usage: cardcal-export calendar|card ... OUT.emf\n", stderr);
    return 2;
}
