// The doctor's window: a summary in large type with the system's icon, the
// findings as a tree (each with its next step in bold and its evidence
// folded), what was looked at and the technical detail folded last, and the
// buttons. Standard controls only, so that screen readers read every
// finding; the keyboard reaches everything. The check runs on a thread of
// its own, so the window answers while it works, and Close ends the doctor
// at once. It remembers nothing and writes nothing but the report.

#include "window/Window.h"

#include "Check.h"
#include "FileChecks.h"
#include "Launch.h"
#include "Progress.h"

#include <algorithm>
#include <iterator>

// The system's icons and cursors by their wide names.
#define UNICODE
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

namespace doctor {

namespace {

// What the worker thread posts: the waiting sentence (a std::string*) and
// the outcome (a doctor::Outcome*), each taken over by the window.
constexpr UINT kWaiting = WM_APP + 1;
constexpr UINT kDone = WM_APP + 2;
constexpr UINT_PTR kProgressTimer = 1;

constexpr wchar_t kClassName[] = L"KelvaraDoctorWindow";
constexpr wchar_t kTitle[] = L"Kelvara doctor";

// The buttons of the bottom row, right to left but for Report now (left).
struct Button {
    int id;
    const wchar_t* text;
};
// The order serves twice: layOut places the buttons from the right edge in this order, and create
// walks it backwards, so Tab goes from left to right. kReportNow has to stay last, because layOut
// puts it at the left margin and moves its running edge there.
constexpr Button kButtons[] = {{kClose, L"Close"},           {kAgain, L"Check &again"},
                               {kOpenFolder, L"&Open folder"}, {kSave, L"&Save report..."},
                               {kCopy, L"&Copy report"},       {kReportNow, L"&Report now"}};

// There is one instance, w, and it belongs to the window's thread. Of it, checkThread reads only
// hwnd; results come back as posted messages, which is why no field needs a lock.
struct Window {
    HWND hwnd = nullptr;
    UINT dpi = 96;
    HFONT font = nullptr;
    HFONT large = nullptr;
    HIMAGELIST images = nullptr;
    std::vector<std::string> arguments;
    // True from startCheck until finished. Meanwhile a second check or a drop is refused, the
    // report buttons are disabled and close answers 2.
    bool working = false;
    bool waiting = false;
    size_t severity = 2;  // the summary's icon: kIcons
    unsigned long countWhenWaiting = 0;  // once the count grows, the wait is over
    Outcome outcome;
};
Window w;

// These three stay null where the system lacks them, so each use tests for null and has a
// fallback. RunWindow fills them before it creates the window, since WM_CREATE already needs them.
UINT (WINAPI* getDpiForWindow)(HWND) = nullptr;
BOOL (WINAPI* systemParametersForDpi)(UINT, UINT, PVOID, UINT, UINT) = nullptr;
HRESULT (WINAPI* loadIconWithScaleDown)(HINSTANCE, PCWSTR, int, int, HICON*) = nullptr;

// A function of a system library that older Windows lacks.
template <typename Function>
void load(Function& function, const wchar_t* library, const char* name)
{
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(library), name)));
}

int scaled(int value)
{
    // Sizes in the code are meant for 96 DPI. At 144 DPI, 16 becomes 24; MulDiv rounds to the
    // nearest, so 11 at 120 DPI (13.75) becomes 14.
    return MulDiv(value, static_cast<int>(w.dpi), 96);
}

HWND item(int id)
{
    return GetDlgItem(w.hwnd, id);
}

void setText(int id, const std::string& text)
{
    SetWindowTextW(item(id), Wide(text).c_str());
}

