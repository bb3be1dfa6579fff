// Design packages (".pdb") and old 8-bit texts: any bytes decode to some
// document text; a package written from a document reads back as it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QCoreApplication>

#include "svg/DesignPackage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_design_package";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    if (size > (1u << 20))
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QByteArray svg = DesignPackage::read(bytes);
    (void)DesignPackage::decodeText(bytes);
    // Valid UTF-8 comes back unchanged through a package of our own.
    const QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() == bytes && DesignPackage::read(DesignPackage::write(bytes)) != bytes)
        abort();
    (void)svg;
    return 0;
}
