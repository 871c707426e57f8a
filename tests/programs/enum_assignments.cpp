/*
 * An enum assignment yields its value, chained or converted to int: prints 2 0 0.
 */
#include "runtime.h"
namespace geo { enum Color { Red, Green, Blue }; }
int main() { geo::Color a, b; a = b = geo::Blue; int k = (b = geo::Red);
printf("%d %d %d\n", a, b, k); return 0; }
