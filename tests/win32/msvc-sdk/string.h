// The part of the C run-time's string.h that the public headers use (see windows.h here).
#pragma once
#include <stddef.h>

extern "C" {
size_t __cdecl strlen(const char* text);
void* __cdecl memcpy(void* to, const void* from, size_t size);
int __cdecl memcmp(const void* a, const void* b, size_t size);
char* __cdecl strchr(const char* text, int c);
int __cdecl strcmp(const char* a, const char* b);
}
