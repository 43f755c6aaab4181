// ProgramImage.h - what a program or library file is, read from its bytes:
// for a Windows file its bitness, whether it is a DLL, and the version and
// build its version resource states; for a Linux file whether it is a
// program. The files are outside input (anything a player drops on the
// doctor), so every offset is checked against the bytes given, and the
// resource tree is walked to a fixed depth.

#ifndef DOCTOR_PROGRAMIMAGE_H
#define DOCTOR_PROGRAMIMAGE_H

#include <cstddef>
#include <string>

namespace doctor {

struct WindowsImage {
    int bits = 0;         // 32 (x86) or 64 (x86-64); 0 for other code
    bool library = false; // a DLL, not a program
    // From the version resource, when it has one.
    bool hasVersion = false;
    unsigned version[4] = {0, 0, 0, 0};
    bool debugBuild = false;  // its version resource marks a debug build
};

// Reads the Windows program or DLL in data[0, size). False when it is none
// (no "MZ" and "PE" headers, or damaged ones). A damaged or missing version
// resource leaves hasVersion false.
bool ReadWindowsImage(const unsigned char* data, size_t size, WindowsImage& image);

// "1.2.0": the first three parts of the version, and the fourth when not 0.
std::string VersionText(const WindowsImage& image);

// Whether data[0, size) begins a Linux program: an ELF executable, or a
// position-independent one (a shared object with an interpreter).
bool IsLinuxProgram(const unsigned char* data, size_t size);

}  // namespace doctor

#endif
