// A plug-in for the notifier tests whose NotifyMessage always throws.
#include <cstring>
#include <stdexcept>

extern "C" void GetInformation(unsigned char *buffer)
{
    static const char name[] = "Throwing plug-in";
    buffer[0] = static_cast<unsigned char>(sizeof name - 1);
    std::memcpy(buffer + 1, name, sizeof name - 1);
}

extern "C" void NotifyMessage(unsigned char *)
{
    throw std::runtime_error("plug-in failure");
}
