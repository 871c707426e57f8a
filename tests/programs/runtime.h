// The C runtime functions the test programs call.
extern "C" {
int printf(const char*, ...); int puts(const char*); int putchar(int);
void* malloc(unsigned); void free(void*); void* memcpy(void*, const void*, unsigned);
void* memset(void*, int, unsigned); unsigned strlen(const char*);
int strcmp(const char*, const char*); char* strcpy(char*, const char*);
void exit(int);
}
