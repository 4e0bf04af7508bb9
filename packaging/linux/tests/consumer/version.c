/* Prints the version an installed libvelmoraorzu reports at run time. */
#include <stdio.h>

#include <velmoraorzu/velmoraorzu.h>

int main(void) {
  puts(velmoraorzu_version());
  return 0;
}
