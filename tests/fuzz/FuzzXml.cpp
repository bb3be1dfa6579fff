// libFuzzer entry point: the XML parser and serialiser on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "filter/core/SXmlDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    // an exact-size copy, so any read past the given length is caught
    std::string in(reinterpret_cast<const char*>(data), size);
    SXmlDoc doc;
    doc.Parse(in.data(), uint32_t(in.size()));
    std::string out(doc.Serialize(nullptr, 0), '\0');
    doc.Serialize(&out[0], uint32_t(out.size()));
    SXmlDoc copy(doc);
    return 0;
}
