// Places.h: the VirtualStore rule as a table, a folder walk that meets a
// link back to where it started, a link whose target is gone, and (on
// Windows) a shortcut written through the shell and read back.

#include "Places.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using doctor::LinkNotFollowed;

TEST(Places, VirtualStoreTwinOfProtectedFoldersOnly)
{
    const std::vector<std::string> protectedFolders = {"C:\\Program Files (x86)",
                                                       "C:\\Program Files\\", "C:\\Windows"};
    const std::string store = "C:\\Users\\Ann\\AppData\\Local\\VirtualStore";
    struct Case {
        const char* path;
        const char* twin;
    };
    const Case cases[] = {
        {"C:\\Program Files (x86)\\Sim\\Kelvara_Log.txt",
         "C:\\Users\\Ann\\AppData\\Local\\VirtualStore\\Program Files (x86)\\Sim\\Kelvara_Log.txt"},
        {"c:/program files/Sim/DynamicKelvara_Trace.txt",
         "C:\\Users\\Ann\\AppData\\Local\\VirtualStore\\program files/Sim/DynamicKelvara_Trace.txt"},
        {"C:\\Program Files (x86)", ""},          // the folder itself is no file in it
        {"C:\\Program Files Games\\Sim\\x.txt", ""},  // a name that only starts alike
        {"D:\\Games\\Sim\\Kelvara_Log.txt", ""},
        {"Sim\\Kelvara_Log.txt", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(doctor::VirtualStorePath(c.path, store, protectedFolders), c.twin) << c.path;
}

#if !defined(_WIN32)
// A walk that enters a folder, its subfolder, and there a link back to the
// first: the link is named as a loop with its target; a dangling link as
// broken.
TEST(Places, LinksBackAndLinksToNothing)
{
    char pattern[] = "/tmp/doctor-places-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    ASSERT_EQ(mkdir((root + "/Modules").c_str(), 0700), 0);
    ASSERT_EQ(symlink(root.c_str(), (root + "/Modules/back").c_str()), 0);
    ASSERT_EQ(symlink((root + "/gone").c_str(), (root + "/Modules/dangling").c_str()), 0);
    doctor::FolderVisits visits;
    LinkNotFollowed why;
    EXPECT_TRUE(doctor::EnterFolder(root, false, visits, why));
    EXPECT_TRUE(doctor::EnterFolder(root + "/Modules", false, visits, why));
    EXPECT_FALSE(doctor::EnterFolder(root + "/Modules/back", true, visits, why));
    EXPECT_EQ(why.why, LinkNotFollowed::Why::Loop);
    EXPECT_EQ(why.target, root);
    EXPECT_FALSE(doctor::EnterFolder(root + "/Modules/dangling", true, visits, why));
    EXPECT_EQ(why.why, LinkNotFollowed::Why::Broken);
    EXPECT_EQ(why.target, root + "/gone");
    unlink((root + "/Modules/back").c_str());
    unlink((root + "/Modules/dangling").c_str());
    rmdir((root + "/Modules").c_str());
    rmdir(root.c_str());
}
#else
// A shortcut as Explorer writes one, with arguments and a start folder, read
// back; a file that is no shortcut is refused with a reason.
TEST(Places, ShortcutsAreReadThroughTheShell)
{
    wchar_t folder[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, folder), 0u);
    const std::wstring lnk = std::wstring(folder) + L"doctor-places-Sïm.lnk";
    const std::wstring target = std::wstring(folder) + L"Sïm\\sim.exe";
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_IShellLinkW, reinterpret_cast<void**>(&link))));
    link->SetPath(target.c_str());
    link->SetArguments(L"-window \"two words\"");
    link->SetWorkingDirectory(folder);
    ASSERT_TRUE(SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))));
    ASSERT_TRUE(SUCCEEDED(file->Save(lnk.c_str(), TRUE)));
    file->Release();
    link->Release();
    CoUninitialize();

    char utf8[MAX_PATH * 3];
    WideCharToMultiByte(CP_UTF8, 0, lnk.c_str(), -1, utf8, sizeof utf8, nullptr, nullptr);
    std::string gotTarget, arguments, startFolder, error;
    EXPECT_TRUE(doctor::ReadShortcut(utf8, gotTarget, arguments, startFolder, error)) << error;
    EXPECT_NE(gotTarget.find("S\xC3\xAFm\\sim.exe"), std::string::npos) << gotTarget;
    EXPECT_EQ(arguments, "-window \"two words\"");
    EXPECT_FALSE(startFolder.empty());
    DeleteFileW(lnk.c_str());

    const std::wstring text = std::wstring(folder) + L"doctor-places-not-a-link.lnk";
    HANDLE handle = CreateFileW(text.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(handle, "not a shortcut", 14, &written, nullptr);
    CloseHandle(handle);
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8, sizeof utf8, nullptr, nullptr);
    EXPECT_FALSE(doctor::ReadShortcut(utf8, gotTarget, arguments, startFolder, error));
    EXPECT_FALSE(error.empty());
    DeleteFileW(text.c_str());
}

// A folder entered twice (as a junction back to it would be) is a loop.
TEST(Places, AFolderIsEnteredOnce)
{
    wchar_t folder[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, folder), 0u);
    char utf8[MAX_PATH * 3];
    WideCharToMultiByte(CP_UTF8, 0, folder, -1, utf8, sizeof utf8, nullptr, nullptr);
    doctor::FolderVisits visits;
    LinkNotFollowed why;
    EXPECT_TRUE(doctor::EnterFolder(utf8, false, visits, why));
    EXPECT_FALSE(doctor::EnterFolder(std::string(utf8) + ".", true, visits, why));
    EXPECT_EQ(why.why, LinkNotFollowed::Why::Loop);
    EXPECT_FALSE(doctor::EnterFolder(std::string(utf8) + "no-such-folder", true, visits, why));
    EXPECT_EQ(why.why, LinkNotFollowed::Why::Broken);
}
#endif

}  // namespace
