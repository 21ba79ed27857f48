// Prints which vector path the release build takes on this machine: the row of the table of
// paths that the program chooses at start-up, so that a table of figures says what it measured.
#include "paths/percorsi.h"

#include <cstdio>

int main() { printf("path: %s\n", percorso_scelto->nome); }
