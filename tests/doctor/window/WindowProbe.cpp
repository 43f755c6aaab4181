// Drives kelvara-doctor's window from another process, as a player and a
// screen reader meet it: it starts the doctor as a drop on it does, finds
// its window, reads the summary and the findings through window messages
// (never pixels), presses buttons, reads the clipboard and takes a picture.
//
//   window-probe situation DOCTOR ARGS...
//       DOCTOR --window ARGS as a drop starts it: the window must say what
//       its report says (the report's text from Copy report, the console's
//       words): the verdict; each finding's words, evidence lines and next
//       step, in order; what was looked at and the technical detail. Prints
//       that report and answers the window's exit status; or, when the two
//       differ, says how on standard error and answers 90. One doctor per
//       situation: the caller checks the report and the status as it does
//       the console's. A program that is not kelvara-doctor.exe is run as
//       it is.
//   window-probe situation-and-console DOCTOR ARGS...
//       the same against DOCTOR ARGS run first as a script runs it (its
//       output into a file), whose output and exit status it answers; the
//       window must also end with that exit status.
//   window-probe drive [ACTION...] -- PROGRAM ARGS...
//       starts PROGRAM ARGS with a console of its own (as Explorer starts
//       a console program), then does each ACTION in order:
//         wait=done       until the window is up and its check is done
//                         (status text empty, tree filled)
//         wait=waiting    until the window waits in launch mode (Report
//                         now shown, the status text saying what for)
//         wait=working    until the window shows the check at work (the
//                         status text "Looking at files: N")
//         print           prints the title, summary, status, the buttons
//                         shown and the tree (flags in braces)
//         click=ID        presses the control ID
//         open=N          opens the evidence of the Nth finding, and selects it
//         again           presses Check again and waits until the check is
//                         done once more, having seen it start again
//         clipboard=FILE  writes the clipboard's text (UTF-8) into FILE
//         shown=TEXT      waits until a window of another program has TEXT in
//                         its title, then closes that window
//         save=FILE       presses Save report..., types FILE into the save
//                         dialog and saves; waits until FILE is there
//         picture=FILE    the window, drawn by PrintWindow, as a BMP
//         layout          prints the DPI; fails unless every control
//                         shown lies inside the client area
//         running=NAME    fails unless a process NAME (a file name) runs
//         close           presses Close; prints how long the end took
//         exit            waits for the end; prints the exit status
//         windowless      waits for the end; fails if a window of the
//                         program's appeared; prints its output and status
//       With --redirected before the actions, the program's standard
//       output and error go to a file (as a script's do); with
//       --by-explorer, the desktop's Explorer is its parent, as when a
//       player double-clicks it or drops files on it.
//
// Exit status: 0 done; 1 an action failed (why on standard error); 2 usage.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "Window.h"

namespace {

const wchar_t kClass[] = L"KelvaraDoctorWindow";
using namespace doctor;  // the window's control IDs
const DWORD kPatience = 300000;  // ms for a check (an emulated one is slow)

std::string utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                         0, nullptr, nullptr);
    std::string result(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &result[0], size, nullptr,
                        nullptr);
    return result;
}

std::wstring wide(const std::string& text)
{
    if (text.empty())
        return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &result[0], size);
    return result;
}

void say(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The program the probe drives, ended when the probe gives up on it.
HANDLE g_driven = nullptr;

[[noreturn]] void fail(const std::string& why)
{
    if (g_driven) {
        TerminateProcess(g_driven, 99);
        WaitForSingleObject(g_driven, 5000);
    }
    std::fprintf(stderr, "window-probe: %s\n", why.c_str());
    std::fflush(stdout);
    std::exit(1);
}

// A command line as the C run-time splits it again.
std::wstring quoted(const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos)
        return argument;
    std::wstring result = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        result.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        result += c;
    }
    result.append(backslashes * 2, L'\\');
    return result + L"\"";
}

std::wstring fileName(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

struct Child {
    HANDLE process = nullptr;
    DWORD id = 0;
    std::wstring output;  // the file its standard streams go to, if any
};

// The desktop's Explorer, which starts what a player double-clicks or
// drops: a process handle that may be a parent, or null.
HANDLE explorer()
{
    GetDesktopWindow();  // under Wine, starts the desktop's Explorer if need be
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    DWORD id = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && id == 0; more = Process32NextW(snapshot, &entry))
        id = _wcsicmp(entry.szExeFile, L"explorer.exe") == 0 ? entry.th32ProcessID : 0;
    CloseHandle(snapshot);
    return id ? OpenProcess(PROCESS_CREATE_PROCESS | PROCESS_DUP_HANDLE | PROCESS_QUERY_INFORMATION, FALSE, id)
              : nullptr;
}

