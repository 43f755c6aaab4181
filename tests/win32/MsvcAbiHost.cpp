// MsvcAbiHost - a host built the way most add-ons are: Microsoft's C++ ABI,
// 32-bit or 64-bit, no C run-time library. It loads the library and a
// stand-in engine, calls every slot through C++ virtual calls and checks what
// reached the engine and what came back; then, as a host built against an
// interface with a public destructor may, it deletes instances itself.
//
//   MsvcAbiHost PATH-TO-DynamicKelvara.dll PATH-TO-Kelvara.dll
//
// Exit code 0 when every check passed, 1 otherwise; each failed check is
// printed. Built with clang-cl for i686-pc-windows-msvc or
// x86_64-pc-windows-msvc and linked with lld-link against an import library
// of the few KERNEL32 functions below.

#include "DynamicKelvara_DLL.h"

#include "../../examples/standin-engine/StandInEngine.h"

// ---------------------------------------------------------------------------
// The operating system, declared by hand: no SDK, no C run-time library.

using UnsignedNumberForSize = __SIZE_TYPE__;

extern "C" {
__declspec(dllimport) void* __stdcall LoadLibraryA(const char* fileName);
__declspec(dllimport) void* __stdcall GetProcAddress(void* module, const char* name);
__declspec(dllimport) int __stdcall FreeLibrary(void* module);
__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* data, unsigned long size,
                                              unsigned long* written, void* overlapped);
__declspec(dllimport) char* __stdcall GetCommandLineA();
__declspec(dllimport) unsigned long __stdcall GetLastError();
__declspec(dllimport) UnsignedNumberForSize __stdcall VirtualQuery(const void* address, void* buffer,
                                                               UnsignedNumberForSize size);
__declspec(dllimport) __declspec(noreturn) void __stdcall ExitProcess(unsigned int exitCode);

// The compiler refers to this symbol whenever floating point is used; the C
// run-time library would define it.
int _fltused = 0;
}

// Numbers as wide as a pointer, so that stack addresses fit, and no wider:
// 32-bit code would need the C run-time library's helpers for 64-bit division.
using Number = __INTPTR_TYPE__;
using UnsignedNumber = __UINTPTR_TYPE__;
using StackPointer = UnsignedNumber;

// The stack pointer at this point of the calling function.
#if defined(_M_X64)
#define READ_STACK_POINTER(variable) __asm__ volatile("movq %%rsp, %0" : "=r"(variable))
#else
#define READ_STACK_POINTER(variable) __asm__ volatile("movl %%esp, %0" : "=r"(variable))
#endif

