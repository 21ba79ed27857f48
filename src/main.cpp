#include "dialogo.h"

#include <unistd.h>

int main() { return dialogo(STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO); }