// The system's message font at the window's DPI, and a larger one for the
// summary.
void makeFonts()
{
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    // The newer call answers for the window's DPI directly. The older one answers for the system's
    // DPI, so the height is converted: -12 at a system DPI of 96 becomes -18 for a window at 144.
    if (systemParametersForDpi != nullptr) {
        systemParametersForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, w.dpi);
    } else {
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
        const HDC screen = GetDC(nullptr);
        const int systemDpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(w.dpi), systemDpi);
    }
    // Both fonts are made together, so one test covers the two. They are null only on the first
    // call, from create.
    if (w.font != nullptr) {
        DeleteObject(w.font);
        DeleteObject(w.large);
    }
    w.font = CreateFontIndirectW(&metrics.lfMessageFont);
    metrics.lfMessageFont.lfHeight = metrics.lfMessageFont.lfHeight * 3 / 2;
    w.large = CreateFontIndirectW(&metrics.lfMessageFont);
    // Only controls that exist already get their font here, so create has to make them all before
    // it calls makeFonts.
    for (HWND child = GetWindow(w.hwnd, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(GetDlgCtrlID(child) == kSummary ? w.large : w.font),
                     TRUE);
}

// The severities' icons, at the window's DPI: problem, warning, note.
const wchar_t* const kIcons[] = {IDI_ERROR, IDI_WARNING, IDI_INFORMATION};

HICON systemIcon(const wchar_t* which, int size)
{
    HICON icon = nullptr;
    // Either way the caller gets an icon of its own. LoadIconW hands out a shared icon that must
    // not be destroyed, hence the copy, which setSummaryIcon can later pass to DestroyIcon.
    if (loadIconWithScaleDown == nullptr || FAILED(loadIconWithScaleDown(nullptr, which, size, size, &icon)))
        icon = CopyIcon(LoadIconW(nullptr, which));
    return icon;
}

void makeImages()
{
    const int size = scaled(16);
    HIMAGELIST images = ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, 3, 0);
    // Adding in the order of kIcons makes the image index equal the severity: 0 problem, 1
    // warning, 2 note. fillTree relies on that.
    for (const wchar_t* which : kIcons)
        ImageList_AddIcon(images, systemIcon(which, size));
    // The tree gets the new list before the old one is destroyed, so it never refers to a list
    // that is gone. A tree view does not free its image list itself.
    TreeView_SetImageList(item(kTree), images, TVSIL_NORMAL);
    if (w.images != nullptr)
        ImageList_Destroy(w.images);
    w.images = images;
}

void setSummaryIcon()
{
    const int size = scaled(32);
    // STM_SETICON returns the icon shown before, which is then ours to destroy; the first time
    // there is none.
    const HICON old = reinterpret_cast<HICON>(
        SendMessageW(item(kIcon), STM_SETICON, reinterpret_cast<WPARAM>(systemIcon(kIcons[w.severity], size)), 0));
    if (old != nullptr)
        DestroyIcon(old);
}

int textWidth(const wchar_t* text)
{
    const HDC dc = GetDC(w.hwnd);
    // The text is measured in the font the buttons use, and the DC gets its former font back
    // before release. The & that marks an access key is measured too, so the result errs on the
    // wide side.
    const HGDIOBJ was = SelectObject(dc, w.font);
    SIZE size = {};
    GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
    SelectObject(dc, was);
    ReleaseDC(w.hwnd, dc);
    return size.cx;
}

int buttonWidth(const wchar_t* text)
{
    return std::max(scaled(75), textWidth(text) + scaled(20));
}

