// AddOnImports.h - what Windows' loader would make of an add-on's library:
// each library it imports, looked for as the loader looks for it when the
// simulator loads the add-on. An import found nowhere, or found only of the
// other bitness, keeps the add-on from starting (Windows' errors 126 and
// 193), and with it every sound of its vessels.

#ifndef DOCTOR_ADDONIMPORTS_H
#define DOCTOR_ADDONIMPORTS_H

#include "Evidence.h"

#include <cstddef>
#include <string>
#include <vector>

namespace doctor {

// Whether `name` (as an import table writes it, any letter case) is a
// library every Windows has in its system folders: the system's own, an API
// set (api-ms-win-*, ext-ms-*), DirectX's and the release run-times of Visual
// Studio. The debug run-times and MinGW's are not.
bool IsSystemLibrary(const std::string& name);

// Whose library an import that is not the system's is, by its name.
ImportKind ImportKindOf(const std::string& name);

// Whether the file name or import `name` is one DynamicKelvara's copies go
// by (DynamicKelvara.dll, DynamicKelvaraD.dll, DynamicKelvara_MyShip.dll).
bool IsCopyName(const std::string& name);

// The imports of the add-on library `addOn` (its `imports` as its table
// names them) that the loader would not find: not the system's, and neither
// in any of `folders` (the program's folder and the add-on's own, the first
// `ownFolders` of them, then the system folders) nor found there only of
// another bitness than `bits`. A run-time of developers (ImportKind) counts
// only in the first `ownFolders`.
std::vector<MissingImport> MissingImportsOf(const std::vector<std::string>& imports, int bits,
                                            const std::vector<std::string>& folders,
                                            std::ptrdiff_t ownFolders);

// Fills AddOn::missingImports for every add-on of `evidence` that lies where
// the simulator loads add-ons from (under its Modules folder), or was given
// alone.
void FindMissingImports(Evidence& evidence);

}  // namespace doctor

#endif