namespace {

// ---------------------------------------------------------------------------
// Output and checks.

void print(const char* text)
{
    unsigned long length = 0;
    while (text[length] != '\0')
        ++length;
    unsigned long written = 0;
    WriteFile(GetStdHandle(static_cast<unsigned long>(-11)), text, length, &written, nullptr);
}

void printNumber(Number value)
{
    char digits[24];
    int position = 23;
    digits[position] = '\0';
    const bool negative = value < 0;
    UnsignedNumber magnitude = negative ? UnsignedNumber{0} - static_cast<UnsignedNumber>(value)
                                        : static_cast<UnsignedNumber>(value);
    do {
        digits[--position] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative)
        digits[--position] = '-';
    print(digits + position);
}

int checks;
int failures;
const char* currentStep = "";

void check(bool passed, const char* what, Number actual = 0, Number expected = 0)
{
    ++checks;
    if (passed)
        return;
    ++failures;
    print("FAIL ");
    print(currentStep);
    print(": ");
    print(what);
    print(" (got ");
    printNumber(actual);
    print(", expected ");
    printNumber(expected);
    print(")\r\n");
}

bool sameText(const char* a, const char* b)
{
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// ---------------------------------------------------------------------------
// The command line, split the way the C run-time library would for plain
// and double-quoted arguments.

constexpr int kMaxArguments = 4;
constexpr int kArgumentBuffer = 2048;

int splitCommandLine(char* buffer, char* (&arguments)[kMaxArguments])
{
    const char* line = GetCommandLineA();
    int count = 0;
    int used = 0;
    while (*line != '\0') {
        while (*line == ' ' || *line == '\t')
            ++line;
        if (*line == '\0')
            break;
        char* argument = buffer + used;
        bool quoted = false;
        while (*line != '\0' && (quoted || (*line != ' ' && *line != '\t'))) {
            if (*line == '"')
                quoted = !quoted;
            else if (used < kArgumentBuffer - 1)
                buffer[used++] = *line;
            ++line;
        }
        if (used < kArgumentBuffer)
            buffer[used++] = '\0';
        if (count < kMaxArguments)
            arguments[count++] = argument;
    }
    return count;
}

// ---------------------------------------------------------------------------
// The slot order add-ons were compiled against, written out here on its own.
// The library builds its table from DynamicKelvara_DLL.h; a host built
// against an older copy of that header calls by these positions. If the
// header's order ever changes, the calls through this table reach the wrong
// operation and the checks below fail.

class ContractSlots {
public:
    virtual int ConnectToKelvaraDLL(void* vesselHandle) = 0;                              // 0
    virtual int SetMyDefaultWaveDirectory(const char* directory) = 0;                     // 1
    virtual float GetKelvaraVersion() = 0;                                                // 2
    virtual int IsKelvara3d() = 0;                                                        // 3
    virtual int LoadVesselWave3d(int, int, const char*, int, int) = 0;                    // 4
    virtual int LoadVesselWave3dEx(int, int, const char*, int, int, int) = 0;             // 5
    virtual int Set3dWaveParameters(int, int, int, int, int, int, int) = 0;               // 6
    virtual int LoadVesselWave(int, int, const char*, int) = 0;                           // 7
    virtual int PlayVesselWave(int, int, int, int, int) = 0;                              // 8
    virtual int StopVesselWave(int, int) = 0;                                             // 9
    virtual int IsPlayingVesselWave(int, int) = 0;                                        // 10
    virtual int PlayVesselExclusiveWave(int, int, int) = 0;                               // 11
    virtual int ReplaceStockSound(int, const char*, int) = 0;                             // 12
    virtual int SoundOption(int, int, int) = 0;                                           // 13
    virtual int IsPlayingRadioVesselWave() = 0;                                           // 14
    virtual int SetFrequency(int) = 0;                                                    // 15

protected:
    virtual ~ContractSlots() {}                                                           // 16
};

// The interface as add-ons written against the original header have it: the
// same slots, and a public destructor, so that such a host may delete an
// instance itself. Microsoft's C++ then calls slot 16, the scalar deleting
// destructor, with flags 1: on x86 a thiscall member whose callee pops the
// flags. The library must free the instance there, and pop exactly them.
class PublicDestructorSlots : public ContractSlots {
public:
    ~PublicDestructorSlots() override {}                                                 // 16
};

// ---------------------------------------------------------------------------
// The stand-in engine's own exports.

struct Engine {
    StandInLastCallFn lastCall;
    StandInCallCountFn callCount;
    StandInSetResultFn setResult;
    StandInSetVersionFn setVersion;
};

Engine engine;

template <typename Function>
Function findExport(void* module, const char* name)
{
    return reinterpret_cast<Function>(GetProcAddress(module, name));
}

// The engine's last call must be `entry` with exactly these integer
// arguments, and the slot must have answered `result` unchanged.
void expectEngineCall(int result, int entry, const int* arguments, int argumentCount)
{
    const StandInCall* call = engine.lastCall();
    check(call->entry == entry, "engine entry", call->entry, entry);
    check(result == call->result, "result handed back", result, call->result);
    check(call->argCount == argumentCount, "argument count", call->argCount, argumentCount);
    for (int i = 0; i < argumentCount && i < call->argCount; ++i)
        check(call->args[i] == arguments[i], "argument", call->args[i], arguments[i]);
}

void expectPath(const char* path)
{
    check(sameText(engine.lastCall()->path, path), "path received");
}

// Distinct values for every argument and result, so that an argument taken
// from the wrong place, or a result from another entry, cannot match.
constexpr int kSoundId = 17;

// Calls every slot of `sound`, through the header's class or through the
// independent slot table, and checks each against the engine.
template <typename Interface>
void callEverySlot(Interface* sound, const char* via)
{
    currentStep = via;
    for (int entry = 1; entry <= 14; ++entry)
        engine.setResult(entry, 1000 * entry + 7);
    engine.setResult(9, kSoundId);

    int vessel = 0;
    const int soundId = sound->ConnectToKelvaraDLL(&vessel);                          // slot 0
    check(soundId == kSoundId, "slot 0: sound ID", soundId, kSoundId);
    check(engine.lastCall()->entry == 9, "slot 0: engine entry", engine.lastCall()->entry, 9);
    check(engine.lastCall()->vesselHandle == &vessel, "slot 0: vessel handle");

    const int accepted = sound->SetMyDefaultWaveDirectory("Sound\\_CustomVesselsSounds\\Abi");  // 1
    check(accepted == 1, "slot 1: accepted", accepted, 1);
    const int refused = sound->SetMyDefaultWaveDirectory("Sound\\Elsewhere");
    check(refused == 0, "slot 1: refused", refused, 0);

    engine.setVersion(5.25f);                                                             // slot 2
    const float version = sound->GetKelvaraVersion();
    check(version == 5.25f, "slot 2: version x 1000", static_cast<long>(version * 1000),
          5250);
    check(engine.lastCall()->entry == 11, "slot 2: engine entry", engine.lastCall()->entry, 11);
    engine.setVersion(-0.125f);
    const float negative = sound->GetKelvaraVersion();
    check(negative == -0.125f, "slot 2: second version x 1000",
          static_cast<long>(negative * 1000), -125);

    {
        const int none[1] = {0};
        expectEngineCall(sound->IsKelvara3d(), 14, none, 0);                              // slot 3
    }
    {
        const int args[] = {soundId, 2, 3, 44, 44, 0};
        expectEngineCall(sound->LoadVesselWave3d(soundId, 2, "a.wav", 3, 44), 12, args, 6);  // 4
        expectPath("Sound\\_CustomVesselsSounds\\Abi\\a.wav");
    }
    {
        const int args[] = {soundId, 5, 6, 55, 66, 1};
        expectEngineCall(sound->LoadVesselWave3dEx(soundId, 5, "b.wav", 6, 55, 66), 12, args,
                         6);                                                                  // 5
        expectPath("Sound\\_CustomVesselsSounds\\Abi\\b.wav");
    }
    {
        const int args[] = {soundId, 7, 101, 102, 103, 104, 105};
        expectEngineCall(sound->Set3dWaveParameters(soundId, 7, 101, 102, 103, 104, 105), 13,
                         args, 7);                                                            // 6
    }
    {
        const int args[] = {soundId, 8, 2};
        expectEngineCall(sound->LoadVesselWave(soundId, 8, "c.wav", 2), 1, args, 3);          // 7
        expectPath("Sound\\_CustomVesselsSounds\\Abi\\c.wav");
    }
    {
        const int args[] = {soundId, 9, 201, 202, 203};
        expectEngineCall(sound->PlayVesselWave(soundId, 9, 201, 202, 203), 2, args, 5);       // 8
    }
    {
        const int args[] = {soundId, 10};
        expectEngineCall(sound->StopVesselWave(soundId, 10), 4, args, 2);                     // 9
    }
    {
        const int args[] = {soundId, 11};
        expectEngineCall(sound->IsPlayingVesselWave(soundId, 11), 5, args, 2);                // 10
    }
    {
        const int args[] = {soundId, 12, 0, 301, 0};
        expectEngineCall(sound->PlayVesselExclusiveWave(soundId, 12, 301), 3, args, 5);       // 11
    }
    {
        const int args[] = {soundId, 13};
        expectEngineCall(sound->ReplaceStockSound(soundId, "d.wav", 13), 10, args, 2);        // 12
        expectPath("Sound\\_CustomVesselsSounds\\Abi\\d.wav");
    }
    {
        const int args[] = {soundId, 14, 401};
        expectEngineCall(sound->SoundOption(soundId, 14, 401), 7, args, 3);                   // 13
    }
    {
        const int none[1] = {0};
        expectEngineCall(sound->IsPlayingRadioVesselWave(), 6, none, 0);                      // 14
    }
    {
        const int args[] = {-501};
        expectEngineCall(sound->SetFrequency(-501), 8, args, 1);                              // 15
    }

    // A refusal comes back as 0 and never reaches the engine.
    const int callsBefore = engine.callCount();
    const int outOfRange = sound->PlayVesselWave(soundId, 61, 1, 2, 3);
    check(outOfRange == 0, "refused play answers 0", outOfRange, 0);
    check(engine.callCount() == callsBefore, "refused play stays out of the engine",
          engine.callCount(), callsBefore);
}

// 32-bit: thiscall, the instance in ECX, the arguments on the stack, popped
// by the callee. A library whose operations do not pop exactly their own
// arguments moves the caller's stack pointer with every call. 64-bit: one
// convention, in which the caller pops; an operation that pops anything
// itself moves it just the same.
void expectBalancedStack(DynamicKelvara_DLL* sound, DynamicKelvaraCreateInstanceFn create,
                         DynamicKelvaraDestroyInstanceFn destroy)
{
    currentStep = "stack balance";
    constexpr int kRepeats = 2000;
    StackPointer before = 0;
    StackPointer after = 0;
    int sum = 0;
    float versions = 0;

    READ_STACK_POINTER(before);
    for (int i = 0; i < kRepeats; ++i) {
        sum += sound->Set3dWaveParameters(kSoundId, 1, i, 2, 3, 4, 5) != 0;
        sum += sound->LoadVesselWave3dEx(kSoundId, 2, "e.wav", 3, 4, 5) != 0;
        sum += sound->PlayVesselWave(kSoundId, 61, 1, 2, 3) == 0;  // refused in the library
        sum += sound->IsPlayingRadioVesselWave() != 0;
        versions += sound->GetKelvaraVersion();
    }
    READ_STACK_POINTER(after);
    check(after == before, "stack pointer after the operations", static_cast<Number>(after),
          static_cast<Number>(before));
    check(sum == 4 * kRepeats, "answers during the repeats", sum, 4 * kRepeats);
    check(versions == -0.125f * kRepeats, "versions during the repeats");

    // The two exports are cdecl: the caller pops.
    READ_STACK_POINTER(before);
    for (int i = 0; i < kRepeats; ++i) {
        DynamicKelvara_DLL* instance = create();
        sum += instance != nullptr;
        destroy(instance);
        destroy(nullptr);
    }
    READ_STACK_POINTER(after);
    check(after == before, "stack pointer after CreateInstance and DestroyInstance",
          static_cast<Number>(after), static_cast<Number>(before));
    check(sum == 5 * kRepeats, "instances made", sum, 5 * kRepeats);
}

// Committed private memory of the whole address space, where the library's
// heap lives (MEMORY_BASIC_INFORMATION as VirtualQuery fills it).
struct MemoryRegion {
    void* base;
    void* allocationBase;
    unsigned long allocationProtect;
#if defined(_M_X64)
    unsigned short partitionId;
#endif
    UnsignedNumberForSize size;
    unsigned long state;
    unsigned long protect;
    unsigned long type;
};
constexpr unsigned long kMemCommit = 0x1000;
constexpr unsigned long kMemPrivate = 0x20000;

UnsignedNumber privateMemory()
{
    UnsignedNumber total = 0;
    MemoryRegion region;
    const char* address = nullptr;
    while (VirtualQuery(address, &region, sizeof region) == sizeof region) {
        if (region.state == kMemCommit && region.type == kMemPrivate)
            total += region.size;
        const char* next = static_cast<const char*>(region.base) + region.size;
        if (next <= address)
            break;  // wrapped round the top of the address space
        address = next;
    }
    return total;
}

// Deletes instances through the public destructor, as such a host would.
// Each must be freed: a library that frees nothing keeps at least the
// instances' own bytes, kDeletes of them, which the process's committed
// memory would show. On x86 each delete must pop exactly its flags; a slot
// that leaves them on the stack soon makes the loop read its own variables
// from the wrong place, and the host crashes rather than reports.
void expectDeleteFrees(DynamicKelvaraCreateInstanceFn create)
{
    currentStep = "delete through the public destructor";
    constexpr int kDeletes = 50000;
    constexpr int kWarmUp = 100;
    int made = 0;
    for (int i = 0; i < kWarmUp; ++i) {
        auto* instance = reinterpret_cast<PublicDestructorSlots*>(create());
        made += instance != nullptr;
        delete instance;
    }
    const UnsignedNumber memoryBefore = privateMemory();
    StackPointer before = 0;
    StackPointer after = 0;
    READ_STACK_POINTER(before);
    for (int i = 0; i < kDeletes; ++i) {
        auto* instance = reinterpret_cast<PublicDestructorSlots*>(create());
        made += instance != nullptr;
        delete instance;
    }
    READ_STACK_POINTER(after);
    const UnsignedNumber memoryAfter = privateMemory();
    check(after == before, "stack pointer after the deletes", static_cast<Number>(after),
          static_cast<Number>(before));
    check(made == kWarmUp + kDeletes, "instances made", made, kWarmUp + kDeletes);
    const Number growth = static_cast<Number>(memoryAfter - memoryBefore);
    const Number leakedAtLeast = static_cast<Number>(kDeletes * sizeof(void*));
    check(memoryAfter < memoryBefore + leakedAtLeast, "committed memory growth in bytes", growth,
          0);
    print("deleted ");
    printNumber(kDeletes);
    print(" instances through slot 16: committed memory grew by ");
    printNumber(growth);
    print(" bytes, the stack pointer moved by ");
    printNumber(static_cast<Number>(after - before));
    print("\r\n");
}

int run()
{
    char buffer[kArgumentBuffer];
    char* arguments[kMaxArguments] = {};
    if (splitCommandLine(buffer, arguments) != 3) {
        print("usage: MsvcAbiHost PATH-TO-DynamicKelvara.dll PATH-TO-Kelvara.dll\r\n");
        return 2;
    }
    const char* libraryPath = arguments[1];
    const char* enginePath = arguments[2];

    // The engine first, as the host simulator has it loaded before any add-on.
    void* engineModule = LoadLibraryA(enginePath);
    if (engineModule == nullptr) {
        print("cannot load the stand-in engine ");
        print(enginePath);
        print("\r\n");
        return 1;
    }
    engine.lastCall = findExport<StandInLastCallFn>(engineModule, STANDIN_LAST_CALL);
    engine.callCount = findExport<StandInCallCountFn>(engineModule, STANDIN_CALL_COUNT);
    engine.setResult = findExport<StandInSetResultFn>(engineModule, STANDIN_SET_RESULT);
    engine.setVersion = findExport<StandInSetVersionFn>(engineModule, STANDIN_SET_VERSION);
    if (!engine.lastCall || !engine.callCount || !engine.setResult || !engine.setVersion) {
        print("the stand-in engine lacks its own exports\r\n");
        return 1;
    }

    void* library = LoadLibraryA(libraryPath);
    if (library == nullptr) {
        print("cannot load ");
        print(libraryPath);
        print(": error ");
        printNumber(GetLastError());
        print("\r\n");
        return 1;
    }
    auto create = findExport<DynamicKelvaraCreateInstanceFn>(library, "CreateInstance");
    auto destroy = findExport<DynamicKelvaraDestroyInstanceFn>(library, "DestroyInstance");
    currentStep = "exports";
    check(create != nullptr, "CreateInstance found");
    check(destroy != nullptr, "DestroyInstance found");
    if (create == nullptr || destroy == nullptr)
        return 1;

    DynamicKelvara_DLL* sound = create();
    DynamicKelvara_DLL* second = create();
    check(sound != nullptr && second != nullptr && sound != second, "two distinct instances");
    if (sound == nullptr || second == nullptr)
        return 1;

    callEverySlot(sound, "slots through DynamicKelvara_DLL.h");
    callEverySlot(reinterpret_cast<ContractSlots*>(second), "slots by their fixed positions");
    expectBalancedStack(sound, create, destroy);
    expectDeleteFrees(create);

    destroy(second);
    destroy(sound);
    FreeLibrary(library);
    FreeLibrary(engineModule);

    print(libraryPath);
    print("\r\nMsvcAbiHost: ");
    printNumber(checks - failures);
    print(" passed, ");
    printNumber(failures);
    print(" failed\r\n");
    return failures == 0 ? 0 : 1;
}

}  // namespace

extern "C" void __cdecl HostEntry()
{
    ExitProcess(static_cast<unsigned int>(run()));
}