// The smallest size that shows every control whole.
SIZE smallest()
{
    int width = scaled(11) * 2;
    // Report now counts even while it is hidden, so that it can appear without covering its
    // neighbours.
    for (const Button& button : kButtons)
        width += buttonWidth(button.text) + scaled(7);
    // At 96 DPI the rows above the tree take 89 of these 260 and the button row with its gap and
    // margin 41, which leaves 130 for the tree. AdjustWindowRectEx then adds the frame, because
    // the minimum track size is that of the whole window.
    RECT frame = {0, 0, width, scaled(260)};
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

// Places everything anew from the client size, the DPI and the current font, and keeps no
// positions between calls. The tree takes whatever height the fixed rows leave.
void layOut()
{
    RECT client;
    GetClientRect(w.hwnd, &client);
    const int margin = scaled(11), gap = scaled(7), icon = scaled(32), line = scaled(23);
    const int width = client.right - margin * 2;
    MoveWindow(item(kIcon), margin, margin, icon, icon, TRUE);
    MoveWindow(item(kSummary), margin * 2 + icon, margin, width - margin - icon, icon, TRUE);
    const int statusTop = margin + icon + gap;
    MoveWindow(item(kStatus), margin, statusTop, width, scaled(16) * 2, TRUE);
    const int buttonsTop = client.bottom - margin - line;
    const int treeTop = statusTop + scaled(16) * 2 + gap;
    // A very low or minimized window would give a negative height, hence the floor of 0.
    MoveWindow(item(kTree), margin, treeTop, width, std::max(0, buttonsTop - gap - treeTop), TRUE);
    // The right edge of the next button. In a client area 600 wide at 96 DPI it starts at 589; a
    // Close button 75 wide goes to 514, and the next one ends at 507.
    int right = client.right - margin;
    for (const Button& button : kButtons) {
        const int wide = buttonWidth(button.text);
        const int left = button.id == kReportNow ? margin : right - wide;
        MoveWindow(item(button.id), left, buttonsTop, wide, line, TRUE);
        right = left - gap;
    }
}

HTREEITEM addItem(HTREEITEM parent, const std::string& text, int image, bool bold = false)
{
    std::wstring wide = Wide(text);
    TVINSERTSTRUCTW insert = {};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE;
    insert.item.pszText = &wide[0];
    // The image is given for every item, since index 0, the default, would show the problem icon.
    // The selected image is the same, so that selecting an item does not change its icon.
    insert.item.iImage = insert.item.iSelectedImage = image;
    insert.item.state = insert.item.stateMask = bold ? TVIS_BOLD : 0;
    return TreeView_InsertItem(item(kTree), &insert);
}

// Items without a severity have no image: an index past the list's.
constexpr int kNoImage = 3;

void addSection(const char* title, const std::vector<std::string>& blocks)
{
    if (blocks.empty())
        return;
    const HTREEITEM section = addItem(TVI_ROOT, title, kNoImage);
    for (const std::string& block : blocks)
        addItem(section, Unwrapped(block), kNoImage);
}

void fillTree(const Outcome& outcome)
{
    const HWND tree = item(kTree);
    TreeView_DeleteAllItems(tree);
    const Report& report = outcome.report;
    // Only the error's first line fits a tree item; without a line break, find gives npos and
    // substr takes the whole text. Copy report still gives the error in full.
    if (!outcome.error.empty())
        addItem(TVI_ROOT, outcome.error.substr(0, outcome.error.find('\n')), 0);
    for (const Report::Finding& finding : report.findings) {
        // Severity's values serve as image indexes here, so they have to keep the order of kIcons.
        const int image = static_cast<int>(finding.severity);
        const HTREEITEM top = addItem(TVI_ROOT, Unwrapped(finding.what), image);
        addItem(top, Unwrapped(finding.next), kNoImage, true);
        if (!finding.evidence.empty()) {
            const HTREEITEM evidence =
                addItem(top, "Evidence (" + std::to_string(finding.evidence.size()) + ")", kNoImage);
            for (const std::string& line : finding.evidence)
                addItem(evidence, Unwrapped(line), kNoImage);
        }
        // Expanded only now, because an item without children cannot be expanded. The evidence
        // item below it stays folded.
        TreeView_Expand(tree, top, TVE_EXPAND);
    }
    addSection("What was looked at", report.lookedAt);
    std::vector<std::string> technical;
    for (const Report::Technical& block : report.technical) {
        if (!block.wholeOnly)
            technical.push_back(block.text);
    }
    addSection("Technical detail for the add-on's author", technical);
    // Gives the keyboard a starting point at the first finding or error, and brings the top of the
    // tree into view.
    TreeView_SelectItem(tree, TreeView_GetRoot(tree));
}

void showWaiting(bool waiting)
{
    w.waiting = waiting;
    ShowWindow(item(kReportNow), waiting ? SW_SHOW : SW_HIDE);
    SetWindowTextW(w.hwnd, waiting ? L"Kelvara doctor - waiting" : kTitle);
}

void enableButtons()
{
    // Close is left out, so it works during a check, and Report now is governed by showWaiting.
    // The folder button also needs a folder to open.
    for (const int id : {kCopy, kSave, kAgain})
        EnableWindow(item(id), !w.working);
    EnableWindow(item(kOpenFolder), !w.working && !w.outcome.folder.empty());
}

// Runs on the worker thread and owns the arguments it is given. It posts rather than sends, so it
// does not wait for the window to handle a message; each pointer posted is deleted by the window's
// side.
DWORD WINAPI checkThread(void* given)
{
    auto* arguments = static_cast<std::vector<std::string>*>(given);
    auto* outcome = new Outcome(Check(*arguments, [](const std::string& program) {
        PostMessageW(w.hwnd, kWaiting, 0, reinterpret_cast<LPARAM>(new std::string(WaitingText(program, true))));
    }));
    delete arguments;
    PostMessageW(w.hwnd, kDone, 0, reinterpret_cast<LPARAM>(outcome));
    return 0;
}

void startCheck()
{
    if (w.working)
        return;
    w.working = true;
    // Reset before the thread starts, so that the new check's count begins at 0.
    filesLookedAt = 0;
    TreeView_DeleteAllItems(item(kTree));
    setText(kSummary, "Checking...");
    setText(kStatus, "Looking at files: 0");
    enableButtons();
    // The worker does not post its progress; the window reads the count five times a second
    // instead.
    SetTimer(w.hwnd, kProgressTimer, 200, nullptr);
    // The thread gets a copy of the arguments, which checkThread deletes. Closing the handle below
    // does not stop the thread.
    const HANDLE thread = CreateThread(nullptr, 0, checkThread, new std::vector<std::string>(w.arguments), 0, nullptr);
    if (thread != nullptr)
        CloseHandle(thread);
}

void finished(Outcome* outcome)
{
    w.outcome = std::move(*outcome);
    delete outcome;
    // Has to come before enableButtons, which reads it, as it does the outcome's folder.
    w.working = false;
    KillTimer(w.hwnd, kProgressTimer);
    // Needed for a check that ends while still waiting: otherwise the title and Report now would
    // stay as they were.
    showWaiting(false);
    std::string summary = w.outcome.error.empty() ? w.outcome.report.verdict : "Nothing could be checked.";
    // Only an ASCII small letter is raised, such as n to N; a digit or the first byte of a longer
    // UTF-8 character is left alone.
    if (!summary.empty() && summary[0] >= 'a' && summary[0] <= 'z')
        summary[0] = static_cast<char>(summary[0] - 'a' + 'A');
    setText(kSummary, summary);
    w.severity = 2;
    // An error or a problem gives the problem icon. Otherwise the first finding alone decides
    // between warning and note, which counts on the report listing warnings ahead of notes.
    if (!w.outcome.error.empty() || w.outcome.report.problems > 0)
        w.severity = 0;
    else if (!w.outcome.report.findings.empty() && w.outcome.report.findings[0].severity == Severity::Warning)
        w.severity = 1;
    setSummaryIcon();
    fillTree(w.outcome);
    setText(kStatus, "");
    enableButtons();
    SetFocus(item(kTree));
}

// The whole report, as its file has it, with Windows line ends.
std::wstring reportForWindows()
{
    std::string text;
    // Without a report, the error text is used instead. Each line feed gains a carriage return, so
    // a, line feed, b grows from 3 to 4 characters.
    for (const char c : w.outcome.whole.empty() ? w.outcome.error : w.outcome.whole) {
        if (c == '\n')
            text += '\r';
        text += c;
    }
    return Wide(text);
}

void copyReport()
{
    const std::wstring text = reportForWindows();
    // One more character for the terminating null that CF_UNICODETEXT requires.
    const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
    // The clipboard takes only movable memory, which is why it has to be locked for the copy.
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory == nullptr || !OpenClipboard(w.hwnd))
        return;
    CopyMemory(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    EmptyClipboard();
    // Once SetClipboardData succeeds the system owns the memory, and freeing it would damage the
    // clipboard; after a failure it is still ours.
    if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr)
        GlobalFree(memory);
    CloseClipboard();
}

