// The part of the C run-time's stdio.h that the public headers use (see windows.h here).
#pragma once
#include <stdarg.h>
#include <stddef.h>

extern "C" {
int __cdecl snprintf(char* buffer, size_t size, const char* format, ...);
int __cdecl vsnprintf(char* buffer, size_t size, const char* format, va_list arguments);
}
