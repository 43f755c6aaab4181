// An add-on's library built by MinGW without its run-time linked in: it
// imports libstdc++-6.dll (and libgcc's), which a player does not have.
#include <sstream>
#include <string>

extern "C" __declspec(dllexport) int ShipStart(int value)
{
    std::ostringstream text;
    text << "ship " << value;
    return static_cast<int>(text.str().size());
}
