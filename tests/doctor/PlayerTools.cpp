// What players' machines have around a simulator, for the situations of
// PlayerSituations.cmake (Windows only):
//
//   player-tools shortcut LNK TARGET [ARGUMENTS]   writes a shortcut as Explorer
//                                                  does, starting in TARGET's folder
//   player-tools start-in FOLDER PROGRAM [ARG]...  a launcher in a subfolder: starts
//                                                  PROGRAM in FOLDER and quits
//   player-tools leave-helper PROGRAM [ARG]...     a launcher that starts PROGRAM and
//                                                  a helper that runs on for 90 s, and quits
//   player-tools sleep SECONDS                     the helper
//   player-tools hold FILE PROGRAM [ARG]...        another program that holds FILE open
//                                                  (no sharing) while PROGRAM runs;
//                                                  answers PROGRAM's exit status

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdlib>
#include <string>

namespace {

std::wstring quoted(const std::wstring& argument)
{
    return L"\"" + argument + L"\"";
}

bool start(const std::wstring& commandLine, const wchar_t* folder)
{
    std::wstring line = commandLine;
    line.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder, &startup,
                        &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

std::wstring rest(wchar_t** argv, int from, int argc)
{
    std::wstring line;
    for (int i = from; i < argc; ++i)
        line += (line.empty() ? L"" : L" ") + quoted(argv[i]);
    return line;
}

int shortcut(wchar_t** argv, int argc)
{
    const std::wstring target = argv[3];
    const std::wstring folder = target.substr(0, target.find_last_of(L"\\/"));
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return 1;
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    bool saved = false;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link)))) {
        link->SetPath(target.c_str());
        link->SetArguments(rest(argv, 4, argc).c_str());
        link->SetWorkingDirectory(folder.c_str());
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            saved = SUCCEEDED(file->Save(argv[2], TRUE));
            file->Release();
        }
        link->Release();
    }
    CoUninitialize();
    return saved ? 0 : 1;
}

}  // namespace

int main()
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc < 3)
        return 2;
    const std::wstring mode = argv[1];
    if (mode == L"shortcut" && argc >= 4)
        return shortcut(argv, argc);
    if (mode == L"start-in" && argc >= 4)
        return start(rest(argv, 3, argc), argv[2]) ? 0 : 1;
    if (mode == L"leave-helper") {
        wchar_t own[MAX_PATH];
        GetModuleFileNameW(nullptr, own, MAX_PATH);
        if (!start(quoted(own) + L" sleep 90", nullptr))
            return 1;
        return start(rest(argv, 2, argc), nullptr) ? 0 : 1;
    }
    if (mode == L"hold" && argc >= 4) {
        HANDLE held = CreateFileW(argv[2], GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (held == INVALID_HANDLE_VALUE)
            return 3;
        std::wstring line = rest(argv, 3, argc);
        line.push_back(L'\0');
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                            &startup, &process))
            return 4;
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD status = 4;
        GetExitCodeProcess(process.hProcess, &status);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        CloseHandle(held);
        return static_cast<int>(status);
    }
    if (mode == L"sleep") {
        Sleep(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)) * 1000);
        return 0;
    }
    return 2;
}
