/*
 * Walks a raw descriptor block from one length byte to the next and collects its interface
 * descriptors. Endpoints carry no interface number, so an endpoint belongs to the interface most
 * recently added to the list. Other descriptor types are stepped over by their length.
 */
#include "UsbDescriptors.h"

namespace {
constexpr int kInterfaceType = 4;
constexpr int kEndpointType = 5;
} // namespace

QList<UsbInterfaceInfo> UsbDescriptors::interfaces(const QByteArray &raw)
{
    QList<UsbInterfaceInfo> found;
    // Through uchar, since a signed char would turn 0x81 into a negative number.
    const auto byte = [&raw](int at) { return int(uchar(raw.at(at))); };
    // A short or zero length ends the walk: a truncated file must not loop.
    for (int at = 0; at + 2 <= raw.size();) {
        const int length = byte(at);
        if (length < 2 || at + length > raw.size())
            break;
        const int type = byte(at + 1);
        if (type == kInterfaceType && length >= 9) {
            UsbInterfaceInfo info;
            info.number = byte(at + 2);
            info.interfaceClass = byte(at + 5);
            info.subClass = byte(at + 6);
            info.protocol = byte(at + 7);
            found << info;
        } else if (type == kEndpointType && length >= 7 && !found.isEmpty()) {
            const int address = byte(at + 2);
            // Bit 7 gives the direction: 0x02 is OUT, 0x81 is IN.
            const bool out = (address & 0x80) == 0;
            const bool bulk = (byte(at + 3) & 0x03) == 2;
            if (out && bulk && found.last().bulkOutEndpoint == 0)
                found.last().bulkOutEndpoint = address;
        }
        at += length;
    }
    return found;
}
