/*
 * memcpy leaves out the terminator, so the zeros from memset end q.
 */
#include "runtime.h"
int main() { char* p = (char*)malloc(16); strcpy(p, "vorel"); char q[8];
memset(q, 0, 8); memcpy(q, p, strlen(p)); puts(q); int r = strcmp(p, q); free(p); return r; }