void saveReport()
{
    // The buffer goes in with the suggested name and comes back with the chosen path, with room
    // for a long one.
    wchar_t file[32768] = L"kelvara-doctor-report.txt";
    const std::wstring folder = Wide(w.outcome.saveIn.empty() ? w.outcome.folder : w.outcome.saveIn);
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = w.hwnd;
    // Pairs of label and pattern, each ended by a null. The list needs two nulls at its end: the
    // one written and the literal's own.
    dialog.lpstrFilter = L"Text files (*.txt)\0*.txt\0All files\0*.*\0";
    dialog.lpstrFile = file;
    dialog.nMaxFile = sizeof file / sizeof file[0];
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.lpstrDefExt = L"txt";
    // OFN_NOCHANGEDIR keeps the current folder, so a relative path among the arguments means the
    // same when the check is run again.
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    if (!GetSaveFileNameW(&dialog))
        return;
    std::string error;
    if (!WriteReport(Utf8(file, lstrlenW(file)), w.outcome.whole, error))
        MessageBoxW(w.hwnd, Wide("The report could not be saved: " + error + ".").c_str(), kTitle,
                    MB_OK | MB_ICONERROR);
}

void dropped(HDROP drop)
{
    std::vector<std::string> paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // The length reported leaves out the terminating null, so one is added for the call and
        // resize cuts it off again: a path of 10 characters gets a buffer of 11 and ends at 10.
        std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        path.resize(DragQueryFileW(drop, i, &path[0], static_cast<UINT>(path.size())));
        paths.push_back(Utf8(path));
    }
    // Comes before the early return, so the drop's memory is released even when the drop is
    // ignored.
    DragFinish(drop);
    if (w.working || paths.empty())
        return;
    // Replaces the arguments for good: Check again then repeats the check of the dropped paths.
    w.arguments = paths;
    startCheck();
}