// Starts `arguments` (program first). With `output` its standard streams
// go to that file; with `console` it gets a console of its own; with
// `parent` it is that process's child, as if that process had started it.
Child start(const std::vector<std::wstring>& arguments, const std::wstring& output, bool console,
            HANDLE parent = nullptr)
{
    std::wstring line;
    for (const std::wstring& argument : arguments)
        line += (line.empty() ? L"" : L" ") + quoted(argument);
    line.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    HANDLE file = INVALID_HANDLE_VALUE;
    if (!output.empty()) {
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        file = CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            fail("cannot write " + utf8(output));
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                        OPEN_EXISTING, 0, nullptr);
        startup.hStdOutput = file;
        startup.hStdError = file;
    }
    const HANDLE nul = startup.hStdInput;
    // A child of another parent inherits that parent's handles: the
    // streams are handed to it first, and taken back after the start.
    HANDLE handed[2] = {nullptr, nullptr};
    if (parent && file != INVALID_HANDLE_VALUE) {
        if (!DuplicateHandle(GetCurrentProcess(), file, parent, &handed[0], 0, TRUE, DUPLICATE_SAME_ACCESS) ||
            !DuplicateHandle(GetCurrentProcess(), startup.hStdInput, parent, &handed[1], 0, TRUE,
                             DUPLICATE_SAME_ACCESS))
            fail("cannot hand the streams to the parent");
        startup.hStdOutput = startup.hStdError = handed[0];
        startup.hStdInput = handed[1];
    }
    STARTUPINFOEXW extended{};
    extended.StartupInfo = startup;
    extended.StartupInfo.cb = sizeof extended;
    std::vector<char> attributes;
    if (parent) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        attributes.resize(size);
        extended.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
        if (!InitializeProcThreadAttributeList(extended.lpAttributeList, 1, 0, &size) ||
            !UpdateProcThreadAttribute(extended.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_PARENT_PROCESS, &parent,
                                       sizeof parent, nullptr, nullptr))
            fail("cannot give the program a parent");
    }
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(
        nullptr, &line[0], nullptr, nullptr, !output.empty(),
        (console ? CREATE_NEW_CONSOLE : 0) | (parent ? EXTENDED_STARTUPINFO_PRESENT : 0), nullptr, nullptr,
        parent ? &extended.StartupInfo : &startup, &process);
    if (parent)
        DeleteProcThreadAttributeList(extended.lpAttributeList);
    for (HANDLE& in : handed)
        if (in)
            DuplicateHandle(parent, in, nullptr, nullptr, 0, FALSE, DUPLICATE_CLOSE_SOURCE);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        CloseHandle(nul);
    }
    if (!started)
        fail("cannot start " + utf8(arguments[0]) + " (error " + std::to_string(GetLastError()) + ")");
    CloseHandle(process.hThread);
    g_driven = process.hProcess;
    return {process.hProcess, process.dwProcessId, output};
}

bool ended(const Child& child, DWORD ms = 0)
{
    return WaitForSingleObject(child.process, ms) == WAIT_OBJECT_0;
}

DWORD exitStatus(const Child& child)
{
    DWORD status = 0;
    GetExitCodeProcess(child.process, &status);
    return status;
}

std::string fileText(const std::wstring& path)
{
    std::string text;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return text;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    CloseHandle(file);
    return text;
}

void writeFile(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    DWORD written = 0;
    if (file == INVALID_HANDLE_VALUE || !WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                                                   nullptr) ||
        written != bytes.size())
        fail("cannot write " + utf8(path));
    CloseHandle(file);
}

// ---- the window, read through messages ----

struct Search {
    DWORD process;
    HWND found;
    const wchar_t* className = kClass;
};

