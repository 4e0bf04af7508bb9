/* A host of an installed libvelmoraorzu, built by the install tests once
 * through pkg-config and once through find_package(VelmoraOrzu): prints the
 * answer of `search` for its one argument, exactly as the library gives it.
 * Exit status 0 when the call succeeded, 1 when it failed, 2 on misuse. */
#include <stdio.h>
#include <string.h>

#include <velmoraorzu/velmoraorzu.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fputs("usage: consumer TEXT\n", stderr);
    return 2;
  }
  velmoraorzu_object* orzu = velmoraorzu_create();
  if (orzu == NULL) return 1;
  velmoraorzu_argument text;
  memset(&text, 0, sizeof text);
  text.kind = VELMORAORZU_ARGUMENT_TEXT;
  text.text = argv[1];
  char* answer = NULL;
  size_t length = 0;
  velmoraorzu_exception_info error;
  const velmoraorzu_status status =
      velmoraorzu_invoke(orzu, VELMORAORZU_DISPID_SEARCH, VELMORAORZU_DISPATCH_METHOD, &text, 1,
                         &answer, &length, &error);
  int exit_status = 1;
  if (status == VELMORAORZU_S_OK && answer != NULL) {
    fwrite(answer, 1, length, stdout);
    velmoraorzu_free_text(answer);
    exit_status = 0;
  } else {
    fprintf(stderr, "search failed: status 0x%08x\n", (unsigned)status);
  }
  velmoraorzu_release(orzu);
  return exit_status;
}