// ExitProcess ends the worker wherever it is, without waiting for it. During a check the status is
// 2, even if an earlier check had finished. As this never returns, the cases that call it need no
// break or return.
[[noreturn]] void close()
{
    ExitProcess(w.working ? 2 : static_cast<UINT>(w.outcome.status));
}

void command(int id)
{
    switch (id) {
    case kCopy:
        return copyReport();
    case kSave:
        return saveReport();
    case kOpenFolder:
        ShellExecuteW(w.hwnd, L"open", Wide(w.outcome.folder).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        return;
    case kAgain:
        return startCheck();
    case kReportNow:
        return StopWaiting();
    case kClose:
    // IsDialogMessageW turns Esc into this ID.
    case IDCANCEL:
        close();
    }
}

void create(HWND hwnd)
{
    // Set first, because everything below finds the controls through w.hwnd, and CreateWindowExW
    // has not yet returned the handle to RunWindow.
    w.hwnd = hwnd;
    if (getDpiForWindow != nullptr)
        w.dpi = getDpiForWindow(hwnd);
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const auto child = [&](const wchar_t* kind, const wchar_t* text, DWORD style, int id) {
        // Made without a size; layOut gives each its place on WM_SIZE.
        CreateWindowExW(0, kind, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, hwnd,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    };
    child(L"STATIC", L"", SS_ICON | SS_CENTERIMAGE | SS_REALSIZECONTROL, kIcon);
    // SS_NOPREFIX shows an & in the text as it is, instead of underlining the next letter.
    child(L"STATIC", L"", SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX, kSummary);
    child(L"STATIC", L"", SS_LEFT | SS_NOPREFIX, kStatus);
    child(WC_TREEVIEWW, L"",
          WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, kTree);
    for (size_t i = std::size(kButtons); i-- > 0;)
        child(L"BUTTON", kButtons[i].text, WS_TABSTOP | (kButtons[i].id == kClose ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
              kButtons[i].id);
    ShowWindow(item(kReportNow), SW_HIDE);
    makeFonts();
    makeImages();
    DragAcceptFiles(hwnd, TRUE);
}

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        create(hwnd);
        return 0;
    case WM_SIZE:
        layOut();
        return 0;
    case WM_GETMINMAXINFO: {
        // This message first arrives before WM_CREATE, when there is neither a window nor a font
        // to measure the buttons with.
        if (w.hwnd != nullptr) {
            const SIZE least = smallest();
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {least.cx, least.cy};
        }
        return 0;
    }
    case WM_DPICHANGED: {
        // The DPI comes first, then the fonts, then the move: the resize runs layOut, which
        // measures the buttons with the new font.
        w.dpi = HIWORD(wParam);
        makeFonts();
        makeImages();
        // During a check the icon is left alone, as finished sets it at the DPI of that moment.
        if (!w.working)
            setSummaryIcon();
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_COMMAND:
        command(LOWORD(wParam));
        return 0;
    case DM_GETDEFID:
        // IsDialogMessageW asks for this when Enter is pressed away from a button, such as in the
        // tree; the answer makes Enter press Close.
        return MAKELRESULT(kClose, DC_HASDEFID);
    case WM_TIMER:
        // The wait ends at the first tick that finds a higher count, say 121 after 120, and the
        // same tick shows the count again. Until then the waiting sentence stays.
        if (w.waiting && filesLookedAt > w.countWhenWaiting)
            showWaiting(false);
        if (!w.waiting)
            setText(kStatus, "Looking at files: " + std::to_string(filesLookedAt.load()));
        return 0;
    case kWaiting: {
        const std::string* sentence = reinterpret_cast<std::string*>(lParam);
        showWaiting(true);
        w.countWhenWaiting = filesLookedAt;
        setText(kStatus, *sentence);
        delete sentence;
        return 0;
    }
    case kDone:
        finished(reinterpret_cast<Outcome*>(lParam));
        return 0;
    case WM_DROPFILES:
        dropped(reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_CLOSE:
        close();
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int RunWindow(const std::vector<std::string>& arguments)
{
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TREEVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    load(getDpiForWindow, L"user32.dll", "GetDpiForWindow");
    load(systemParametersForDpi, L"user32.dll", "SystemParametersInfoForDpi");
    load(loadIconWithScaleDown, L"comctl32.dll", "LoadIconWithScaleDown");
    w.arguments = arguments;
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClassName;
    windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    RegisterClassExW(&windowClass);
    const HWND hwnd = CreateWindowExW(WS_EX_CONTROLPARENT, kClassName, kTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                      CW_USEDEFAULT, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    // Returns before the console is let go, so the caller can still use it.
    if (hwnd == nullptr)
        return -1;
    // A console of the doctor's own (a double-click) goes away.
    DWORD processes[2];
    // A count of 1 means this process alone uses the console. Started from a command prompt, the
    // shell is attached as well, and the console stays.
    if (GetConsoleProcessList(processes, 2) == 1)
        FreeConsole();
    // 620 by 460 at 96 DPI, within the screen.
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // scaled is right only now: create has set w.dpi while CreateWindowExW ran, which is why the
    // window was made without a size. At 144 DPI, 620 by 460 becomes 930 by 690.
    const int width = std::min(scaled(620), static_cast<int>(work.right - work.left));
    const int height = std::min(scaled(460), static_cast<int>(work.bottom - work.top));
    SetWindowPos(hwnd, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, width, height, SWP_NOZORDER);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    startCheck();
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Handles Tab, the arrow keys, access keys, Enter and Esc; what it has handled must not be
        // dispatched again.
        if (!IsDialogMessageW(hwnd, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    // Close, Esc and the title bar end in ExitProcess, so the loop gets here only when GetMessageW
    // answers 0 for a quit message or -1 for a failure.
    return static_cast<int>(w.outcome.status);
}

}  // namespace doctor