BOOL CALLBACK oneWindow(HWND window, LPARAM parameter)
{
    Search& search = *reinterpret_cast<Search*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t name[64] = L"";
    if (owner == search.process && IsWindowVisible(window) && GetClassNameW(window, name, 64) > 0 &&
        std::wcscmp(name, search.className) == 0) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

HWND windowOf(const Child& child)
{
    Search search{child.id, nullptr};
    EnumWindows(oneWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

LRESULT ask(HWND window, UINT message, WPARAM w, LPARAM l)
{
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(window, message, w, l, SMTO_ABORTIFHUNG, 10000, &answer))
        return 0;
    return static_cast<LRESULT>(answer);
}

std::wstring textOf(HWND control)
{
    if (!control)
        return L"";
    const LRESULT length = ask(control, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT got = ask(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(static_cast<size_t>(got));
    return text;
}

// Memory in the doctor's process, for the tree's messages, which carry
// pointers the system does not carry across.
class Remote {
public:
    explicit Remote(HANDLE process) : process_(process)
    {
        base_ = static_cast<char*>(VirtualAllocEx(process, nullptr, kSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        if (!base_)
            fail("VirtualAllocEx failed (error " + std::to_string(GetLastError()) + ")");
    }
    ~Remote() { VirtualFreeEx(process_, base_, 0, MEM_RELEASE); }
    Remote(const Remote&) = delete;
    Remote& operator=(const Remote&) = delete;

    struct Item {
        std::wstring text;
        UINT state = 0;
        int image = 0;
    };

    Item item(HWND tree, HTREEITEM handle)
    {
        const size_t characters = (kSize - kTextAt) / sizeof(wchar_t);
        TVITEMW item{};
        item.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_STATE | TVIF_IMAGE;
        item.hItem = handle;
        item.stateMask = TVIS_BOLD | TVIS_EXPANDED;
        item.pszText = reinterpret_cast<wchar_t*>(base_ + kTextAt);
        item.cchTextMax = static_cast<int>(characters);
        const wchar_t none = L'\0';
        if (!WriteProcessMemory(process_, base_, &item, sizeof item, nullptr) ||
            !WriteProcessMemory(process_, base_ + kTextAt, &none, sizeof none, nullptr))
            fail("WriteProcessMemory failed");
        if (!ask(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(base_)))
            fail("TVM_GETITEMW failed");
        if (!ReadProcessMemory(process_, base_, &item, sizeof item, nullptr))
            fail("ReadProcessMemory failed");
        // The control may answer with its own copy of the text.
        std::wstring text(characters, L'\0');
        SIZE_T got = 0;
        ReadProcessMemory(process_, item.pszText, &text[0], characters * sizeof(wchar_t), &got);
        text.resize(got / sizeof(wchar_t));
        text.resize(std::wcslen(text.c_str()));
        return {text, item.state, item.iImage};
    }

private:
    static constexpr size_t kSize = 256 * 1024;
    static constexpr size_t kTextAt = 256;
    HANDLE process_;
    char* base_ = nullptr;
};

struct Node {
    std::wstring text;
    bool bold = false;
    bool expanded = false;
    std::vector<Node> children;
};

std::vector<Node> treeUnder(Remote& remote, HWND tree, HTREEITEM parent)
{
    std::vector<Node> nodes;
    HTREEITEM item = reinterpret_cast<HTREEITEM>(
        ask(tree, TVM_GETNEXTITEM, parent ? TVGN_CHILD : TVGN_ROOT, reinterpret_cast<LPARAM>(parent)));
    for (; item; item = reinterpret_cast<HTREEITEM>(
                     ask(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
        const Remote::Item read = remote.item(tree, item);
        Node node;
        node.text = read.text;
        node.bold = (read.state & TVIS_BOLD) != 0;
        node.expanded = (read.state & TVIS_EXPANDED) != 0;
        node.children = treeUnder(remote, tree, item);
        nodes.push_back(std::move(node));
    }
    return nodes;
}

struct Seen {
    std::wstring title, summary, status;
    std::vector<std::wstring> buttons;  // those shown
    std::vector<Node> tree;
};

Seen look(HWND window, HANDLE process)
{
    Seen seen;
    seen.title = textOf(window);
    seen.summary = textOf(GetDlgItem(window, kSummary));
    seen.status = textOf(GetDlgItem(window, kStatus));
    for (int id = kCopy; id <= kReportNow; ++id) {
        HWND button = GetDlgItem(window, id);
        if (button && IsWindowVisible(button))
            seen.buttons.push_back(textOf(button));
    }
    Remote remote(process);
    seen.tree = treeUnder(remote, GetDlgItem(window, kTree), nullptr);
    return seen;
}

void printNodes(const std::vector<Node>& nodes, const std::string& indent)
{
    for (const Node& node : nodes) {
        std::string flags;
        if (node.expanded)
            flags += "expanded";
        if (node.bold)
            flags += flags.empty() ? "bold" : ",bold";
        say(indent + (flags.empty() ? "" : "{" + flags + "} ") + utf8(node.text));
        printNodes(node.children, indent + "  ");
    }
}

void print(const Seen& seen)
{
    say("title: " + utf8(seen.title));
    say("summary: " + utf8(seen.summary));
    say("status: " + utf8(seen.status));
    std::string buttons;
    for (const std::wstring& button : seen.buttons)
        buttons += (buttons.empty() ? "" : " | ") + utf8(button);
    say("buttons: " + buttons);
    say("tree:");
    printNodes(seen.tree, "  ");
}

size_t treeCount(HWND window)
{
    return static_cast<size_t>(ask(GetDlgItem(window, kTree), TVM_GETCOUNT, 0, 0));
}

bool done(HWND window)
{
    return textOf(GetDlgItem(window, kStatus)).empty() && treeCount(window) > 0;
}

bool waiting(HWND window)
{
    HWND reportNow = GetDlgItem(window, kReportNow);
    return reportNow && IsWindowVisible(reportNow) && !textOf(GetDlgItem(window, kStatus)).empty();
}

bool working(HWND window)
{
    return textOf(GetDlgItem(window, kStatus)).compare(0, 16, L"Looking at files") == 0;
}

// Opens the evidence fold of finding `n` (from 1) and selects it.
void openEvidence(HWND window, int n)
{
    HWND tree = GetDlgItem(window, kTree);
    auto next = [tree](UINT how, HTREEITEM from) {
        return reinterpret_cast<HTREEITEM>(ask(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(from)));
    };
    HTREEITEM finding = next(TVGN_ROOT, nullptr);
    for (int i = 1; finding && i < n; ++i)
        finding = next(TVGN_NEXT, finding);
    HTREEITEM evidence = finding ? next(TVGN_NEXT, next(TVGN_CHILD, finding)) : nullptr;
    if (!evidence)
        fail("finding " + std::to_string(n) + " has no evidence to open");
    ask(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(evidence));
    ask(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(evidence));
    ask(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(finding));
}

// Waits for the window of `child` to be in the state `wanted`.
HWND await(const Child& child, bool (*wanted)(HWND), const char* what)
{
    const ULONGLONG until = GetTickCount64() + kPatience;
    while (GetTickCount64() < until) {
        HWND window = windowOf(child);
        if (window && wanted(window))
            return window;
        if (ended(child, 50)) {
            const std::string output = child.output.empty() ? "" : ":\n" + fileText(child.output);
            fail("the program ended (exit status " + std::to_string(exitStatus(child)) + ") before its window was " +
                 what + output);
        }
    }
    fail(std::string("no window ") + what + " within " + std::to_string(kPatience / 1000) + " s");
}

void press(HWND window, int id)
{
    HWND control = GetDlgItem(window, id);
    if (!control && id != IDCANCEL)
        fail("no control " + std::to_string(id));
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

// Save report..., and in the dialog that opens, `file` typed and saved.
void save(const Child& child, HWND window, const std::wstring& file)
{
    wchar_t full[MAX_PATH] = L"";
    GetFullPathNameW(file.c_str(), MAX_PATH, full, nullptr);
    DeleteFileW(full);
    press(window, kSave);
    Search search{child.id, nullptr, L"#32770"};
    const ULONGLONG until = GetTickCount64() + 20000;
    while (!search.found && GetTickCount64() < until) {
        Sleep(50);
        EnumWindows(oneWindow, reinterpret_cast<LPARAM>(&search));
    }
    if (!search.found)
        fail("Save report... opened no dialog within 20 s");
    // The file name's box: the combo box of an Explorer-style dialog, else
    // the edit box of an old one.
    HWND name = GetDlgItem(search.found, 0x47C);
    if (!name)
        name = GetDlgItem(search.found, 0x480);
    if (!name)
        fail("the save dialog has no box for the file's name");
    SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(full));
    PostMessageW(search.found, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(search.found, IDOK)));
    while (GetFileAttributesW(full) == INVALID_FILE_ATTRIBUTES || IsWindow(search.found)) {
        if (GetTickCount64() > until + 20000)
            fail("Save report... saved no " + utf8(full) + " within 20 s of Save");
        Sleep(50);
    }
    say("saved " + utf8(fileName(full)));
}

struct Titled {
    std::wstring text;
    DWORD besides;  // a process whose windows are not looked at
    HWND found;
    std::wstring seen;  // every title, for the failure's message
};

BOOL CALLBACK titled(HWND window, LPARAM parameter)
{
    Titled& search = *reinterpret_cast<Titled*>(parameter);
    wchar_t title[512] = L"";
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search.besides || !IsWindowVisible(window) || GetWindowTextW(window, title, 512) == 0)
        return TRUE;
    search.seen += std::wstring(L"\n  ") + title;
    if (std::wstring(title).find(search.text) == std::wstring::npos)
        return TRUE;
    search.found = window;
    return FALSE;
}

// A window of another program whose title holds `text`, within 30 s.
void shown(const Child& child, const std::wstring& text)
{
    Titled search{text, child.id, nullptr, L""};
    const ULONGLONG until = GetTickCount64() + 30000;
    while (GetTickCount64() < until) {
        search.seen.clear();
        EnumWindows(titled, reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            say("a window shows " + utf8(text));
            PostMessageW(search.found, WM_CLOSE, 0, 0);
            return;
        }
        Sleep(100);
    }
    fail("no window's title holds " + utf8(text) + "; the titles shown:" + utf8(search.seen));
}

// The clipboard's text, once it has changed since `before` (a sequence
// number of the clipboard's).
std::string clipboardText(DWORD before)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (GetClipboardSequenceNumber() != before && OpenClipboard(nullptr)) {
            std::string text;
            bool found = false;
            if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
                if (const wchar_t* characters = static_cast<const wchar_t*>(GlobalLock(data))) {
                    text = utf8(characters);
                    found = true;
                    GlobalUnlock(data);
                }
            }
            CloseClipboard();
            if (!found)
                fail("no text on the clipboard");
            return text;
        }
        Sleep(50);
    }
    fail("the clipboard did not change");
}

// The window as PrintWindow draws it, as a 24-bit bottom-up BMP.
void picture(HWND window, const std::wstring& path)
{
    RECT frame{};
    GetWindowRect(window, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    if (width <= 0 || height <= 0)
        fail("the window has no size");
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        fail("CreateDIBSection failed");
    HGDIOBJ before = SelectObject(memory, bitmap);
    const BOOL printed = PrintWindow(window, memory, 0);
    GdiFlush();
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    const size_t size = stride * static_cast<size_t>(height);
    // Under Wine, PrintWindow reaches another process's window only as a
    // WM_PRINT whose DC that process cannot draw on: the picture stays
    // blank. The window's pixels are then copied from the (virtual) screen,
    // the window brought to the top first.
    const unsigned char* pixels = static_cast<const unsigned char*>(bits);
    bool blank = true;
    for (size_t i = 3; i < size && blank; ++i)
        blank = pixels[i] == pixels[i % 3];
    const char* how = "PrintWindow";
    if (blank) {
        BitBlt(memory, 0, 0, width, height, screen, frame.left, frame.top, SRCCOPY);
        GdiFlush();
        how = "PrintWindow drew nothing; copied from the screen";
    }
    const BOOL drawn = printed || !blank;
    std::string bytes(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER), '\0');
    BITMAPFILEHEADER header{};
    header.bfType = 0x4D42;
    header.bfOffBits = static_cast<DWORD>(bytes.size());
    header.bfSize = static_cast<DWORD>(bytes.size() + size);
    std::memcpy(&bytes[0], &header, sizeof header);
    info.bmiHeader.biSizeImage = static_cast<DWORD>(size);
    std::memcpy(&bytes[sizeof header], &info.bmiHeader, sizeof info.bmiHeader);
    bytes.append(static_cast<const char*>(bits), size);
    SelectObject(memory, before);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (!drawn)
        fail("PrintWindow failed");
    writeFile(path, bytes);
    say("picture: " + std::to_string(width) + "x" + std::to_string(height) + " (" + how + ")");
}

// The DPI programs are drawn at (the probe is aware of it), and the one
// Wine answers for the window (from another process, Wine 8 answers 96).
UINT systemDpi()
{
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return static_cast<UINT>(dpi);
}

UINT windowDpi(HWND window)
{
    using ForWindow = UINT(WINAPI*)(HWND);
    if (auto forWindow = reinterpret_cast<ForWindow>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow"))))
        return forWindow(window);
    return 0;
}

struct Layout {
    HWND window;
    RECT client;
    std::string outside;
    int controls;
};

BOOL CALLBACK oneControl(HWND control, LPARAM parameter)
{
    Layout& layout = *reinterpret_cast<Layout*>(parameter);
    if (GetParent(control) != layout.window || !IsWindowVisible(control))
        return TRUE;
    ++layout.controls;
    RECT box{};
    GetWindowRect(control, &box);
    MapWindowPoints(nullptr, layout.window, reinterpret_cast<POINT*>(&box), 2);
    if (box.left < layout.client.left || box.top < layout.client.top || box.right > layout.client.right ||
        box.bottom > layout.client.bottom || box.right <= box.left || box.bottom <= box.top)
        layout.outside += " " + std::to_string(GetDlgCtrlID(control)) + " (" + std::to_string(box.left) + "," +
                          std::to_string(box.top) + ")-(" + std::to_string(box.right) + "," +
                          std::to_string(box.bottom) + ")";
    return TRUE;
}

void layout(HWND window)
{
    Layout found{window, {}, "", 0};
    GetClientRect(window, &found.client);
    EnumChildWindows(window, oneControl, reinterpret_cast<LPARAM>(&found));
    say("dpi: " + std::to_string(systemDpi()) + " (the window's: " + std::to_string(windowDpi(window)) + ")");
    say("client: " + std::to_string(found.client.right) + "x" + std::to_string(found.client.bottom) + ", " +
        std::to_string(found.controls) + " controls shown");
    if (!found.outside.empty())
        fail("controls outside the client area " + std::to_string(found.client.right) + "x" +
             std::to_string(found.client.bottom) + ":" + found.outside);
}

bool running(const std::wstring& name)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    bool found = false;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry))
        found = _wcsicmp(entry.szExeFile, name.c_str()) == 0;
    CloseHandle(snapshot);
    return found;
}

BOOL CALLBACK hideOther(HWND other, LPARAM parameter)
{
    if (other != reinterpret_cast<HWND>(parameter) && IsWindowVisible(other)) {
        // Below and out of the way: a console shows itself again.
        SetWindowPos(other, HWND_BOTTOM, 0, 1200, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
        ShowWindowAsync(other, SW_HIDE);
    }
    return TRUE;
}

// Ends a child the probe gave up on.
void endChild(Child& child)
{
    if (child.process && !ended(child)) {
        TerminateProcess(child.process, 99);
        WaitForSingleObject(child.process, 5000);
    }
}

std::wstring temporaryFile(const wchar_t* what)
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + L"window-probe-" + std::to_wstring(GetCurrentProcessId()) + L"-" + what + L".txt";
}

int drive(const std::vector<std::wstring>& actions, const std::vector<std::wstring>& program, bool redirected,
          bool byExplorer)
{
    const std::wstring output = redirected ? temporaryFile(L"output") : L"";
    HANDLE parent = byExplorer ? explorer() : nullptr;
    if (byExplorer && !parent)
        fail("no Explorer runs to start the program");
    Child child = start(program, output, true, parent);
    HWND window = nullptr;
    DWORD clipboard = GetClipboardSequenceNumber();
    for (const std::wstring& action : actions) {
        const size_t equals = action.find(L'=');
        const std::wstring verb = action.substr(0, equals);
        const std::wstring value = equals == std::wstring::npos ? L"" : action.substr(equals + 1);
        if (verb == L"wait" && value == L"done") {
            window = await(child, done, "done");
        } else if (verb == L"wait" && value == L"waiting") {
            window = await(child, waiting, "waiting");
        } else if (verb == L"wait" && value == L"working") {
            window = await(child, working, "at work");
        } else if (verb == L"open") {
            openEvidence(window, _wtoi(value.c_str()));
        } else if (verb == L"print") {
            if (!window)
                window = await(child, done, "done");
            print(look(window, child.process));
        } else if (verb == L"click") {
            clipboard = GetClipboardSequenceNumber();
            press(window, _wtoi(value.c_str()));
        } else if (verb == L"again") {
            // The check starts again: the tree empties or the status says so.
            press(window, kAgain);
            bool restarted = false;
            const ULONGLONG until = GetTickCount64() + 10000;
            while (!restarted && GetTickCount64() < until)
                restarted = !done(window);
            if (!restarted)
                fail("Check again: the check did not start again");
            window = await(child, done, "done again");
            say("checked again");
        } else if (verb == L"shown") {
            shown(child, value);
        } else if (verb == L"save") {
            save(child, window, value);
        } else if (verb == L"clipboard") {
            writeFile(value, clipboardText(clipboard));
        } else if (verb == L"picture") {
            // Alone on the screen and above it, for the copy from the screen:
            // other windows (the consoles of the doctor and of the
            // simulator it started) are hidden, and it moves away from the
            // corner where they were.
            EnumWindows(hideOther, reinterpret_cast<LPARAM>(window));
            Sleep(300);
            // Drawn again whole: what covered it may stay in its pixels.
            SetWindowPos(window, HWND_TOPMOST, 720, 480, 0, 0,
                         SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOCOPYBITS | SWP_FRAMECHANGED);
            SetForegroundWindow(window);
            InvalidateRect(window, nullptr, TRUE);
            RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
            Sleep(1000);
            EnumWindows(hideOther, reinterpret_cast<LPARAM>(window));
            Sleep(300);
            picture(window, value);
            SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        } else if (verb == L"layout") {
            layout(window);
        } else if (verb == L"running") {
            if (!running(value))
                fail(utf8(value) + " is not running");
            say(utf8(value) + " runs");
        } else if (verb == L"close") {
            const ULONGLONG pressed = GetTickCount64();
            press(window, kClose);
            if (!ended(child, 10000))
                fail("still running 10 s after Close");
            say("ended " + std::to_string(GetTickCount64() - pressed) + " ms after Close, exit status " +
                std::to_string(exitStatus(child)));
        } else if (verb == L"exit") {
            if (!ended(child, kPatience))
                fail("did not end");
            say("exit status " + std::to_string(exitStatus(child)));
        } else if (verb == L"windowless") {
            bool shown = false;
            const ULONGLONG until = GetTickCount64() + kPatience;
            while (!ended(child, 50)) {
                shown = shown || windowOf(child) != nullptr;
                if (GetTickCount64() > until)
                    fail("did not end");
            }
            if (shown)
                fail("a window appeared");
            say("no window; exit status " + std::to_string(exitStatus(child)));
            if (!output.empty()) {
                const std::string text = fileText(output);
                std::fwrite(text.data(), 1, text.size(), stdout);
            }
        } else {
            endChild(child);
            std::fprintf(stderr, "window-probe: unknown action '%s'\n", utf8(action).c_str());
            return 2;
        }
    }
    endChild(child);
    if (!output.empty())
        DeleteFileW(output.c_str());
    return 0;
}

// ---- the console's report, read as the window shows it ----

std::wstring withoutSpaces(const std::wstring& text)
{
    std::wstring result;
    for (const wchar_t c : text)
        if (!iswspace(c))
            result += c;
    return result;
}

struct Finding {
    std::wstring words, next;
    std::vector<std::wstring> evidence;
};

struct Report {
    std::wstring verdict;
    std::vector<Finding> findings;
    std::wstring lookedAt, technical;  // each section's lines, joined
};

std::vector<std::wstring> linesOf(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring line = text.substr(start, end - start);
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

size_t indentOf(const std::wstring& line)
{
    const size_t first = line.find_first_not_of(L' ');
    return first == std::wstring::npos ? line.size() : first;
}

std::wstring stripped(const std::wstring& line)
{
    return line.substr(indentOf(line));
}

bool startsWith(const std::wstring& text, const std::wstring& start)
{
    return text.compare(0, start.size(), start) == 0;
}

// The console report's parts. A finding is "  Severity: words" with its
// lines at four spaces, then its evidence ("    - line", continued at six),
// then "    Next step: ..." (continued at four).
Report parse(const std::wstring& output)
{
    Report report;
    enum class Part { Head, Findings, LookedAt, Technical, End } part = Part::Head;
    std::wstring* current = nullptr;
    bool wholeList = false;
    for (const std::wstring& line : linesOf(output)) {
        if (line == L"What was found, and what to do:") {
            part = Part::Findings;
            continue;
        }
        if (startsWith(line, L"Verdict: ")) {
            report.verdict = line.substr(9);
            part = Part::End;
            continue;
        }
        if (line == L"What was looked at:") {
            part = Part::LookedAt;
            continue;
        }
        if (line == L"Technical detail for the add-on's author:") {
            part = Part::Technical;
            continue;
        }
        if (line.empty()) {
            if (part == Part::Findings)
                current = nullptr;
            else if (part == Part::LookedAt || part == Part::Technical)
                part = Part::End;
            continue;
        }
        const size_t indent = indentOf(line);
        if (part == Part::Findings) {
            if (indent == 2) {
                report.findings.push_back({});
                current = &report.findings.back().words;
                *current = stripped(line);
            } else if (report.findings.empty()) {
                continue;
            } else if (indent == 4 && startsWith(stripped(line), L"Next step:")) {
                current = &report.findings.back().next;
                *current = stripped(line);
            } else if (indent == 4 && startsWith(stripped(line), L"- ") && report.findings.back().next.empty()) {
                report.findings.back().evidence.push_back(stripped(line));
                current = &report.findings.back().evidence.back();
            } else if (current) {
                *current += L" " + stripped(line);
            }
        } else if (part == Part::LookedAt) {
            report.lookedAt += L" " + stripped(line);
        } else if (part == Part::Technical) {
            // A whole list (the report file's alone) is not the window's.
            if (indent == 2)
                wholeList = startsWith(stripped(line), L"all of \"");
            if (!wholeList)
                report.technical += L" " + stripped(line);
        }
    }
    return report;
}

std::wstring joined(const std::vector<Node>& nodes)
{
    std::wstring text;
    for (const Node& node : nodes)
        text += L" " + node.text + joined(node.children);
    return text;
}

// What the window shows that the console does not say alike; empty when
// the two agree. Texts are compared without their white space: the console
// breaks lines where the window does not.
std::string differences(const Report& report, const Seen& seen)
{
    std::string found;
    auto differ = [&found](const std::string& what, const std::wstring& console, const std::wstring& window) {
        if (withoutSpaces(console) != withoutSpaces(window))
            found += what + ":\n  console: " + utf8(console) + "\n  window:  " + utf8(window) + "\n";
    };
    std::wstring verdict = report.verdict;
    if (!verdict.empty())
        verdict[0] = towupper(verdict[0]);
    if (seen.summary != verdict)
        found += "summary:\n  console: " + utf8(verdict) + "\n  window:  " + utf8(seen.summary) + "\n";
    const size_t findings = report.findings.size();
    if (seen.tree.size() < findings) {
        found += "the window shows " + std::to_string(seen.tree.size()) + " items, the console " +
                 std::to_string(findings) + " findings\n";
        return found;
    }
    for (size_t i = 0; i < findings; ++i) {
        const Finding& finding = report.findings[i];
        const Node& node = seen.tree[i];
        const std::string which = "finding " + std::to_string(i + 1);
        differ(which + ", its words", finding.words, node.text);
        if (!node.expanded)
            found += which + " is not expanded\n";
        if (node.children.empty()) {
            found += which + " has no next step\n";
            continue;
        }
        differ(which + ", its next step", finding.next, node.children[0].text);
        if (!node.children[0].bold)
            found += which + ": its next step is not bold\n";
        const size_t lines = finding.evidence.size();
        const size_t expectedChildren = lines > 0 ? 2 : 1;
        if (node.children.size() != expectedChildren) {
            found += which + " has " + std::to_string(node.children.size()) + " items under it, not " +
                     std::to_string(expectedChildren) + "\n";
            continue;
        }
        if (lines == 0)
            continue;
        const Node& evidence = node.children[1];
        if (evidence.text != L"Evidence (" + std::to_wstring(lines) + L")" || evidence.expanded)
            found += which + ": its evidence item reads '" + utf8(evidence.text) + "'" +
                     (evidence.expanded ? " (expanded)" : "") + ", not a folded 'Evidence (" +
                     std::to_string(lines) + ")'\n";
        for (size_t line = 0; line < lines && line < evidence.children.size(); ++line) {
            // The console's "- " marks a line; the window's item is the line.
            std::wstring console = finding.evidence[line].substr(2);
            std::wstring window = evidence.children[line].text;
            if (startsWith(window, L"- "))
                window = window.substr(2);
            differ(which + ", evidence line " + std::to_string(line + 1), console, window);
        }
        if (evidence.children.size() != lines)
            found += which + ": " + std::to_string(evidence.children.size()) + " evidence lines, not " +
                     std::to_string(lines) + "\n";
    }
    // Then the two folds, each its lines.
    const wchar_t* folds[2] = {L"What was looked at", L"Technical detail for the add-on's author"};
    const std::wstring* texts[2] = {&report.lookedAt, &report.technical};
    size_t next = findings;
    for (int fold = 0; fold < 2; ++fold) {
        if (texts[fold]->empty())
            continue;
        if (next >= seen.tree.size() || seen.tree[next].text != folds[fold]) {
            found += "no item '" + utf8(folds[fold]) + "' after the findings\n";
            continue;
        }
        if (seen.tree[next].expanded)
            found += "'" + utf8(folds[fold]) + "' is not folded\n";
        differ(utf8(folds[fold]), *texts[fold], joined(seen.tree[next].children));
        ++next;
    }
    if (next != seen.tree.size())
        found += "the window shows " + std::to_string(seen.tree.size() - next) + " items more than the console\n";
    return found;
}

// The window alone, as a drop starts it: its tree against its own Copy
// report (the report file's text, which is the console's). Prints that
// text and answers the window's exit status, or 90.
int windowAlone(const std::vector<std::wstring>& program)
{
    std::vector<std::wstring> dropped = program;
    dropped.insert(dropped.begin() + 1, L"--window");
    Child child = start(dropped, L"", true);
    const HWND window = await(child, done, "done");
    const Seen seen = look(window, child.process);
    std::string text;
    if (seen.summary != L"Nothing could be checked.") {
        const DWORD before = GetClipboardSequenceNumber();
        press(window, kCopy);
        text = clipboardText(before);
    } else {
        for (const Node& node : seen.tree)
            std::fprintf(stderr, "%s\n", utf8(node.text).c_str());
    }
    press(window, kClose);
    if (!ended(child, 10000))
        fail("the window did not end within 10 s of Close");
    const int status = static_cast<int>(exitStatus(child));
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    if (text.empty())
        return status;
    const std::string found = differences(parse(wide(text)), seen);
    if (found.empty())
        return status;
    std::fprintf(stderr, "window-probe: the window's tree and its report differ:\n%s", found.c_str());
    std::fflush(stderr);
    return 90;
}

int situation(const std::vector<std::wstring>& program, bool alsoConsole)
{
    if (_wcsicmp(fileName(program[0]).c_str(), L"kelvara-doctor.exe") != 0) {
        // Another program of the row: run as it is, with the probe's streams.
        std::wstring line;
        for (const std::wstring& argument : program)
            line += (line.empty() ? L"" : L" ") + quoted(argument);
        line.push_back(L'\0');
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
            fail("cannot start " + utf8(program[0]));
        CloseHandle(process.hThread);
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD status = 0;
        GetExitCodeProcess(process.hProcess, &status);
        return static_cast<int>(status);
    }
    if (!alsoConsole)
        return windowAlone(program);
    // The console first, as a script runs it.
    const std::wstring output = temporaryFile(L"console");
    Child console = start(program, output, false);
    WaitForSingleObject(console.process, INFINITE);
    const DWORD consoleStatus = exitStatus(console);
    CloseHandle(console.process);
    const std::string bytes = fileText(output);
    DeleteFileW(output.c_str());
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
    const Report report = parse(wide(bytes));
    if (report.verdict.empty())
        return static_cast<int>(consoleStatus);  // no report: nothing for the window to show
    // Then the window, as a drop starts it.
    std::vector<std::wstring> dropped = program;
    dropped.insert(dropped.begin() + 1, L"--window");
    Child child = start(dropped, L"", true);
    const HWND window = await(child, done, "done");
    const Seen seen = look(window, child.process);
    press(window, kClose);
    const bool closed = ended(child, 10000);
    std::string found = differences(report, seen);
    if (!closed)
        found += "the window did not end within 10 s of Close\n";
    else if (exitStatus(child) != consoleStatus)
        found += "the window ended with exit status " + std::to_string(exitStatus(child)) + ", the console with " +
                 std::to_string(consoleStatus) + "\n";
    endChild(child);
    if (found.empty())
        return static_cast<int>(consoleStatus);
    std::fprintf(stderr, "window-probe: the window and the console differ:\n%s", found.c_str());
    std::fflush(stdout);
    std::fflush(stderr);
    return 90;
}

// The program's own path in Windows' form, for CreateProcess.
std::wstring programPath(std::wstring path)
{
    if (!path.empty() && path[0] == L'/')
        path = L"Z:" + path;
    for (wchar_t& c : path)
        if (c == L'/')
            c = L'\\';
    return path;
}

int usage()
{
    std::fprintf(stderr, "usage: window-probe situation DOCTOR ARGS...\n"
                         "       window-probe drive [--redirected] [--by-explorer] [ACTION...] -- PROGRAM ARGS...\n");
    return 2;
}

}  // namespace

int main()
{
    // Aware of the DPI itself, so that the window's rectangles and DPI are
    // read as they are, not scaled back to 96.
    using Awareness = BOOL(WINAPI*)(HANDLE);
    if (auto aware = reinterpret_cast<Awareness>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext"))))
        aware(reinterpret_cast<HANDLE>(-4));  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
    else
        SetProcessDPIAware();
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> arguments(argv + 1, argv + count);
    LocalFree(argv);
    if (arguments.size() >= 2 && (arguments[0] == L"situation" || arguments[0] == L"situation-and-console")) {
        std::vector<std::wstring> program(arguments.begin() + 1, arguments.end());
        program[0] = programPath(program[0]);
        return situation(program, arguments[0] != L"situation");
    }
    if (arguments.size() >= 3 && arguments[0] == L"drive") {
        std::vector<std::wstring> actions;
        bool redirected = false;
        bool byExplorer = false;
        size_t at = 1;
        for (; at < arguments.size() && arguments[at] != L"--"; ++at) {
            if (arguments[at] == L"--redirected")
                redirected = true;
            else if (arguments[at] == L"--by-explorer")
                byExplorer = true;
            else
                actions.push_back(arguments[at]);
        }
        if (at + 1 >= arguments.size())
            return usage();
        std::vector<std::wstring> program(arguments.begin() + static_cast<long>(at) + 1, arguments.end());
        program[0] = programPath(program[0]);
        return drive(actions, program, redirected, byExplorer);
    }
    return usage();
}
